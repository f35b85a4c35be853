// Array builtins, subscripts and array assignment. An array is a slot of
// 32-bit words, an element of n components n consecutive words. Slots may
// move when an array is made, so handles are looked up again after that.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime/stable_order.h"

namespace zv::wrangle::rt {

namespace {

struct Element {
    BaseType base;
    size_t n;  // words per element; 0 for a type without components

    explicit Element(Type type) : base(baseTypeOf(type)), n(static_cast<size_t>(componentCount(base))) {}
    // The zero word of a string reads back as handle -1, not 0.
    uint32_t zero() const { return base == BaseType::String ? 0xFFFFFFFFu : 0u; }
    // Whole elements only: 7 words of a 3-component type count as 2. A missing slot or a type
    // without components counts 0, which also avoids dividing by zero.
    size_t count(const ArraySlot* slot) const { return slot && n > 0 ? slot->size() / n : 0; }
};

// A negative index counts from the end.
int64_t fromEnd(int64_t index, size_t count) {
    // With 3 elements, -1 becomes 2 and -5 becomes -2, so callers still have to test for a
    // negative result.
    return index < 0 ? index + static_cast<int64_t>(count) : index;
}

void writeValue(Executor& ex, int32_t reg, int lane, const Element& e, const uint32_t* words) {
    for (size_t c = 0; c < e.n; ++c) {
        // An absent register stays -1 for each component; adding c without the test would turn
        // component 1 into register 0. Null words stand for the zero value.
        setLaneWord(ex, reg >= 0 ? reg + static_cast<int32_t>(c) : -1, lane, words ? words[c] : e.zero());
    }
}

void readValue(const Executor& ex, int32_t reg, int lane, const Element& e, uint32_t* words) {
    for (size_t c = 0; c < e.n; ++c) {
        words[c] = reg >= 0 ? laneWord(ex, reg + static_cast<int32_t>(c), lane) : 0u;
    }
}

// Grows or shrinks to count elements, new ones holding the zero value.
void resizeElements(Executor& ex, ArraySlot& slot, const Element& e, uint64_t count) {
    // Saturates on overflow, so that a wrapped product cannot pass for a small size in the two
    // calls below.
    const uint64_t words = count > UINT64_MAX / std::max<size_t>(e.n, 1) ? UINT64_MAX : count * e.n;
    // Only growth is counted as work. Work and reservation both come before the resize, so if
    // either throws the slot keeps its old elements.
    ex.work(words > slot.size() ? words - slot.size() : 0);
    ex.reserveWords(slot, words);
    slot.resize(words, e.zero());
}

// Strings compare by content, counting the bytes compared.
bool equalElement(Executor& ex, const Element& e, const uint32_t* a, const uint32_t* b) {
    if (e.base == BaseType::String) {
        const std::string_view x = ex.strings.get(static_cast<int32_t>(a[0]));
        const std::string_view y = ex.strings.get(static_cast<int32_t>(b[0]));
        // Different lengths settle it without reading or counting a byte.
        if (x.size() != y.size()) {
            return false;
        }
        ex.work(x.size());
        return x == y;
    }
    // Compares bits, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits match.
    return std::equal(a, a + e.n, b);
}

// Gives the index of the first equal element, or -1, also for a missing slot; callers may
// therefore use the slot freely once the index is not negative.
int64_t findElement(Executor& ex, const Element& e, const ArraySlot* slot, const uint32_t* value) {
    const size_t count = e.count(slot);
    if (count == 0) {
        return -1;
    }
    // The full scan is counted up front, even if the match turns out to be the first element.
    ex.work(count * kRecordSteps);
    // With one word per element the word offset is the element index. Strings are left out because
    // their words are handles and equality goes by text.
    if (e.n == 1 && e.base != BaseType::String) {
        const uint32_t* words = slot->data();
        for (size_t from = 0; from < count;) {
            // The loop relies on an end past from and not past count; otherwise it would stall or
            // read beyond the words.
            const size_t to = stretchEnd(ex, from, count);
            const uint32_t* at = std::find(words + from, words + to, value[0]);
            if (at != words + to) {
                return at - words;
            }
            from = to;
        }
        return -1;
    }
    for (size_t from = 0; from < count;) {
        const size_t to = stretchEnd(ex, from, count);
        for (size_t i = from; i < to; ++i) {
            if (equalElement(ex, e, slot->data() + i * e.n, value)) {
                return static_cast<int64_t>(i);
            }
        }
        from = to;
    }
    return -1;
}

// The order behind both sorts. Components compare left to right, so (1, 9) comes before (2, 0) and
// a tie in the first component is decided by the second.
bool elementLess(const Executor& ex, const Element& e, const uint32_t* a, const uint32_t* b) {
    switch (e.base) {
        case BaseType::Int:
            return static_cast<int32_t>(a[0]) < static_cast<int32_t>(b[0]);
        case BaseType::String: {
            const std::string_view x = ex.strings.get(static_cast<int32_t>(a[0]));
            const std::string_view y = ex.strings.get(static_cast<int32_t>(b[0]));
            const size_t n = std::min(x.size(), y.size());
            for (size_t i = 0; i < n; ++i) {
                if (x[i] != y[i]) {
                    // Bytes compare unsigned, so those from 128 up sort after ASCII on platforms
                    // where char is signed too.
                    return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
                }
            }
            // When one text is a prefix of the other, the shorter goes first: "ab" before "abc".
            return x.size() < y.size();
        }
        case BaseType::Void:
            return false;
        default:
            for (size_t c = 0; c < e.n; ++c) {
                const float x = std::bit_cast<float>(a[c]);
                const float y = std::bit_cast<float>(b[c]);
                if (x < y) {
                    return true;
                }
                if (y < x) {
                    return false;
                }
            }
            return false;
    }
}

// Whether a component of a float-based array is NaN. Such an element is
// equal to every other, so its order is the one std::stable_sort's own
// steps give.
bool holdsNaN(const Executor& ex, const Element& e, const ArraySlot& slot) {
    // These words are not floats; an int -1, for one, has the bits of a NaN.
    if (e.base == BaseType::Int || e.base == BaseType::String || e.base == BaseType::Void) {
        return false;
    }
    const uint32_t* words = slot.data();
    for (size_t from = 0; from < slot.size();) {
        const size_t to = stretchEnd(ex, from, slot.size());
        if (std::any_of(words + from, words + to,
                        [](uint32_t w) { return std::isnan(std::bit_cast<float>(w)); })) {
            return true;
        }
        from = to;
    }
    return false;
}

// The element indices in stable ascending order.
void sortOrder(Executor& ex, const Element& e, const ArraySlot* slot, TrackedVector<int32_t>& order) {
    const uint64_t count = e.count(slot);
    // About count log2(count) comparisons; strings compare their bytes too.
    uint64_t bytes = 0;
    if (e.base == BaseType::String) {
        for (size_t from = 0; from < count;) {
            const size_t to = stretchEnd(ex, from, count);
            for (size_t i = from; i < to; ++i) {
                bytes += ex.strings.get(static_cast<int32_t>((*slot)[i])).size();
            }
            from = to;
        }
    }
    // The bit width stands in for the logarithm: 8 elements give a factor of 4, and an empty array
    // counts no work.
    ex.work((count * kRecordSteps + bytes) * static_cast<uint64_t>(std::bit_width(count)));
    order.resize(count);
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    // A missing source has count 0 and leaves here, before slot is dereferenced.
    if (order.empty()) {
        return;
    }
    // This pointer is held through the whole sort, so the comparison must not make or grow an
    // array.
    const uint32_t* words = slot->data();
    const auto less = [&](int32_t x, int32_t y) {
        return elementLess(ex, e, words + static_cast<size_t>(x) * e.n, words + static_cast<size_t>(y) * e.n);
    };
    if (holdsNaN(ex, e, *slot)) {
        std::stable_sort(order.begin(), order.end(), less);
        return;
    }
    // Without NaN the comparison is a strict weak order, which has exactly one stable arrangement,
    // so the result does not depend on the sorting algorithm's steps.
    stableOrder(order, less, ex.stop());
}

// A new array in the result lane; the source is looked up after it was made.
ArraySlot& newResultArray(Executor& ex, int32_t result, int lane) {
    // The returned reference holds only until the next array is made. The result register is
    // overwritten here, so a caller whose source handle may sit in that same register has to read
    // the handle first.
    const int32_t handle = ex.newArray();
    setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
    return ex.arrays[handle];
}

// Truncates toward zero, 2.9 to 2 and -2.9 to -2. The range tests come first because casting a NaN
// or an out-of-range double is undefined; 3e9 gives 2147483647.
int32_t saturatedInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

}  // namespace

void arrBuild(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t result = operandReg(call, 0);
    // Operand 0 is the result and the rest are the elements, so 4 registers build 3 elements. The
    // empty test keeps the unsigned subtraction from wrapping.
    const size_t k = call.regs.empty() ? 0 : call.regs.size() - 1;
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = newResultArray(ex, result, lane);
        ex.work(k * e.n);
        ex.reserveWords(slot, k * e.n);
        for (size_t j = 0; j < k; ++j) {
            const int32_t reg = operandReg(call, j + 1);
            for (size_t c = 0; c < e.n; ++c) {
                slot.push_back(reg >= 0 ? laneWord(ex, reg + static_cast<int32_t>(c), lane) : 0u);
            }
        }
    });
}

