/*
 * Decides from valence and settings how wires meet at a point, then how far tubes stay back from
 * smooth joints. The second pass measures the lengths and angles of the edges there and needs the
 * kinds and radii of the first. Both write only the entries of their own point range.
 */
#include "geo/wire/point_classification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zv::geo::wire {

void classifyWirePoints(const WireInput& input, PolyWireScratch& s, int64_t first, int64_t end) {
    const WireSettings& w = input.settings;
    for (int64_t p = first; p < end; ++p) {
        const int32_t v = s.valence[p];
        if (v == 0) {
            continue;
        }
        if (w.scale) {
            s.pointRadius[p] = w.radius * w.scale->getAsDouble(p, 0);
        }
        if (w.divisions) {
            const int32_t n = roundToCount(w.divisions->getAsDouble(p, 0));
            // Counts below 4, zero and negative ones included, become 3, the fewest sides a closed
            // tube can have.
            s.pointDivisions[p] = n >= 4 ? n : 3;
        }
        uint8_t kind = v == 1 ? kWireEnd : (v == 2 ? kPassThrough : kSmoothJoint);
        const bool smoothOff = w.smooth ? roundToCount(w.smooth->getAsDouble(p, 0)) == 0 : w.smoothing == 0;
        // Overrides the valence cases, so even a wire end can become a hard joint.
        if (smoothOff || v > w.maxValence) {
            kind = kHardJoint;
        }
        s.pointKind[p] = kind;
    }
}

void computeJointOffsets(const WireInput& input, PolyWireScratch& s, int64_t first, int64_t end) {
    for (int64_t p = first; p < end; ++p) {
        if (s.pointKind[p] != kSmoothJoint) {
            continue;
        }
        const math::Vec3<double> at = input.position(p);
        double shortest = std::numeric_limits<double>::max();
        double narrowest = std::numbers::pi;
        const int32_t b = s.edgeStart[p];
        const int32_t e = s.edgeStart[p + 1];
        auto edgeVector = [&](int32_t k) {
            const WireEdge& edge = s.edges[s.edgeList[k]];
            return input.position(edge.lo == p ? edge.hi : edge.lo) - at;
        };
        for (int32_t i = b; i < e; ++i) {
            const math::Vec3<double> we = edgeVector(i);
            shortest = std::min(shortest, math::length(we));
            for (int32_t j = i + 1; j < e; ++j) {
                const math::Vec3<double> wf = edgeVector(j);
                const double c = math::length(math::cross(we, wf));
                const double d = math::dot(we, wf);
                // atan2 of cross length and dot gives 0 to pi without normalizing; a zero-length
                // edge counts as angle 0.
                const double angle = c == 0.0 && d == 0.0 ? 0.0 : std::atan2(c, d);
                narrowest = std::min(narrowest, angle);
            }
        }
        const double limit = 0.45 * shortest;
        const double r = s.pointRadius[p];
        // Two tubes of radius r at angle a part at r / tan(a / 2), here with 5 percent added:
        // radius 0.1 and a right angle give 0.105. The 0.001 floor avoids dividing by zero.
        const double d = 1.05 * r / std::tan(std::max(narrowest, 0.001) / 2);
        // The 0.45 cap leaves room for a joint at the edge's other end: a shortest edge of 0.2
        // caps 0.105 at 0.09.
        s.jointOffset[p] = d < r / 2 ? r / 2 : (limit < d ? limit : d);
    }
}

}  // namespace zv::geo::wire
