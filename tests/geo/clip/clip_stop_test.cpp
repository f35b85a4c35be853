#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/clip/clip.h"
#include "geo/clip/one_side_clip.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::clip {
namespace {

// A polygon of n corners whose every edge crosses the plane x = 0.
void addZigzag(Detail& d, int n, bool closed) {
    std::vector<test::V3> corners;
    for (int i = 0; i < n; ++i) {
        corners.push_back({i % 2 == 0 ? -1.0 : 1.0, 0.001 * i, 0.5 * (i % 3)});
    }
    const int64_t b = test::addPoints(d, corners);
    std::vector<int64_t> points;
    for (int64_t i = 0; i < n; ++i) {
        points.push_back(b + i);
    }
    test::addPolygon(d, points, closed);
}

// A slab across x = 0 holding 18 x 18 boxes wound inward: holes in its fill.
void addSlabWithHoles(Detail& d) {
    test::addBox(d, {-1, -100, -100}, {1, 100, 100});
    for (int j = 0; j < 18; ++j) {
        for (int i = 0; i < 18; ++i) {
            const double y = 10.0 * i - 85;
            const double z = 10.0 * j - 85;
            const int64_t b = test::addPoints(d, test::boxCorners({-0.5, y, z}, {0.5, y + 1, z + 1}));
            for (const auto& f : test::boxFaces()) {
                test::addPolygon(d, {b + f[3], b + f[2], b + f[1], b + f[0]});
            }
        }
    }
}

struct StopCase {
    const char* what;
    void (*build)(Detail&);
};

const StopCase kStopCases[] = {
    {"a polygon crossing the plane at every edge",
     [](Detail& d) {
         addZigzag(d, 40000, true);
     }},
    {"a polyline crossing the plane at every edge",
     [](Detail& d) {
         addZigzag(d, 40000, false);
     }},
    {"a fill around 324 holes", addSlabWithHoles},
};

// Runs clip with a stop from its n-th look on, for n = 0, 1, ... until a run
// needs fewer looks: every run before it is interrupted, and that run gives
// the output of one without a stop. Returns how many runs were interrupted.
template <class Clip>
int64_t interruptedRuns(Clip&& clip, uint64_t whole) {
    for (int64_t polls = 0;; ++polls) {
        const test::StopAfterPolls asked(polls);
        StringsTable strings;
        Detail out(&strings);
        if (!test::stopsInterrupted([&] { clip(out, asked.stop()); })) {
            EXPECT_EQ(test::digestOf(out), whole);
            return polls;
        }
    }
}

TEST(ClipStop, ClipStopsAtEveryLookAndChangesNothingOtherwise) {
    for (const StopCase& c : kStopCases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail in(&strings);
        c.build(in);
        ClipSettings settings;
        const float dir[3] = {1, 0, 0};
        const float origin[3] = {0, 0, 0};
        ASSERT_TRUE(makeClipPlane(dir, origin, 0, settings.plane));
        settings.keep = kKeepBoth;
        settings.fill = true;
        settings.split = true;
        settings.groups.clippedPrimitives = {true, TrackedString("clipped")};
        settings.groups.fillPolygons = {true, TrackedString("filled")};
        ClipScratch s;
        computeClipDistances(*in.P(), settings.plane, 0, s.distances);
        const auto clip = [&](Detail& out, const CookStop& stop) {
            settings.stop = stop;
            clipGeometry(out, in, nullptr, settings, s);
        };
        StringsTable wholeStrings;
        Detail whole(&wholeStrings);
        clip(whole, {});
        EXPECT_GT(interruptedRuns(clip, test::digestOf(whole)), 1);
    }
}

// The one-sided clip looks per so many vertices: the large polygons.
TEST(ClipStop, OneSidedClipStopsAtEveryLookAndChangesNothingOtherwise) {
    for (const StopCase& c : {kStopCases[0], kStopCases[1]}) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail in(&strings);
        c.build(in);
        OneSideClip clip;
        const auto run = [&](Detail& out, const CookStop& stop) {
            clip.primMask.assign(static_cast<size_t>(in.primitiveCount()), 1);
            clip.run(out, in, {0, 0, 0}, {1, 0, 0}, true, stop);
        };
        StringsTable wholeStrings;
        Detail whole(&wholeStrings);
        run(whole, {});
        EXPECT_GT(interruptedRuns(run, test::digestOf(whole)), 1);
    }
}

}  // namespace
}  // namespace zv::geo::clip