// Copies the words rather than the handle, so later writes to one array do not show in the other.
void arrCopy(Executor& ex, const CallDesc& call) {
    const int32_t dst = operandReg(call, 0), src = operandReg(call, 1);
    if (dst < 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        const int32_t s = laneInt(ex, src, lane);
        const int32_t d = laneInt(ex, dst, lane);
        // Both registers already name the same array, so there is nothing to copy.
        if (s == d) {
            return;
        }
        const ArraySlot* source = ex.array(s);
        // An empty source just clears the target; a destination that has no array yet is not given
        // one.
        if (!source || source->empty()) {
            if (ArraySlot* target = ex.array(d)) {
                target->clear();
            }
            return;
        }
        ArraySlot& target = ex.writableArray(dst, lane);
        // Looked up again, because writableArray may have made an array and moved the slots,
        // leaving the earlier pointer stale.
        source = ex.array(s);
        ex.work(source->size());
        ex.reserveWords(target, source->size());
        target.assign(source->begin(), source->end());
    });
}

void arrLen(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        setLaneWord(ex, result, lane, static_cast<uint32_t>(e.count(ex.array(laneInt(ex, a, lane)))));
    });
}

// Reading outside the array gives the zero value and leaves the array as it is, whereas arrSet
// grows it.
void arrGet(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), index = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const ArraySlot* slot = ex.array(laneInt(ex, a, lane));
        const size_t count = e.count(slot);
        // With 4 elements, -1 reads element 3; -5 becomes -1, which is still outside.
        const int64_t i = fromEnd(laneInt(ex, index, lane), count);
        const bool inside = i >= 0 && static_cast<size_t>(i) < count;
        writeValue(ex, result, lane, e, inside ? slot->data() + static_cast<size_t>(i) * e.n : nullptr);
    });
}

