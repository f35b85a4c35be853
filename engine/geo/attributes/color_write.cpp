/*
 * Fills the float "Cd" store with colours that are worked out in double. writeColors takes one of
 * three routes: a constant over every element is set as one range, a ramp turns attribute values
 * into positions and looks them up a page at a time, and the other kinds ask a Colorer for each
 * element. The last two share writeColorPages, which computes a page's colours into a buffer, then
 * prepares that page for writing and copies in the selected elements. Pages are handled in
 * parallel, so the settings, the geometry and the Colorer are only read there.
 */
#include "geo/attributes/color_write.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/page_attribute.h"
#include "geo/attributes/color_keys.h"

namespace zv::geo::attributes {

namespace {

// Equal corners pass, so a flat or single-point box is valid and callers must cope with an axis of
// zero extent. A NaN corner fails its comparison and makes the box invalid.
bool validBox(const math::BBox3<float>& b) {
    return b.max.x >= b.min.x && b.max.y >= b.min.y && b.max.z >= b.min.z;
}

// Gives the colour of one element for the kinds that need no ramp. It keeps references to the
// detail, the settings and the float store of "P", so all of them must outlive it. Its methods
// change nothing, which lets the page workers share one instance.
class Colorer {
public:
    Colorer(const Detail& d, const ColorSettings& s)
        : d_(d), s_(s), p_(std::get<PageAttribute<float>>(d.P()->values)) {}

    std::array<double, 3> operator()(int64_t e) const {
        switch (s_.kind) {
            case kColorBox:
                return boxColor(position(e));
            case kColorRandom:
                // The key is the element number, so the same seed and number repeat the same
                // colour and renumbered elements change colour.
                return randomColor(s_.seedBits, static_cast<uint64_t>(e));
            case kColorKeyed:
                return randomColor(s_.seedBits, s_.keys ? s_.keys[e] : 0);
            // Also the route of a constant limited to a group. The ramp kind does not arrive here,
            // since writeColors handles it before it builds a Colorer.
            default:
                return {s_.color[0], s_.color[1], s_.color[2]};
        }
    }

private:
    std::array<double, 3> point(int64_t p) const { return {p_.get(p, 0), p_.get(p, 1), p_.get(p, 2)}; }

    std::array<double, 3> position(int64_t e) const {
        switch (s_.owner) {
            case AttributeOwner::Point:
                return point(e);
            case AttributeOwner::Vertex:
                return point(d_.vertexPoint.get(e, 0));
            case AttributeOwner::Primitive: {
                const PrimitiveInfo info = d_.primitiveInfo(e);
                std::array<double, 3> sum{};
                // The position of a primitive is the mean over its vertices, so a point used by
                // two of them counts twice. Without vertices the sum stays (0, 0, 0) and the
                // division is skipped.
                for (int32_t i = 0; i < info.vertexCount; ++i) {
                    const std::array<double, 3> q = point(d_.vertexPoint.get(info.start + i, 0));
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += q[k];
                    }
                }
                if (info.vertexCount > 0) {
                    for (double& v : sum) {
                        v /= info.vertexCount;
                    }
                }
                return sum;
            }
            default: {
                const math::BBox3<float>& b = s_.box;
                if (!validBox(b)) {
                    return {0, 0, 0};
                }
                // The detail sits at the centre of the box, which boxColor turns into 0.5 on each
                // axis. The cast makes the sum run in double.
                return {(double(b.min.x) + b.max.x) * 0.5, (double(b.min.y) + b.max.y) * 0.5,
                        (double(b.min.z) + b.max.z) * 0.5};
            }
        }
    }

    std::array<double, 3> boxColor(const std::array<double, 3>& p) const {
        const math::BBox3<float>& b = s_.box;
        if (!validBox(b)) {
            return {0.5, 0.5, 0.5};
        }
        const double lo[] = {b.min.x, b.min.y, b.min.z};
        const double hi[] = {b.max.x, b.max.y, b.max.z};
        std::array<double, 3> c{};
        for (int i = 0; i < 3; ++i) {
            const double extent = hi[i] - lo[i];
            // On an axis from 1 to 5 a position of 2 gives (2 - 1) / 4 = 0.25. A flat axis gives
            // 0.5 instead of dividing by zero. Nothing is clamped, so a position outside the box
            // gives a value outside 0 to 1.
            c[i] = extent > 0 ? (p[i] - lo[i]) / extent : 0.5;
        }
        return c;
    }

