/*
 * Fills in the rows of points between each curve's base and its front, measures arc lengths for
 * the side UVs, and gives the front its final thickness. The offsets of all curves are computed
 * first, so that parallel workers can write their own ranges of the shared ring lists without
 * locks. The rings read the front points unscaled, and these are scaled only at the end.
 */
#include "geo/extrude/curve_rings.h"

#include <algorithm>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "geo/extrude/positions.h"
#include "geo/extrude/side_uvs.h"

namespace zv::geo::extrude {

namespace {

bool isNonZero(double v) {
    return v != 0;  // also a NaN
}

// A right-handed rotation by a fixed angle about a unit axis.
class Rotation {
public:
    Rotation(const Vec3d& axis, double angle) : k_(axis), c_(std::cos(angle)), s_(std::sin(angle)) {}
    Vec3d operator()(const Vec3d& v) const {
        return v * c_ + math::cross(k_, v) * s_ + k_ * (math::dot(k_, v) * (1 - c_));
    }

private:
    Vec3d k_;
    double c_;
    double s_;
};

Vec3d sourceOf(const Positions& P, const CookScratch& s, const Cluster& c, int32_t i) {
    return P[s.frontSrcPoints[static_cast<size_t>(c.firstPoint + i)]];
}

// The rings of one curve from entry `first` of the ring lists on.
void writeRings(const Positions& P, const CurveSettings& cs, CookScratch& s, const Cluster& c,
                int64_t first) {
    // The points of the rings made, for a long curve's looks between its rings.
    StopCounter counter(cs.stop, kStopStretch);
    const double theta = c.totalRotation;
    const bool turns = isNonZero(theta);
    const Rotation back(c.axisZ, -theta);
    int64_t at = first;
    // Row 0 is the source and row c.divisions the front, so neither is made here: 4 divisions give
    // t = 0.25, 0.5 and 0.75.
    for (int32_t j = 1; j < c.divisions; ++j) {
        const double t = static_cast<double>(j) / c.divisions;
        const Vec3d centre = c.baseCentre + (c.frontCentre - c.baseCentre) * t;
        // Both profiles depend on t alone: once per ring.
        const Rotation twist(c.axisZ, cs.twistProfile(t));
        const double scale = cs.thicknessProfile(t);
        const Rotation partial(c.axisZ, theta * t);
        counter.add(c.pointCount);
        for (int32_t i = 0; i < c.pointCount; ++i, ++at) {
            const Vec3d b = sourceOf(P, s, c, i) - c.baseCentre;
            const Vec3d g = s.frontPositions[static_cast<size_t>(c.firstPoint + i)] - c.frontCentre;
            // The shapes are blended with the total turn taken out, then turned by its share t.
            // With theta = pi and g = -b across the axis, a straight blend at t = 0.5 would
            // collapse to zero, while back(g) = b keeps the ring at full size, a quarter turn
            // round.
            const Vec3d q = turns ? partial(b + (back(g) - b) * t) : b + (g - b) * t;
            const Vec3d p = centre + twist(q) * scale;
            s.ringSrcPoints[static_cast<size_t>(at)] =
                s.frontSrcPoints[static_cast<size_t>(c.firstPoint + i)];
            float* out = s.ringPositions.data() + 3 * at;
            out[0] = static_cast<float>(p.x);
            out[1] = static_cast<float>(p.y);
            out[2] = static_cast<float>(p.z);
        }
    }
}

void arcFractions(const Detail& input, const CurveSettings& cs, CookScratch& s) {
    gatherUVAttribs(input, cs.generateUVs && cs.outputSide, s.uvAttribs);
    if (s.uvAttribs.empty()) {
        return;
    }
    const Positions P(input);
    s.baseArcFractions.assign(s.frontSrcPoints.size(), 0.0f);
    s.frontArcFractions.assign(s.frontSrcPoints.size(), 0.0f);
    s.loopLengths.assign(2 * s.clusters.size(), 0.0);
    for (size_t ci = 0; ci < s.clusters.size(); ++ci) {
        const Cluster& c = s.clusters[ci];
        const auto at = [&](int32_t i) {
            return static_cast<size_t>(c.firstPoint + i);
        };
        double l0 = 0.0;
        double l1 = 0.0;
        for (int32_t i = 1; i < c.pointCount; ++i) {
            l0 += math::length(sourceOf(P, s, c, i) - sourceOf(P, s, c, i - 1));
            l1 += math::length(s.frontPositions[at(i)] - s.frontPositions[at(i - 1)]);
            // Running lengths for now; the second loop divides them by the total. Segments of 1
            // and 3 give 0, 1, 4 and then 0, 0.25, 1.
            s.baseArcFractions[at(i)] = static_cast<float>(l0);
            s.frontArcFractions[at(i)] = static_cast<float>(l1);
        }
        for (int32_t i = 0; i < c.pointCount; ++i) {
            float& base = s.baseArcFractions[at(i)];
            float& front = s.frontArcFractions[at(i)];
            // A curve whose points all coincide has no length to divide by, and its fractions are
            // all 0.
            base = l0 > 0 ? static_cast<float>(base / l0) : 0.0f;
            front = l1 > 0 ? static_cast<float>(front / l1) : 0.0f;
        }
        s.loopLengths[2 * ci] = l0;
        s.loopLengths[2 * ci + 1] = l1;
    }
}

}  // namespace

void placeCurveRings(const Detail& input, const CurveSettings& cs, CookScratch& s,
                     TrackedVector<int32_t>& ringFirst) {
    const Positions P(input);
    ringFirst.assign(s.clusters.size(), 0);
    int64_t rings = 0;
    for (size_t ci = 0; ci < s.clusters.size(); ++ci) {
        // The ring points of the curves before this one: 3 points in 3 divisions, then 4 points in
        // 2, get 0 and 6, of 10 in all. The condition below has to match the count in
        // planCurveOutput, which sizes the output's ring point range.
        ringFirst[ci] = static_cast<int32_t>(rings);
        const Cluster& c = s.clusters[ci];
        if (cs.outputSide && c.divisions >= 2) {
            rings += int64_t{c.pointCount} * (c.divisions - 1);
        }
    }
    // Sized before the workers start, as growing the lists while they write could move the memory
    // under them.
    resizeLooking(s.ringSrcPoints, static_cast<size_t>(rings), cs.stop);
    resizeLooking(s.ringPositions, static_cast<size_t>(3 * rings), cs.stop);
    // Each curve fills its own range; the profiles are called from the
    // workers, so they must not change state.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s.clusters.size()),
                      [&](const tbb::blocked_range<size_t>& r) {
                          StopCounter counter(cs.stop, kStopStretch);
                          for (size_t ci = r.begin(); ci < r.end(); ++ci) {
                              const Cluster& c = s.clusters[ci];
                              if (cs.outputSide && c.divisions >= 2) {
                                  writeRings(P, cs, s, c, ringFirst[ci]);
                                  counter.add(int64_t{c.pointCount} * (c.divisions - 1));
                              }
                              counter.add(1);
                          }
                      });
    arcFractions(input, cs, s);
    // Has to come after the rings, which read the front offsets unscaled and apply the thickness
    // themselves; scaling first would count it twice. A value of 0.5 brings each front point half
    // way to frontCentre.
    const double s1 = cs.thicknessProfile(1.0);
    if (s1 != 1) {
        for (const Cluster& c : s.clusters) {
            for (int32_t i = c.firstPoint; i < c.firstPoint + c.pointCount; ++i) {
                Vec3d& f = s.frontPositions[static_cast<size_t>(i)];
                f = c.frontCentre + (f - c.frontCentre) * s1;
            }
        }
    }
}

}  // namespace zv::geo::extrude