void arrSet(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t a = operandReg(call, 0), index = operandReg(call, 1), value = operandReg(call, 2);
    if (a < 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = ex.writableArray(a, lane);
        const int64_t i = fromEnd(laneInt(ex, index, lane), e.count(&slot));
        // An index that lies before the start even after counting from the end writes nothing.
        if (i < 0 || e.n == 0) {
            return;
        }
        // Writing index 5 of a 2-element array makes it 6 long, with elements 2 to 4 zero.
        if (static_cast<size_t>(i) >= e.count(&slot)) {
            resizeElements(ex, slot, e, static_cast<uint64_t>(i) + 1);
        }
        // The data pointer is taken after the resize, which may have moved the words.
        readValue(ex, value, lane, e, slot.data() + static_cast<size_t>(i) * e.n);
    });
}

void arrPush(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t a = operandReg(call, 0), value = operandReg(call, 1);
    if (a < 0) {
        return;
    }
    // readValue fills e.n words here, so an element may have at most 16 components.
    uint32_t words[16];
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = ex.writableArray(a, lane);
        // Class 1 appends a whole array; the other classes append a single element.
        if (call.cls != 1) {
            readValue(ex, value, lane, e, words);
            ex.work(e.n);
            ex.reserveWords(slot, slot.size() + e.n);
            slot.insert(slot.end(), words, words + e.n);
            return;
        }
        const int32_t otherHandle = laneInt(ex, value, lane);
        const ArraySlot* other = ex.array(otherHandle);
        if (!other) {
            return;
        }
        // Appended in place, also when the array is appended to itself.
        const size_t before = slot.size();
        // Both sizes are taken before the growth. When [1, 2] is appended to itself, before and
        // added are both 2, although other is 4 words long by the time of the copy.
        const size_t added = other->size();
        ex.work(added);
        ex.reserveWords(slot, before + added);
        other = ex.array(otherHandle);
        slot.resize(before + added);
        // Reads the first added words and writes from before on, so a self-append does not
        // overlap: [1, 2] becomes [1, 2, 1, 2].
        std::copy_n(other->data(), added, slot.data() + before);
    });
}

