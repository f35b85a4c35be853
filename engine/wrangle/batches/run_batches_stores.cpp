/*
 * Writes the registers of one batch back after the program has run. storeSlot puts numbers
 * straight into the output's attributes through NumericStore, by page runs for contiguous batches
 * and lane by lane otherwise. Group changes and strings are only recorded in the batch result,
 * each with its element and slot index, and wait there for the cook thread. The registers are read
 * in the layout the loads used: one register per component, lane k for executor.laneElements[k].
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/page_attribute.h"
#include "core/page_values.h"
#include "wrangle/batches/run_batches_steps.h"
#include "wrangle/kernels/kernels.h"

namespace zv::wrangle {

namespace {

// The stored value of one register word: integers round half up from a
// float register and saturate.
template <class T>
T storeValue(uint32_t word, bool isInt) {
    if (isInt) {
        // The word of an int binding is converted from its signed value without rounding:
        // 0xFFFFFFFF is -1.
        return static_cast<T>(static_cast<int32_t>(word));
    }
    const float value = std::bit_cast<float>(word);
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        // 2.5 becomes 3 and -2.5 becomes -2. The sum is taken in double because in float
        // 0.49999997 + 0.5 would round to 1 and store 1 instead of 0.
        return geo::fromDouble<T>(std::floor(static_cast<double>(value) + 0.5));
    }
}

// Count register words into values stride apart.
template <bool IsInt, class T>
void storeColumn(const uint32_t* in, T* values, int64_t stride, int64_t count) {
    // Only one component of each tuple is written; the values between the strides stay as they
    // are.
    for (int64_t i = 0; i < count; ++i) {
        values[i * stride] = storeValue<T>(in[i], IsInt);
    }
}

// Counterpart of NumericLoad for visitRoute, writing to the store instead of reading it.
struct NumericStore : NumericLanes {
    template <class T>
    void perLane(geo::PageAttribute<T>& store, const geo::Detail* throughPoint) const {
        const int64_t n = store.size();
        // The smaller side decides: three registers into a pair drop the third, and a scalar
        // binding changes only component 0 of a triple, although its load can spread in the other
        // direction.
        const int32_t written = std::min(components, store.tupleSize());
        // Lanes are written in order, so when several vertices of the batch share a point, the
        // last one's value stays.
        for (int32_t k = 0; k < batch.lanes; ++k) {
            int64_t e = executor.laneElements[k];
            if (throughPoint) {
                e = pointOfVertex(*throughPoint, e);
            }
            if (e < 0 || e >= n) {
                continue;
            }
            for (int32_t j = 0; j < written; ++j) {
                store.set(e, j, storeValue<T>(executor.reg(reg + j)[k], isInt));
            }
        }
    }

    template <class T>
    void fast(geo::PageAttribute<T>& store) const {
        const int64_t n = store.size();
        const int64_t t = store.tupleSize();
        const int64_t first = std::max<int64_t>(0, std::min(batch.begin, n));
        const int64_t last = std::min(batch.end, n);
        // Leaves before the data id is renewed, so a batch that writes nothing does not mark the
        // store as changed.
        if (first >= last) {
            return;
        }
        store.renewDataId();
        const int32_t written = static_cast<int32_t>(std::min<int64_t>(components, t));
        for (int64_t e = first; e < last;) {
            const int64_t pageStart = e & ~geo::kPageMask;
            // Cut to the store's size, so a partly filled last page can count as fully covered:
            // with 2500 elements and pages of 1024, [2048, 2500) is the whole of page 2.
            const int64_t pageEnd = std::min(pageStart + geo::kPageSize, n);
            const int64_t stop = std::min(last, pageEnd);
            geo::PageSlot& s = store.slot(e >> geo::kPageShift);
            // The flag is true only when this run overwrites every component of every element on
            // the page, so that no old value is needed. The value pointer is taken after this
            // call, since a slot that was constant had no value per element before it.
            store.prepareRangeWrite(s, e == pageStart && stop == pageEnd && written == t);
            T* values = geo::PageAttribute<T>::pageValues(s) + (e & geo::kPageMask) * t;
            if constexpr (std::is_same_v<T, float>) {
                if (!isInt && t == 3 && written == 3) {
                    const int64_t lane = e - batch.begin;
                    // Weaves the three component registers back into consecutive triples, the
                    // reverse of splitTriples in the loads.
                    joinTriples(executor.reg(reg) + lane, executor.reg(reg + 1) + lane,
                                executor.reg(reg + 2) + lane, values, static_cast<size_t>(stop - e));
                    e = stop;
                    continue;
                }
            }
            for (int32_t j = 0; j < written; ++j) {
                const uint32_t* in = executor.reg(reg + j) + (e - batch.begin);
                if (isInt) {
                    storeColumn<true>(in, values + j, t, stop - e);
                } else {
                    storeColumn<false>(in, values + j, t, stop - e);
                }
            }
            e = stop;
        }
    }
};

// Records only the lanes whose membership differs from the group's. The group itself stays
// unchanged while batches run, because loadGroup reads it for other batches.
void storeGroup(int64_t j, const BindingSlot& slot, Executor& executor, const BatchLanes& batch,
                BatchResult& result) {
    const geo::ElementGroup* group = slot.group;
    if (!group) {
        return;
    }
    const uint32_t* in = executor.reg(slot.binding->reg);
    for (int32_t k = 0; k < batch.lanes; ++k) {
        const int32_t e = executor.laneElements[k];
        const bool member = in[k] != 0;
        // An element past the group's bits counts as not a member, so switching it on is recorded
        // and leaving it off is not.
        const bool current = e < group->bits.size() && group->contains(e);
        if (member != current) {
            result.groupWrites.push_back(GroupWrite{e, static_cast<int32_t>(j), member});
        }
    }
}

// Records a write for each lane that has an element, changed or not. The text travels with the
// write because the register's index means something only in this executor's strings, and the
// executor moves on to other batches.
void deferStrings(int64_t j, const BindingSlot& slot, Executor& executor, const BatchLanes& batch,
                  const geo::Detail& output, BatchResult& result) {
    const uint32_t* in = executor.reg(slot.binding->reg);
    for (int32_t k = 0; k < batch.lanes; ++k) {
        int64_t e = executor.laneElements[k];
        if (slot.throughPoint) {
            e = pointOfVertex(output, e);
        }
        if (e < 0) {
            continue;
        }
        result.stringWrites.push_back(StringWrite{static_cast<int32_t>(e), static_cast<int32_t>(j), 0,
                                                  executor.strings.get(static_cast<int32_t>(in[k]))});
    }
}

}  // namespace

void storeSlot(const BatchJob& job, Executor& executor, const BatchLanes& batch, int64_t j,
               BatchResult& result) {
    const BindingSlot& slot = job.buffers->bindingSlots[j];
    const Binding* binding = slot.binding;
    if (!binding) {
        return;
    }
    if (binding->kind == kindCode(BindingKind::Group)) {
        storeGroup(j, slot, executor, batch, result);
        return;
    }
    if (slot.deferString) {
        deferStrings(j, slot, executor, batch, *job.output, result);
        return;
    }
    geo::Attribute* target = slot.target;
    // The store of a string attribute holds ids, not numbers, so register words must not reach it
    // by the numeric route.
    if (!target || target->storage == geo::Storage::String) {
        return;
    }
    const NumericStore store{{executor, batch, binding->reg, registersOf(binding->type),
                              (binding->type & 0x1FF) == static_cast<Type>(BaseType::Int)}};
    // Unlike the load, this needs no test for inputs, as the target belongs to the output.
    const bool fast = batch.contiguous && !slot.throughPoint;
    visitRoute(store, target->values, fast, slot.throughPoint ? job.output : nullptr);
}

}  // namespace zv::wrangle
