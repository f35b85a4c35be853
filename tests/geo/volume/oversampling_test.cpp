/*
 * Tests oversampleSurface, which appends jittered copies of lattice candidates near the surface to
 * the points a dense fill has kept. The fixture runs that fill first and saves its points, then
 * the tests work out the expected additions on their own from the same field and jitter function.
 * Added points must follow the saved ones, round by round and in candidate order within a round.
 * The remaining tests cover no rounds, too many points and stop requests.
 */
#include "geo/volume/oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/cook_error.h"
#include "geo/volume/dense_lattice.h"
#include "geo/volume/jitter.h"
#include "geo/volume/volume_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

constexpr double kOversamplingSep = 0.25;

// A dense cook's lattice over a closed box, before the rounds.
struct Lattice {
    Sdf sdf;
    FieldBounds bounds;
    double boxMin[3] = {0.1, 0.2, 0.3};
    double boxMax[3] = {1.6, 1.45, 1.3};
    OversamplingParms parms;
    std::vector<float> kept;

    explicit Lattice(bool invert) {
        // Spacing, jitter and invert must match the settings of the fill below, because the rounds
        // continue from its candidates.
        parms.sep = kOversamplingSep;
        parms.bandwidth = 1;
        parms.jitterScale = 0.6;
        parms.jitterSeed = 3;
        parms.invert = invert;
        TrackedVector<Tri> tris = boxTris(
            {boxMin[0] / kOversamplingSep, boxMin[1] / kOversamplingSep, boxMin[2] / kOversamplingSep},
            {boxMax[0] / kOversamplingSep, boxMax[1] / kOversamplingSep, boxMax[2] / kOversamplingSep});
        sdf.build(tris, 3, 3, kOversamplingSep);
        DenseSettings s;
        s.sep = kOversamplingSep;
        s.jitterScale = parms.jitterScale;
        s.jitterSeed = parms.jitterSeed;
        s.invert = invert;
        s.convertToFog = true;
        fillDenseLattice(sdf, bounds, boxMin, boxMax, s);
        // A copy from before any round; oversampleSurface must leave these points at the front,
        // unchanged.
        kept.assign(sdf.points.begin(), sdf.points.end());
    }

    Field view() const {
        // The shell is where this field is zero or less, with an offset of 1 * 0.25 = 0.25. The
        // result points into this object, so it must not outlive it.
        return {&sdf, &bounds, parms.invert ? 3 : 2, static_cast<float>(parms.bandwidth * kOversamplingSep)};
    }
    // Candidates whose unjittered position lies within the jitter reach of
    // the shell, in candidate order.
    std::vector<int64_t> near() const {
        const Field f = view();
        // The reach is 0.6 * 0.25 = 0.15. Jitter moves each axis by at most half of that, 0.075,
        // or about 0.13 in total, so a point farther out cannot be carried into the shell.
        const auto reach = static_cast<float>(parms.jitterScale * kOversamplingSep);
        std::vector<int64_t> n;
        for (size_t i = 0; i < sdf.latticePoints.size() / 3; ++i) {
            const float* p = &sdf.latticePoints[3 * i];
            if (f.sample(p[0], p[1], p[2]) <= reach) {
                n.push_back(static_cast<int64_t>(i));
            }
        }
        return n;
    }
    // Round r's jittered copy of candidate i, when the shell takes it.
    bool candidate(int64_t r, int64_t i, math::Vec3f& q) const {
        // The round shifts the seed, 3 for round 0 and 126.53 for round 1, so one candidate lands
        // elsewhere each time. q is written even when the answer is false.
        q = jitterPosition(sdf.latticePoints.data(), i, i,
                           static_cast<float>(parms.jitterScale * kOversamplingSep),
                           static_cast<double>(r) * 123.53 + parms.jitterSeed);
        return view().sample(q.x, q.y, q.z) <= 0;
    }
};