// Removes one element and returns it; an index outside the array returns the zero value and
// removes nothing.
void arrPop(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), index = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        ArraySlot* slot = ex.array(laneInt(ex, a, lane));
        const size_t count = e.count(slot);
        // Without an index register the last element is meant. For an empty array that is -1,
        // which fromEnd leaves at -1, so the test below rejects it.
        const int64_t i =
            fromEnd(index < 0 ? static_cast<int64_t>(count) - 1 : laneInt(ex, index, lane), count);
        if (!slot || i < 0 || static_cast<size_t>(i) >= count) {
            writeValue(ex, result, lane, e, nullptr);
            return;
        }
        const auto first = slot->begin() + static_cast<ptrdiff_t>(static_cast<size_t>(i) * e.n);
        // Counts the words from the element to the end: those erased and those that shift down.
        ex.work(slot->size() - static_cast<size_t>(i) * e.n);
        // The value has to be read before the erase, which shifts the next element into its place.
        writeValue(ex, result, lane, e, &*first);
        slot->erase(first, first + static_cast<ptrdiff_t>(e.n));
    });
}

// Takes the operands in arrPop's order: result, array, index.
void arrRemoveIndex(Executor& ex, const CallDesc& call) {
    arrPop(ex, call);
}

void arrInsert(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t a = operandReg(call, 0), index = operandReg(call, 1), value = operandReg(call, 2);
    if (a < 0 || e.n == 0) {
        return;
    }
    TrackedVector<uint32_t> words(e.n);
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = ex.writableArray(a, lane);
        const size_t count = e.count(&slot);
        // The new element goes before the one at the index, so -1 puts it before the last. Indices
        // too far below zero are clamped to the front instead of being ignored as in arrSet.
        const int64_t i = std::max<int64_t>(fromEnd(laneInt(ex, index, lane), count), 0);
        // Pads only up to the index, as the insert adds the last element itself: 7 at index 3 of
        // [5] gives [5, 0, 0, 7].
        if (static_cast<size_t>(i) > count) {
            resizeElements(ex, slot, e, static_cast<uint64_t>(i));
        }
        readValue(ex, value, lane, e, words.data());
        ex.work(slot.size() + e.n);
        ex.reserveWords(slot, slot.size() + e.n);
        slot.insert(slot.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(i) * e.n), words.begin(),
                    words.end());
    });
}

// Removes the first match only and reports 1 or 0; later equal elements stay.
void arrRemoveValue(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), value = operandReg(call, 2);
    TrackedVector<uint32_t> words(std::max<size_t>(e.n, 1));
    forActiveLanes(ex, [&](int lane) {
        ArraySlot* slot = ex.array(laneInt(ex, a, lane));
        readValue(ex, value, lane, e, words.data());
        // findElement gives -1 for a missing slot, so the erase below has a slot to work on.
        const int64_t at = e.n > 0 ? findElement(ex, e, slot, words.data()) : -1;
        if (at >= 0) {
            const auto first = slot->begin() + static_cast<ptrdiff_t>(static_cast<size_t>(at) * e.n);
            ex.work(slot->size());
            slot->erase(first, first + static_cast<ptrdiff_t>(e.n));
        }
        setLaneWord(ex, result, lane, at >= 0 ? 1u : 0u);
    });
}

