/*
 * Places the rings of points that tubes are made of. bendOf derives the halving plane and the
 * stretch from two unit directions, and both bendStretch and buildBendRing take their stretch from
 * it, so they agree for the same bend. Each ring is appended to the batch as consecutive points,
 * one source per point and a {first, n} record.
 */
#include "geo/wire/bend_rings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/math/orient.h"

namespace zv::geo::wire {

namespace {

// tangent is the ring plane's normal. across points towards the turn and axis is the line the bend
// hinges on; both stay zero unless bends is set.
struct Bend {
    math::Vec3<double> tangent;
    bool bends = false;
    math::Vec3<double> across{};
    math::Vec3<double> axis{};
    double stretch = 1;
};

Bend bendOf(const math::Vec3<double>& a, const math::Vec3<double>& b, const WireSettings& settings) {
    Bend bend;
    const math::Vec3<double> sum = a + b;
    const double sumLength = math::length(sum);
    // When b reverses a, the sum has no usable direction; the ring then stays square to a,
    // unstretched.
    bend.tangent = sumLength >= 1e-9 ? sum / sumLength : a;
    const math::Vec3<double> turn = b - a;
    const double turnLength = math::length(turn);
    if (sumLength >= 1e-9 && turnLength > 1e-9) {
        bend.bends = true;
        // For unit a and b the difference is perpendicular to the sum, so across lies in the ring
        // plane.
        bend.across = turn / turnLength;
        bend.axis = math::cross(bend.tangent, bend.across);
        // The cosine of half the turn. A right angle gives 0.707 and a stretch of 1.414; near a
        // reversal it approaches 0 and the stretch grows without limit.
        const double c = math::dot(a, bend.tangent);
        bend.stretch = c > 1e-9 ? 1 / c : settings.maxJointScale;
        if (settings.jointCorrection) {
            bend.stretch = std::min(settings.maxJointScale, bend.stretch);
        }
    }
    return bend;
}

}  // namespace

double bendStretch(const math::Vec3<double>& a, const math::Vec3<double>& b, const WireSettings& settings) {
    return bendOf(a, b, settings).stretch;
}

int32_t appendRing(WireBatch& batch, const math::Vec3<double>& centre, double radius, int32_t n,
                   const math::Vec3<double>& v1, const math::Vec3<double>& v2, const ElementSource& source) {
    const auto first = static_cast<int64_t>(batch.points.size());
    for (int32_t l = 1; l <= n; ++l) {
        // With n = 4 the points fall at v2, v1, -v2 and -v1, in that order.
        const double phi = 2 * std::numbers::pi * l / n + std::numbers::pi;
        batch.points.push_back(centre + radius * (std::cos(phi) * v1 - std::sin(phi) * v2));
        batch.pointSources.push_back(source);
    }
    batch.rings.push_back({first, n});
    return static_cast<int32_t>(batch.rings.size()) - 1;
}

int32_t buildBendRing(WireBatch& batch, const WireInput& input, const PolyWireScratch& s, int32_t p,
                      const math::Vec3<double>& a, const math::Vec3<double>& b, const math::Vec3<double>& v1,
                      const math::Vec3<double>& v2) {
    const Bend bend = bendOf(a, b, input.settings);
    // Carries the incoming frame over to the halving plane by the smallest rotation, which adds no
    // twist about the tube. The angles match appendRing's, so point l keeps its place around the
    // tube.
    const math::Vec3<double> w1 = math::rotateMinimal(v1, a, bend.tangent);
    const math::Vec3<double> w2 = math::rotateMinimal(v2, a, bend.tangent);
    const int32_t n = s.pointDivisions[static_cast<std::size_t>(p)];
    const double r = s.pointRadius[static_cast<std::size_t>(p)];
    const math::Vec3<double> centre = input.position(p);
    const ElementSource source = singleSource(p);
    const auto first = static_cast<int64_t>(batch.points.size());
    for (int32_t l = 1; l <= n; ++l) {
        const double phi = 2 * std::numbers::pi * l / n + std::numbers::pi;
        const math::Vec3<double> L = std::cos(phi) * w1 - std::sin(phi) * w2;
        // Only the part of L along across is stretched. At a right angle a point on across moves
        // out to 1.414 r, while one on axis stays at r.
        const math::Vec3<double> offset =
            bend.bends
                ? bend.stretch * math::dot(L, bend.across) * bend.across + math::dot(L, bend.axis) * bend.axis
                : L;
        batch.points.push_back(centre + r * offset);
        batch.pointSources.push_back(source);
    }
    batch.rings.push_back({first, n});
    return static_cast<int32_t>(batch.rings.size()) - 1;
}

}  // namespace zv::geo::wire