TEST(Oversampling, OneRoundWithoutDrawAddsEveryShellCandidate) {
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        Lattice l(invert);
        // A factor of 2 asks for one extra round at full strength, so no candidate is dropped at
        // random.
        l.parms.oversampling = 2;
        oversampleSurface(l.sdf, l.bounds, l.parms);
        const std::vector<int64_t> near = l.near();
        ASSERT_FALSE(near.empty());
        // The list of near candidates is kept in the grid, and must match in order as well as
        // content.
        EXPECT_EQ(std::vector<int32_t>(l.sdf.nearSurface.begin(), l.sdf.nearSurface.end()),
                  std::vector<int32_t>(near.begin(), near.end()));
        std::vector<float> expected = l.kept;
        for (int64_t i : near) {
            math::Vec3f q;
            if (l.candidate(0, i, q)) {
                expected.insert(expected.end(), {q.x, q.y, q.z});
            }
        }
        // Makes sure that at least one point was added, or the comparison would only repeat the
        // saved points.
        ASSERT_GT(expected.size(), l.kept.size());
        EXPECT_EQ(std::vector<float>(l.sdf.points.begin(), l.sdf.points.end()), expected);
    }
}

TEST(Oversampling, PartialRoundsDrawAcceptance) {
    Lattice l(false);
    // 2.5 asks for 1.5 extra rounds, spread over two rounds that each accept 1.5 / 2 = 0.75 of
    // their candidates.
    l.parms.oversampling = 2.5;
    oversampleSurface(l.sdf, l.bounds, l.parms);
    const std::vector<int64_t> near = l.near();
    // Each added point is, in order, a shell candidate of round 0 then of
    // round 1, about three in four of them kept.
    size_t at = l.kept.size();
    size_t offered = 0;
    for (int64_t r = 0; r < 2; ++r) {
        for (int64_t i : near) {
            math::Vec3f q;
            if (!l.candidate(r, i, q)) {
                continue;
            }
            ++offered;
            // Steps on only when the next added point equals this candidate exactly; a candidate
            // that was not drawn is passed over.
            if (at + 2 < l.sdf.points.size() && l.sdf.points[at] == q.x && l.sdf.points[at + 1] == q.y &&
                l.sdf.points[at + 2] == q.z) {
                at += 3;
            }
        }
    }
    // Reaching the end means that each added point was matched, in order; a foreign or misplaced
    // one would have halted the walk.
    EXPECT_EQ(at, l.sdf.points.size());
    const double added = static_cast<double>(l.sdf.points.size() - l.kept.size()) / 3;
    // With too few candidates the share measured below could stray past its tolerance by chance.
    ASSERT_GT(offered, 100u);
    EXPECT_LT(added, static_cast<double>(offered));
    EXPECT_NEAR(added / static_cast<double>(offered), 0.75, 0.1);
}

TEST(Oversampling, NoRoundsAndTooManyPoints) {
    Lattice l(false);
    // A factor of 1 means no extra rounds, so the points stay as the fill left them.
    l.parms.oversampling = 1;
    oversampleSurface(l.sdf, l.bounds, l.parms);
    EXPECT_EQ(std::vector<float>(l.sdf.points.begin(), l.sdf.points.end()), l.kept);
    l.parms.oversampling = 1e9;
    EXPECT_THROW(
        {
            try {
                oversampleSurface(l.sdf, l.bounds, l.parms);
            } catch (const CookError& e) {
                EXPECT_STREQ(e.message, "Too many points.");
                // The message is checked here, then the error is thrown again so that EXPECT_THROW
                // still sees it.
                throw;
            }
        },
        CookError);
    // The refusal must come before any point is appended.
    EXPECT_EQ(std::vector<float>(l.sdf.points.begin(), l.sdf.points.end()), l.kept);
}

// Every round's candidates look at the stop; one never requested changes
// nothing.
TEST(Oversampling, ARequestedStopEndsTheRounds) {
    Lattice lattice(false);
    // 399 extra rounds, enough work for a stop to cut short.
    lattice.parms.oversampling = 400;
    const zv::test::StopAfterPolls asked(0);
    lattice.parms.stop = asked.stop();
    EXPECT_TRUE(
        zv::test::stopsInterrupted([&] { oversampleSurface(lattice.sdf, lattice.bounds, lattice.parms); }));

    const auto rounds = [](const CookStop& stop) {
        Lattice l(false);
        l.parms.oversampling = 400;
        l.parms.stop = stop;
        oversampleSurface(l.sdf, l.bounds, l.parms);
        return std::vector<float>(l.sdf.points.begin(), l.sdf.points.end());
    };
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(rounds(never.stop()), rounds({}));
}

}  // namespace
}  // namespace zv::geo::volume