void arrFind(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), value = operandReg(call, 2);
    TrackedVector<uint32_t> words(std::max<size_t>(e.n, 1));
    forActiveLanes(ex, [&](int lane) {
        readValue(ex, value, lane, e, words.data());
        const int64_t at = e.n > 0 ? findElement(ex, e, ex.array(laneInt(ex, a, lane)), words.data()) : -1;
        // The index is in elements, not words; -1 is stored as all ones and reads back as int -1.
        setLaneWord(ex, result, lane, static_cast<uint32_t>(at));
    });
}

void arrReverse(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        // Read before the result is written, since both may use the same register.
        const int32_t handle = laneInt(ex, a, lane);
        ArraySlot& target = newResultArray(ex, result, lane);
        const ArraySlot* source = ex.array(handle);
        const size_t count = e.count(source);
        ex.work(count * e.n);
        ex.reserveWords(target, count * e.n);
        for (size_t from = 0; from < count;) {
            const size_t to = stretchEnd(ex, from, count);
            for (size_t k = from; k < to; ++k) {
                // Elements swap places but their components keep their order: (1, 2), (3, 4)
                // becomes (3, 4), (1, 2).
                const size_t i = count - 1 - k;
                target.insert(target.end(), source->begin() + static_cast<ptrdiff_t>(i * e.n),
                              source->begin() + static_cast<ptrdiff_t>((i + 1) * e.n));
            }
            from = to;
        }
    });
}

namespace {

// A new array in the result lane from the stable ascending order of the
// source's elements: the elements themselves, or their indices.
void sortedArray(Executor& ex, const CallDesc& call, bool indices) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        // The handle is read first, as in arrReverse, in case the result shares its register.
        const int32_t handle = laneInt(ex, a, lane);
        ArraySlot& target = newResultArray(ex, result, lane);
        const ArraySlot* source = ex.array(handle);
        // The index list and the sort's own buffer of as many indices.
        const uint64_t scratch = 2 * blockBytes(e.count(source), sizeof(int32_t));
        ex.charge(scratch);
        // Gives the charge back on each way out, including a throw from the sort or the
        // reservation. It is set up after charge, so a refused charge is not released, and before
        // order, so the list is freed before its bytes are given back.
        struct Release {
            Executor& ex;
            uint64_t bytes;
            ~Release() { ex.release(bytes); }
        } release{ex, scratch};
        TrackedVector<int32_t> order;
        sortOrder(ex, e, source, order);
        ex.reserveWords(target, order.size() * (indices ? 1 : e.n));
        for (size_t from = 0; from < order.size();) {
            const size_t to = stretchEnd(ex, from, order.size());
            for (size_t k = from; k < to; ++k) {
                // For [30, 10, 20] the order is 1, 2, 0: those indices are the argsort result, and
                // reading the source through them gives 10, 20, 30.
                const int32_t i = order[k];
                if (indices) {
                    target.push_back(static_cast<uint32_t>(i));
                    continue;
                }
                const auto first = source->begin() + static_cast<ptrdiff_t>(static_cast<size_t>(i) * e.n);
                target.insert(target.end(), first, first + static_cast<ptrdiff_t>(e.n));
            }
            from = to;
        }
    });
}

}  // namespace

void arrSort(Executor& ex, const CallDesc& call) {
    sortedArray(ex, call, false);
}

void arrArgsort(Executor& ex, const CallDesc& call) {
    sortedArray(ex, call, true);
}

void arrResize(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 0));
    const int32_t a = operandReg(call, 0), count = operandReg(call, 1);
    if (a < 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = ex.writableArray(a, lane);
        // A negative count empties the array; cast unclamped it would become a huge unsigned size.
        resizeElements(ex, slot, e, static_cast<uint64_t>(std::max(laneInt(ex, count, lane), 0)));
    });
}