    const Detail& d_;
    const ColorSettings& s_;
    const PageAttribute<float>& p_;
};

// The ramp positions of the elements [b, e) of one page, three per element,
// from the source's values as doubles.
void rampPositions(const ColorSettings& s, int64_t b, int64_t e, double* ts) {
    auto t = [&](double v) {
        // With a range of 2 to 6 the value 3 gives 0.25. An empty range gives 0 instead of a
        // division by zero, and values outside the range pass on unclamped.
        return s.rampMin == s.rampMax ? 0.0 : (v - s.rampMin) / (s.rampMax - s.rampMin);
    };
    const int64_t c = s.rampSource ? std::min<int64_t>(s.rampSource->tupleSize, 3) : 0;
    if (c == 0) {
        // A missing source counts as value 0, which still goes through the range: from -1 to 1 it
        // lands at 0.5.
        std::fill(ts, ts + 3 * (e - b), t(0));
        return;
    }
    std::visit(
        [&](const auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            // One slot is looked up for the whole of [b, e), so the range must not cross a page
            // boundary.
            const PageSlot& slot = store.slot(b >> kPageShift);
            const auto tupleSize = static_cast<int32_t>(store.tupleSize());
            // A constant slot has no page of values to index; the null pointer sends value() to
            // the slot's single tuple.
            const T* page = isConstantSlot(slot) ? nullptr : PageAttribute<T>::pageValues(slot);
            auto value = [&](int64_t i, int64_t j) {
                return static_cast<double>(page ? page[(i & kPageMask) * tupleSize + j]
                                                : PageAttribute<T>::constantComponent(slot, j, tupleSize));
            };
            for (int64_t i = b; i < e; ++i) {
                double* out = ts + 3 * (i - b);
                if (c == 1) {
                    // A single component drives all three ramps from the same position.
                    out[0] = out[1] = out[2] = t(value(i, 0));
                } else {
                    out[0] = t(value(i, 0));
                    out[1] = t(value(i, 1));
                    out[2] = c == 3 ? t(value(i, 2)) : t(0);
                }
            }
        },
        s.rampSource->values);
}

// Writes the colours of the elements bits selects (every element without
// bits) a page at a time: pageColors(b, e, rgb) gives three doubles per
// element of [b, e) before the page is written, so that a colour may read
// "Cd" itself.
template <class PageColors>
void writeColorPages(PageAttribute<float>& store, const BitArray* bits, const PageColors& pageColors) {
    const int64_t n = store.size();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        // A range without selected elements returns before any of its pages is prepared for
        // writing.
        if (bits && bits->countRange(first, last) == 0) {
            return;
        }
        TrackedVector<double> rgb(static_cast<std::size_t>(3 * kPageSize));
        for (int64_t b = first; b < last; b += kPageSize) {
            const int64_t e = std::min(b + kPageSize, last);
            pageColors(b, e, rgb.data());
            PageSlot& slot = store.slot(b >> kPageShift);
            // The flag tells whether the whole page is overwritten: there is no selection, and the
            // range covers a full page or all that is left of the store. A last page of 10
            // elements counts as whole when e - b is 10. With a selection it is false, because the
            // other elements must keep their values.
            store.prepareRangeWrite(slot, bits == nullptr && e - b == std::min(kPageSize, n - b));
            float* values = PageAttribute<float>::pageValues(slot);
            for (int64_t i = b; i < e; ++i) {
                // Elements past the end of the bits count as not selected, so a group shorter than
                // the store is not read beyond its size.
                if (bits && (i >= bits->size() || !bits->test(i))) {
                    continue;
                }
                const double* c = rgb.data() + 3 * (i - b);
                float* out = values + (i & kPageMask) * 3;
                out[0] = static_cast<float>(c[0]);
                out[1] = static_cast<float>(c[1]);
                out[2] = static_cast<float>(c[2]);
            }
        }
    });
}

}  // namespace

void writeColors(const Detail& d, Attribute& cd, const ColorSettings& s, const RampLookup& ramps) {
    auto& store = std::get<PageAttribute<float>>(cd.values);
    const int64_t n = store.size();
    // A group is ignored for the detail owner. When all is false the group is known to be
    // non-null, which the later access to its bits relies on.
    const bool all = s.owner == AttributeOwner::Detail || !s.group;
    if (s.kind == kColorConstant && all) {
        const float tuple[] = {static_cast<float>(s.color[0]), static_cast<float>(s.color[1]),
                               static_cast<float>(s.color[2])};
        store.setRange(0, n, tuple);
        store.renewDataId();
        return;
    }
    if (n < 1) {
        return;
    }
    store.renewDataId();
    const BitArray* bits = all ? nullptr : &s.group->bits;
    if (s.kind == kColorRamp) {
        writeColorPages(store, bits, [&](int64_t b, int64_t e, double* rgb) {
            // One page of positions fits because writeColorPages passes at most kPageSize elements
            // per call. Being local, the array belongs to one worker.
            double ts[3 * kPageSize];
            rampPositions(s, b, e, ts);
            ramps(ts, rgb, e - b);
        });
        return;
    }
    const Colorer colorer(d, s);
    writeColorPages(store, bits, [&](int64_t b, int64_t e, double* rgb) {
        for (int64_t i = b; i < e; ++i) {
            const std::array<double, 3> c = colorer(i);
            std::copy(c.begin(), c.end(), rgb + 3 * (i - b));
        }
    });
}

}  // namespace zv::geo::attributes
