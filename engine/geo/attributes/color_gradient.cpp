/*
 * Projects each point's position on an axis, finds the lowest and highest projection, and writes
 * the ramp's colour for a point's place between them. writeGradient finishes the projection and
 * the range first, since no colour can be known before both ends are, then hands them to
 * writePages in the target's storage type. writePages colours the selected points and, when asked,
 * applies one shared Turn to the others.
 */
#include "geo/attributes/color_gradient.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/math/single.h"
#include "core/page_attribute.h"
#include "core/type_info.h"

namespace zv::geo::attributes {

namespace {

// The turn taking (0, 0, 1) onto the normalised (s, 0, c): x' = x cos a +
// z sin a, z' = -x sin a + z cos a; a half turn about X when opposite.
struct Turn {
    double cosA = 1, sinA = 0;
    bool flip = false;

    void apply(double& x, double& y, double& z) const {
        if (flip) {
            y = -y;
            z = -z;
            return;
        }
        // Both results are worked out from the old x and z before either is replaced; y stays as
        // it is.
        const double nx = x * cosA + z * sinA;
        const double nz = -x * sinA + z * cosA;
        x = nx;
        z = nz;
    }
};

Turn turnTo(float s, float c) {
    Turn t;
    // An angle of 0 has s = 0 and c = 1 and keeps the identity.
    if (std::fabs(double(s)) < 1e-12) {
        t.flip = c < 0;
        return t;
    }
    // The angle runs from +Z towards +X: s = 1 and c = 0 give 90 degrees, which takes (0, 0, 1) to
    // (1, 0, 0).
    const double a = std::atan2(double(s), double(c));
    t.cosA = std::cos(a);
    t.sinA = std::sin(a);
    return t;
}

template <class T>
void writePages(PageAttribute<T>& store, const TrackedVector<float>& v, float lo, float hi,
                const GradientSettings& s, bool rotate, const Turn& turn, const GradientRamp& ramp) {
    const int64_t n = static_cast<int64_t>(v.size());
    const BitArray* bits = s.group ? &s.group->bits : nullptr;
    const int32_t t = store.tupleSize();
    store.renewDataId();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; b += kPageSize) {
            const int64_t e = std::min(b + kPageSize, last);
            PageSlot& slot = store.slot(b >> kPageShift);
            // Unselected points keep the values already in the page or are turned from them, so
            // those have to survive this step.
            store.prepareRangeWrite(slot, false);
            T* values = PageAttribute<T>::pageValues(slot);
            for (int64_t i = b; i < e; ++i) {
                T* out = values + (i & kPageMask) * t;
                // Points past the end of the group's bits count as unselected.
                const bool selected = !bits || (i < bits->size() && bits->test(i));
                if (selected) {
                    // With lo 2 and hi 6 a value of 3 gives 0.25. When all points share one value,
                    // the middle of the ramp stands in for 0 / 0.
                    const float x = lo == hi ? 0.5f : (std::min(std::max(v[i], lo), hi) - lo) / (hi - lo);
                    double rgb[3];
                    ramp(x, rgb);
                    for (int k = 0; k < 3; ++k) {
                        // Rounding to float first gives a double target the same colours as a
                        // float one.
                        out[k] = static_cast<T>(math::nearestFloat(rgb[k]));
                    }
                } else if (rotate) {
                    double x = out[0], y = out[1], z = out[2];
                    turn.apply(x, y, z);
                    out[0] = static_cast<T>(x);
                    out[1] = static_cast<T>(y);
                    out[2] = static_cast<T>(z);
                }
            }
        }
    });
}

}  // namespace

void customDirection(double degrees, float& s, float& c) {
    // Degrees and radians are each rounded to float, so 90 degrees gives a c of about -0.00000004,
    // not 0.
    const float a = math::nearestFloat(double(math::nearestFloat(degrees)) * 0.017453292519943295);
    s = std::sin(a);
    c = std::cos(a);
}

void writeGradient(const Detail& d, Attribute& target, const GradientSettings& s, const GradientRamp& ramp) {
    const int64_t n = d.pointCount();
    if (n < 1) {
        return;
    }
    const auto& p = std::get<PageAttribute<float>>(d.P()->values);
    float ds = 0, dc = 1;
    if (s.axis == 3) {
        customDirection(s.angle, ds, dc);
    }
    const float dir[3] = {-ds, 0.0f, dc};
    TrackedVector<float> v(static_cast<size_t>(n));
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            if (s.axis == 3) {
                v[i] = (p.get(i, 0) * dir[0] + p.get(i, 1) * dir[1]) + p.get(i, 2) * dir[2];
            } else {
                v[i] = p.get(i, s.axis);
            }
        }
    });
    // Unselected points count too, so changing the group does not shift the colours.
    float lo = v[0], hi = v[0];
    for (int64_t i = 1; i < n; ++i) {
        if (v[i] < lo) {
            lo = v[i];
        }
        if (v[i] > hi) {
            hi = v[i];
        }
    }
    const int32_t info = target.typeInfo;
    // Without a group no point is unselected, so nothing needs turning. The range test relies on
    // the numbering: a type placed between point and normal would be turned as well.
    const bool rotate = s.axis == 3 && s.group && info >= kTypeInfoPoint && info <= kTypeInfoNormal;
    const Turn turn = turnTo(ds, dc);
    if (target.storage == Storage::Double) {
        writePages(std::get<PageAttribute<double>>(target.values), v, lo, hi, s, rotate, turn, ramp);
    } else {
        writePages(std::get<PageAttribute<float>>(target.values), v, lo, hi, s, rotate, turn, ramp);
    }
}

}  // namespace zv::geo::attributes