// Reduces each component on its own, so an array of vectors gives a vector whose smallest x and
// smallest y may come from different elements.
void arrReduce(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1);
    const bool intArray = e.base == BaseType::Int;
    const bool intResult = baseTypeOf(operandType(call, 0)) == BaseType::Int;
    // 0 sums, 3 averages, 1 takes the smallest and other values the largest.
    const int32_t mode = call.cls;
    forActiveLanes(ex, [&](int lane) {
        const ArraySlot* slot = ex.array(laneInt(ex, a, lane));
        const size_t count = e.count(slot);
        ex.work(count * e.n);
        for (size_t c = 0; c < e.n; ++c) {
            const int32_t reg = result >= 0 ? result + static_cast<int32_t>(c) : -1;
            // An empty array gives 0 in all modes, which also keeps the average from dividing by
            // zero.
            if (count == 0) {
                setLaneWord(ex, reg, lane, 0u);
                continue;
            }
            // Two accumulators run side by side: whole keeps int sums exact where a double would
            // round, and real serves float arrays, averages and float results.
            int64_t whole = 0;
            double real = 0.0;
            for (size_t from = 0; from < count;) {
                const size_t to = stretchEnd(ex, from, count);
                for (size_t i = from; i < to; ++i) {
                    const uint32_t word = (*slot)[i * e.n + c];
                    const int64_t wi = static_cast<int32_t>(word);
                    const double wd = intArray ? static_cast<double>(wi) : std::bit_cast<float>(word);
                    if (mode == 0 || mode == 3) {
                        // Added as unsigned, so that an overflow wraps instead of being undefined.
                        whole =
                            static_cast<int64_t>(static_cast<uint64_t>(whole) + static_cast<uint64_t>(wi));
                        real += wd;
                    } else if (i == 0 || (mode == 1 ? wd < real : wd > real)) {
                        whole = wi;
                        real = wd;
                    }
                }
                from = to;
            }
            if (mode == 3) {
                real /= static_cast<double>(count);
            }
            uint32_t word;
            if (intResult) {
                // An int sum keeps its low 32 bits, so 2147483647 + 1 wraps to -2147483648. An
                // average or a float array goes through real and saturates: the average of 1 and 2
                // is 1 as an int and 1.5 as a float.
                word = intArray && mode != 3 ? static_cast<uint32_t>(static_cast<uint64_t>(whole))
                                             : static_cast<uint32_t>(saturatedInt(real));
            } else {
                word = std::bit_cast<uint32_t>(static_cast<float>(real));
            }
            setLaneWord(ex, reg, lane, word);
        }
    });
}

void arrValidIndex(Executor& ex, const CallDesc& call) {
    const Element e(operandType(call, 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), index = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const int64_t i = laneInt(ex, index, lane);
        // Negative indices do not count from the end here: -1 gives 0 even where arrGet would read
        // the last element.
        const bool valid = i >= 0 && static_cast<size_t>(i) < e.count(ex.array(laneInt(ex, a, lane)));
        setLaneWord(ex, result, lane, valid ? 1u : 0u);
    });
}

void arrFromVector(Executor& ex, const CallDesc& call) {
    const Type type = operandType(call, 1);
    // Each register becomes one word of the array, so a vector of 3 gives 3 words.
    const size_t n = static_cast<size_t>(registersOf(type));
    const int32_t result = operandReg(call, 0), x = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        ArraySlot& slot = newResultArray(ex, result, lane);
        ex.reserveWords(slot, n);
        for (size_t c = 0; c < n; ++c) {
            slot.push_back(x >= 0 ? laneWord(ex, x + static_cast<int32_t>(c), lane) : 0u);
        }
    });
}

void arrToVector(Executor& ex, const CallDesc& call) {
    const size_t n = static_cast<size_t>(std::max(registersOf(operandType(call, 0)), 1));
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1);
    // Leaves early because result + c would turn an absent register into real ones from c = 1 on.
    if (result < 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        const ArraySlot* slot = ex.array(laneInt(ex, a, lane));
        for (size_t c = 0; c < n; ++c) {
            // A short array is filled up with zeros and a long one is cut: [1, 2] into three
            // registers gives 1, 2, 0.
            setLaneWord(ex, result + static_cast<int32_t>(c), lane,
                        slot && c < slot->size() ? (*slot)[c] : 0u);
        }
    });
}

void arrSlice(Executor&, const CallDesc&) {}

}  // namespace zv::wrangle::rt
