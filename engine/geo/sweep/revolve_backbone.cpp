/*
 * Builds one curve whose points coincide at the origin and differ only in the matrix that turns a
 * copy of the input about the axis. The topology is set first, then the two point attributes are
 * found or added, and one loop writes matrix, pivot and position point by point. A separate helper
 * scans the input for its smallest primitive that has vertices.
 */
#include "geo/sweep/revolve_backbone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_stop_work.h"

namespace zv::geo::sweep {

namespace {

constexpr int32_t kTransformTypeInfo = 7;
constexpr int32_t kPointTypeInfo = 1;

// The backbone's "transform" and "pivot": kept when already of double
// storage and that size, else made anew.
Attribute* pointDoubles(Detail& d, const char* name, int64_t size, int32_t typeInfo) {
    Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    // A mismatched attribute is removed and the pointer cleared, so that the branch below adds a
    // new one under the same name.
    if (a && (a->storage != Storage::Double || a->tupleSize != size)) {
        d.attributes(AttributeOwner::Point).remove(name);
        a = nullptr;
    }
    if (!a) {
        a = d.addAttribute(AttributeOwner::Point, name, Storage::Double, size, typeInfo, nullptr);
    }
    a->typeInfo = typeInfo;
    return a;
}

}  // namespace

void buildRevolveBackbone(Detail& d, const RevolveSettings& settings) {
    const int64_t type = settings.type;
    const int64_t divs = settings.divisions;
    // The turn of point i is about the unit axis a, by theta, divided by s.
    const int64_t n = type == kRevolveClosed ? divs : type == kRevolveOpenArc ? divs + 1 : divs + 2;
    d.clear();
    d.setPointCount(n);
    d.setVertexAndPrimitiveCounts(n, 1);
    for (int64_t v = 0; v < n; ++v) {
        d.setVertexPoint(v, v);
    }
    // Only the open arc leaves the curve open; a closed arc runs from its end back to point 0 on
    // the axis.
    d.setPrimitive(0, 0, static_cast<int32_t>(n), type != kRevolveOpenArc);
    Attribute* transform = pointDoubles(d, "transform", 9, kTransformTypeInfo);
    Attribute* pivot = pointDoubles(d, "pivot", 3, kPointTypeInfo);

    const double length2 = math::lengthSquared(settings.axis);
    const math::Vec3d a = length2 > 0 ? settings.axis / std::sqrt(length2) : math::Vec3d{0, 0, 0};
    const bool axis = length2 > 0;
    const double s0 = settings.startAngle * std::numbers::pi / 180;
    const double delta = settings.endAngle * std::numbers::pi / 180 - s0;
    const double steps = static_cast<double>(divs);
    double half = 0;
    if (type == kRevolveClosed) {
        // Two divisions would give a half step of 90 degrees, whose cosine is 0; a half step of 0
        // gives a cosine of 1 and so no stretch.
        half = divs >= 3 ? std::numbers::pi / steps : 0;
    } else {
        half = delta / (2 * steps);
    }
    // Dividing by the cosine moves the points out until the middles of the chords reach the true
    // radius: 4 divisions of a full turn give a half step of 45 degrees and a factor of 1.414. The
    // floor of 1 / maxStretch bounds the factor as the cosine nears 0.
    const double s = settings.stretch ? std::max(std::fabs(std::cos(half)), 1 / settings.maxStretch) : 1;
    const double k[3][3] = {{0, -a.z, a.y}, {a.z, 0, -a.x}, {-a.y, a.x, 0}};
    for (int64_t i = 0; i < n; ++i) {
        checkStretch(settings.stop, i);
        double theta = 0;
        if (type == kRevolveClosed) {
            theta = s0 + 2 * std::numbers::pi * static_cast<double>(i) / steps;
        } else if (type == kRevolveOpenArc) {
            theta = s0 + delta * static_cast<double>(i) / steps;
        } else {
            // Point 0 lies on the axis, so the arc starts at point 1 and reaches endAngle at point
            // divs + 1.
            theta = s0 + delta * static_cast<double>(i - 1) / steps;
        }
        const bool onAxis = type == kRevolveClosedArc && i == 0;
        const double cosTheta = std::cos(theta);
        const double sinTheta = std::sin(theta);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const double aa = a[r] * a[c];
                double m = 0;
                if (onAxis) {
                    // The outer product alone projects the whole copy onto the axis.
                    m = aa;
                } else if (axis) {
                    // This is the axis-angle rotation transposed, for points multiplied as row
                    // vectors: 90 degrees about y with s = 1 makes row 0 (0, 0, -1), the image of
                    // x. The part along the axis is not divided by s, so stretching leaves heights
                    // alone.
                    m = aa + (cosTheta * ((r == c ? 1 : 0) - aa) - sinTheta * k[r][c]) / s;
                } else if (r == 2 && c == 2) {
                    m = cosTheta / s;
                }
                transform->setFromDouble(i, 3 * r + c, m);
            }
        }
        for (int c = 0; c < 3; ++c) {
            pivot->setFromDouble(i, c, settings.origin[c]);
            d.P()->setFromDouble(i, c, static_cast<float>(settings.origin[c]));
        }
    }
}

int64_t smallestProfile(const Detail& input) {
    int64_t smallest = 0;
    for (int64_t p = 0; p < input.primitiveCount(); ++p) {
        const int64_t vertices = input.primitiveInfo(p).vertexCount;
        // Here 0 stands for nothing found yet, so empty primitives must be skipped: counts of 0, 5
        // and 3 give 3.
        if (vertices > 0 && (smallest == 0 || vertices < smallest)) {
            smallest = vertices;
        }
    }
    return std::max<int64_t>(smallest, 1);
}

}  // namespace zv::geo::sweep
