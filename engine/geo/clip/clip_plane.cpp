/*
 * Builds a plane with a unit normal from a direction, then measures a stored attribute against it,
 * one distance per element. Values within the tolerance become exactly 0, which lets later passes
 * test for "on the plane" by plain comparison.
 */
#include "geo/clip/clip_plane.h"

#include <cmath>
#include <variant>

#include "core/page_attribute.h"

namespace zv::geo::clip {

bool makeClipPlane(const float dir[3], const float origin[3], float offset, ClipPlane& plane) {
    const double x = dir[0];
    const double y = dir[1];
    const double z = dir[2];
    const double squares = x * x + y * y + z * z;
    // Squares of finite floats neither overflow nor vanish in double, so this rejects just zero,
    // infinite or NaN directions, leaving plane untouched. Direction (0, 3, 4) gives 25, length 5
    // and normal (0, 0.6, 0.8).
    if (squares == 0.0 || !std::isfinite(squares)) {
        return false;
    }
    const double length = std::sqrt(squares);
    plane.normal[0] = x / length;
    plane.normal[1] = y / length;
    plane.normal[2] = z / length;
    for (int k = 0; k < 3; ++k) {
        plane.origin[k] = origin[k];
    }
    plane.offset = offset;
    return true;
}

void computeClipDistances(const Attribute& attribute, const ClipPlane& plane, double tolerance,
                          TrackedVector<double>& distances) {
    std::visit(
        [&](const auto& store) {
            const int64_t n = store.size();
            distances.resize(static_cast<std::size_t>(n));
            double* out = distances.data();
            parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t i = first; i < last; ++i) {
                    const double d = plane.distance(static_cast<double>(store.get(i, 0)),
                                                    static_cast<double>(store.get(i, 1)),
                                                    static_cast<double>(store.get(i, 2)));
                    // The bound is inclusive: with tolerance 0.5, -0.5 becomes 0 and 0.75 is kept.
                    out[i] = std::fabs(d) <= tolerance ? 0.0 : d;
                }
            });
        },
        attribute.values);
}

}  // namespace zv::geo::clip
