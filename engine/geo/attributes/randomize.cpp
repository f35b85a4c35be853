/*
 * Fills or combines a numeric attribute with seeded random values. Work is split into page ranges
 * that run in parallel; each range is cut at page borders, its pages are prepared for writing, and
 * the elements then go through either a tight loop for the plain case or a general one. No state
 * passes between elements, so both loops must compute the same value for the same element.
 */
#include "geo/attributes/randomize.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

#include "core/page_attribute.h"
#include "core/page_values.h"

namespace zv::geo::attributes {

namespace {

template <class T>
void randomizeElement(const RandomizeContext& c, int64_t e, T* t) {
    if (!c.all && !c.group->bits.test(e)) {
        return;
    }
    // The key is the bit pattern of the seed value, so elements with equal seeds get equal random
    // values, while 0.0 and -0.0 differ. It is read before this element is written, which lets the
    // target be its own seed.
    const auto key =
        static_cast<int64_t>(c.seedAttribute ? std::bit_cast<uint64_t>(c.seedAttribute->getAsDouble(e, 0))
                                             : static_cast<uint64_t>(e));
    double v[4];
    double sum = 0;
    for (int64_t k = 0; k < c.dimensions; ++k) {
        const double u = random01(c.seedBits, key, k);
        v[k] = (c.max[k] - c.min[k]) * u + c.min[k];
        sum += v[k] * v[k];
    }
    // A zero vector has no direction and stays zero. Scaling comes later, so scale becomes the
    // length: (3, 4) turns into (0.6, 0.8), and with scale 2 into (1.2, 1.6).
    if (c.normalize && sum > 0) {
        const double f = 1 / std::sqrt(sum);
        for (int64_t k = 0; k < c.dimensions; ++k) {
            v[k] *= f;
        }
    }
    if (c.operation == kRandomSet) {
        for (int64_t k = 0; k < c.dimensions; ++k) {
            t[k] = fromDouble<T>(v[k] * c.scale);
        }
        return;
    }
    // Combining happens in double and converts once at the end; components from dimensions upward
    // keep their values.
    for (int64_t k = 0; k < c.dimensions; ++k) {
        const double w = v[k] * c.scale;
        const double old = static_cast<double>(t[k]);
        double r = w;
        switch (c.operation) {
            case kRandomAdd:
                r = w + old;
                break;
            case kRandomMin:
                // A stored NaN stays, here and for the maximum, because comparing with it is
                // false.
                r = w < old ? w : old;
                break;
            case kRandomMax:
                r = w > old ? w : old;
                break;
            default:
                r = w * old;
                break;
        }
        t[k] = fromDouble<T>(r);
    }
}

// Set without normalising or a seed attribute, every element selected and
// D components per element: the values of randomizeElement, in a loop the
// compiler can unroll.
template <class T, int D>
void setPageValues(const RandomizeContext& c, int64_t b, int64_t e, T* values) {
    double range[D];
    double min[D];
    for (int k = 0; k < D; ++k) {
        range[k] = c.max[k] - c.min[k];
        min[k] = c.min[k];
    }
    const uint64_t seed = c.seedBits;
    const double scale = c.scale;
    for (int64_t i = b; i < e; ++i) {
        T* t = values + (i & kPageMask) * D;
#pragma GCC unroll 4
        for (int k = 0; k < D; ++k) {
            // Keep this arithmetic in step with randomizeElement, or results would depend on which
            // loop ran.
            const double v = range[k] * random01(seed, i, k) + min[k];
            t[k] = fromDouble<T>(v * scale);
        }
    }
}

template <class T>
void randomizePage(const RandomizeContext& c, int64_t b, int64_t e, T* values, int32_t tupleSize) {
    // The fast flag also guarantees that dimensions is the tuple size, which setPageValues uses as
    // its stride.
    if (c.fast && !c.normalize && !c.seedAttribute) {
        switch (c.dimensions) {
            case 1:
                return setPageValues<T, 1>(c, b, e, values);
            case 2:
                return setPageValues<T, 2>(c, b, e, values);
            case 3:
                return setPageValues<T, 3>(c, b, e, values);
            default:
                return setPageValues<T, 4>(c, b, e, values);
        }
    }
    for (int64_t i = b; i < e; ++i) {
        randomizeElement(c, i, values + (i & kPageMask) * tupleSize);
    }
}

template <class T>
void randomizeRange(const RandomizeContext& c, PageAttribute<T>& store, int64_t begin, int64_t end) {
    const int64_t n = store.size();
    begin = std::max<int64_t>(begin, 0);
    end = std::min(end, n);
    if (begin >= end) {
        return;
    }
    // Leaves before any page is prepared for writing. The bounds are clamped because the group may
    // hold fewer bits than the attribute has elements.
    if (!c.fast && !c.all) {
        const int64_t size = c.group->bits.size();
        if (c.group->bits.countRange(std::min(begin, size), std::min(end, size)) == 0) {
            return;
        }
    }
    const bool seedIsTarget = c.seedAttribute == c.attribute;
    const int32_t t = store.tupleSize();
    // One step per page: if pages held 1024 elements, 1000 to 2100 would split at 1024 and 2048.
    for (int64_t b = begin; b < end;) {
        const int64_t pageStart = b & ~kPageMask;
        const int64_t pageEnd = std::min(pageStart + kPageSize, n);
        const int64_t e = std::min(end, pageEnd);
        PageSlot& slot = store.slot(b >> kPageShift);
        // The flag is true only when every value of the page gets overwritten and none is read
        // first, as a seed taken from the target would be. The last page counts as whole when it
        // is filled up to n.
        store.prepareRangeWrite(slot, c.fast && !seedIsTarget && b == pageStart && e == pageEnd);
        randomizePage(c, b, e, PageAttribute<T>::pageValues(slot), t);
        b = e;
    }
}

}  // namespace

void randomizeAttribute(const RandomizeContext& c, int64_t n) {
    if (n < 1) {
        return;
    }
    std::visit(
        [&](auto& store) {
            store.renewDataId();
            parallelForPages(n, [&](int64_t begin, int64_t end) { randomizeRange(c, store, begin, end); });
        },
        c.attribute->values);
}

}  // namespace zv::geo::attributes
