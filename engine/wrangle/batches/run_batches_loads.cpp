/*
 * Fills the registers of one batch from the geometry before the program runs. loadSlot sorts each
 * binding slot into group membership, primitive centroid, string or number, and numbers go through
 * visitRoute to NumericLoad, which copies whole page runs when the lanes are consecutive elements
 * and reads lane by lane otherwise. A value of several components takes one register per
 * component, and lane k belongs to executor.laneElements[k]. Missing numbers load as 0 and missing
 * strings as -1; a string register holds an index into the executor's strings, so those entries
 * must exist before the run.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/page_attribute.h"
#include "core/page_values.h"
#include "wrangle/batches/run_batches_steps.h"
#include "wrangle/kernels/kernels.h"

namespace zv::wrangle {

namespace {

// Size of the stack copy in perLane, which reads no components from 16 on.
constexpr int64_t kMaxTuple = 16;

// The register word of one stored component.
template <class T>
uint32_t loadWord(T value, bool isInt) {
    // The binding decides the form of the word, not the stored type: a stored integer 3 loads as 3
    // into an int binding and as 0x40400000, the bits of 3.0f, into a float binding.
    if (isInt) {
        if constexpr (std::is_floating_point_v<T>) {
            return static_cast<uint32_t>(geo::fromDouble<int32_t>(static_cast<double>(value)));
        } else {
            return static_cast<uint32_t>(value);
        }
    }
    return std::bit_cast<uint32_t>(static_cast<float>(value));
}

// Words of count values read stride apart.
template <bool IsInt, class T>
void loadColumn(const T* values, int64_t stride, uint32_t* out, int64_t count) {
    // The caller has already added the component's offset to values, so a stride of the tuple size
    // visits that one component of each element. IsInt is a template parameter, which keeps the
    // choice of conversion out of the loop.
    for (int64_t i = 0; i < count; ++i) {
        out[i] = loadWord(values[i * stride], IsInt);
    }
}

// Asks for every cache line of the range at once, so that the copies below
// do not wait on one line after another.
template <class T>
void prefetchRange(const T* values, int64_t count) {
    // Steps by 64 bytes from the first value, which need not start a cache line. A prefetch is
    // only a hint, so a line missed at the end costs time but changes no result.
    const char* p = reinterpret_cast<const char*>(values);
    const char* end = reinterpret_cast<const char*>(values + count);
    for (; p < end; p += 64) {
        __builtin_prefetch(p);
    }
}

// Where register component j reads its value: 0 for a scalar, j inside the
// tuple, none (-1) past it.
int64_t sourceComponent(int64_t j, int64_t t) {
    // A scalar 5 loaded into three components gives 5, 5, 5, while a pair (1, 2) gives 1, 2, 0.
    if (t == 1) {
        return 0;
    }
    return j < t ? j : -1;
}

// The route that loadSlot passes to visitRoute, which calls either fast or perLane with the typed
// store. It holds references to the executor and the batch, so it must not outlive the call that
// builds it.
struct NumericLoad : NumericLanes {
    // Lane k takes the tuple (null for zeros).
    template <class T>
    void put(int32_t k, const T* tuple, int64_t t) const {
        for (int32_t j = 0; j < components; ++j) {
            const int64_t c = sourceComponent(j, t);
            const T value = tuple && c >= 0 ? tuple[c] : T{};
            executor.reg(reg + j)[k] = loadWord(value, isInt);
        }
    }

    // Elements [first, last) of one page, page slot i holding element
    // first + i, into lanes first - begin on.
    template <class T>
    void fastPage(const geo::PageSlot& s, int64_t t, int64_t first, int64_t last) const {
        const int64_t count = last - first;
        const bool constant = geo::isConstantSlot(s);
        // A constant slot has no value per element to point at, so the pointer stays null and the
        // components are read through constantComponent. Otherwise the masked element number is
        // the place within the page: with pages of 1024, element 1030 of a triple starts at value
        // 6 * 3 = 18.
        const T* values =
            constant ? nullptr : geo::PageAttribute<T>::pageValues(s) + (first & geo::kPageMask) * t;
        if constexpr (std::is_same_v<T, float>) {
            // One pass in order: the processor's own prefetch keeps up.
            if (!constant && !isInt && t == 3 && components == 3) {
                // The lane equals the element's distance from the batch begin, which holds only
                // because this route is taken for contiguous batches.
                const int64_t lane = first - batch.begin;
                splitTriples(values, executor.reg(reg) + lane, executor.reg(reg + 1) + lane,
                             executor.reg(reg + 2) + lane, static_cast<size_t>(count));
                return;
            }
        }
        if (values) {
            prefetchRange(values, count * t);
        }
        // Values are stored tuple by tuple but registers component by component, so each pass
        // gathers one component over the whole run.
        for (int32_t j = 0; j < components; ++j) {
            uint32_t* out = executor.reg(reg + j) + (first - batch.begin);
            const int64_t c = sourceComponent(j, t);
            if (c < 0 || constant) {
                // One value serves the whole run here: zero for a component past the tuple, or the
                // slot's constant.
                const T value =
                    c < 0 ? T{} : geo::PageAttribute<T>::constantComponent(s, c, static_cast<int32_t>(t));
                std::fill_n(out, count, loadWord(value, isInt));
            } else if (isInt) {
                loadColumn<true>(values + c, t, out, count);
            } else {
                loadColumn<false>(values + c, t, out, count);
            }
        }
    }

    template <class T>
    void fast(const geo::PageAttribute<T>& store) const {
        const int64_t n = store.size();
        // Clips the batch to the store; when the batch lies wholly past its end, first equals last
        // and the loop does not run.
        const int64_t first = std::max<int64_t>(0, std::min(batch.begin, n));
        const int64_t last = std::min(batch.end, n);
        for (int64_t e = first; e < last;) {
            // Setting the low bits and adding 1 gives the first element of the next page, so every
            // run stays within a single slot: with pages of 1024, element 1030 leads to 2048.
            const int64_t pageEnd = std::min((e | geo::kPageMask) + 1, last);
            fastPage<T>(store.slot(e >> geo::kPageShift), store.tupleSize(), e, pageEnd);
            e = pageEnd;
        }
    }

    template <class T>
    void perLane(const geo::PageAttribute<T>& store, const geo::Detail* throughPoint) const {
        // Takes any mapping from lanes to elements: gaps left by a run group, vertices that read
        // their point's value, and inputs whose size differs from the output's.
        const int64_t n = store.size();
        const int64_t t = store.tupleSize();
        const int64_t kept = std::min(t, kMaxTuple);
        T tuple[kMaxTuple];
        for (int32_t k = 0; k < batch.lanes; ++k) {
            int64_t e = executor.laneElements[k];
            if (throughPoint) {
                e = pointOfVertex(*throughPoint, e);
            }
            // Also catches the -1 that pointOfVertex returns for a vertex without a point.
            if (e < 0 || e >= n) {
                put<T>(k, nullptr, kept);
                continue;
            }
            for (int64_t c = 0; c < kept; ++c) {
                tuple[c] = store.get(e, c);
            }
            // Passes the true size when it is 16 or less, so that a scalar is still recognised in
            // sourceComponent and spread over the components.
            put(k, tuple, kept);
        }
    }
};

void fillLanes(Executor& executor, int32_t reg, int32_t components, int32_t lanes, uint32_t word) {
    for (int32_t j = 0; j < components; ++j) {
        std::fill_n(executor.reg(reg + j), lanes, word);
    }
}

void loadGroup(const BindingSlot& slot, Executor& executor, const BatchLanes& batch) {
    uint32_t* out = executor.reg(slot.binding->reg);
    const geo::ElementGroup* group = slot.group;
    for (int32_t k = 0; k < batch.lanes; ++k) {
        const int64_t e = executor.laneElements[k];
        // The size is tested before contains because a group may have fewer bits than there are
        // elements; elements past them, and a null group, read as 0.
        out[k] = group && e < group->bits.size() && group->contains(e) ? 1u : 0u;
    }
}

// Averages P over the primitive's vertices, so a point used by two vertices weighs twice. Corners
// (0,0,0), (2,0,0), (2,2,0) and (0,2,0) give (1,1,0). A primitive without vertices or outside the
// output gives zeros.
void loadCentroid(const BatchJob& job, const BindingSlot& slot, Executor& executor, const BatchLanes& batch) {
    const geo::Detail& output = *job.output;
    const geo::Attribute* P = job.outputP;
    const int64_t points = P ? std::visit([](const auto& store) { return store.size(); }, P->values) : 0;
    // At most three, the size of sum; a P with fewer components leaves the rest at 0.
    const int32_t components = std::min(registersOf(slot.binding->type), 3);
    const int32_t reg = slot.binding->reg;
    for (int32_t k = 0; k < batch.lanes; ++k) {
        const int64_t prim = executor.laneElements[k];
        double sum[3] = {0.0, 0.0, 0.0};
        int32_t count = 0;
        if (prim < output.primitiveCount()) {
            const geo::PrimitiveInfo info = output.primitiveInfo(prim);
            count = info.vertexCount;
            for (int32_t i = 0; i < count; ++i) {
                const int64_t point = pointOfVertex(output, info.start + i);
                // Without a P, points is 0, so this test skips every vertex and P is never
                // dereferenced below.
                if (point < 0 || point >= points) {
                    continue;
                }
                for (int64_t c = 0; c < std::min<int64_t>(P->tupleSize, 3); ++c) {
                    sum[c] += P->getAsDouble(point, c);
                }
            }
        }
        for (int32_t j = 0; j < components; ++j) {
            const double value = count > 0 ? sum[j] / count : 0.0;
            executor.reg(reg + j)[k] = std::bit_cast<uint32_t>(static_cast<float>(value));
        }
    }
}

// Strings of the lanes: each distinct id looked up once per batch, lanes of
// one id sharing its entry in the executor's strings.
void loadStrings(const BindingSlot& slot, const geo::Attribute* attribute, const StringsTable* table,
                 Executor& executor, const BatchLanes& batch, const geo::Detail& output) {
    const Type type = slot.binding->type;
    const bool stringBinding = baseTypeOf(type) == BaseType::String && !isArrayType(type);
    const int32_t components = registersOf(type);
    if (!stringBinding) {
        fillLanes(executor, slot.binding->reg, components, batch.lanes, 0u);
        return;
    }
    uint32_t* out = executor.reg(slot.binding->reg);
    // A string attribute stores integer ids into its detail's table. For a numeric attribute store
    // stays null and n is 0, so every lane of a string binding gets -1.
    const auto* store = attribute->storage == geo::Storage::String
                            ? std::get_if<geo::PageAttribute<int>>(&attribute->values)
                            : nullptr;
    const int64_t n = store ? store->size() : 0;
    geo::IndexHashMap indexOfId;
    TrackedString text;
    for (int32_t k = 0; k < batch.lanes; ++k) {
        int64_t e = executor.laneElements[k];
        if (slot.throughPoint) {
            e = pointOfVertex(output, e);
        }
        int32_t value = -1;
        // Any gap on the way, be it no table, no point or an element past the store, ends as id -1
        // and skips the lookup.
        const int32_t id = table && e >= 0 && e < n ? store->get(e, 0) : -1;
        if (id >= 0) {
            if (const std::optional<int64_t> known = indexOfId.find(id)) {
                value = static_cast<int32_t>(*known);
            } else {
                value = table->get(id, text) ? executor.addString(text) : -1;
                // A failed lookup is remembered as -1 too, so its id is not tried again in this
                // batch. Lanes with ids 7, 7, 9 cost two lookups.
                indexOfId.insert(id, value);
            }
        }
        out[k] = static_cast<uint32_t>(value);
    }
}

}  // namespace

void loadSlot(const BatchJob& job, Executor& executor, const BatchLanes& batch, int64_t j) {
    const BindingSlot& slot = job.buffers->bindingSlots[j];
    const Binding* binding = slot.binding;
    // Kinds after InputAttrib have no slot load here, which relies on the order of the kind codes.
    if (!binding || binding->kind > kindCode(BindingKind::InputAttrib)) {
        return;
    }
    if (binding->kind == kindCode(BindingKind::Group)) {
        loadGroup(slot, executor, batch);
        return;
    }
    if (slot.centroidP) {
        loadCentroid(job, slot, executor, batch);
        return;
    }
    const bool input = binding->kind == kindCode(BindingKind::InputAttrib);
    // Bindings of the output load from the same attribute that storeSlot later writes, so a
    // program that leaves the register alone starts and ends with the stored value.
    const geo::Attribute* attribute = input ? slot.source : slot.target;
    // String ids mean something only in the table of the detail they were stored in, so the owner
    // must match the attribute chosen above.
    const geo::Detail* owner =
        input ? (binding->input >= 0 && binding->input < 4 ? job.inputs[binding->input] : nullptr)
              : job.output;
    const int32_t components = registersOf(binding->type);
    const bool stringBinding = baseTypeOf(binding->type) == BaseType::String && !isArrayType(binding->type);
    if (!attribute || isArrayType(binding->type)) {
        // 0xFFFFFFFF is index -1, the missing string; 0 would name an entry. Array bindings get 0
        // whether or not the attribute exists.
        fillLanes(executor, binding->reg, components, batch.lanes, stringBinding ? 0xFFFFFFFFu : 0u);
        return;
    }
    if (attribute->storage == geo::Storage::String || stringBinding) {
        loadStrings(slot, attribute, owner ? owner->strings() : nullptr, executor, batch, *job.output);
        return;
    }
    const NumericLoad load{{executor, batch, binding->reg, components,
                            baseTypeOf(binding->type) == BaseType::Int && !isArrayType(binding->type)}};
    // The fast route needs lane k to be element begin + k of the store. Inputs go lane by lane,
    // where an element that the input lacks loads as zeros.
    const bool fast = batch.contiguous && !slot.throughPoint && !input;
    visitRoute(load, attribute->values, fast, slot.throughPoint ? job.output : nullptr);
}

}  // namespace zv::wrangle
