#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/cook_stop_work.h"
#include "geo/frame/curve_frames.h"
#include "geo/frame/frame_test_geometry.h"
#include "geo/frame/transforms.h"
#include "support/stop_requests.h"

namespace zv::frame {
namespace {

using math::Vec3d;

// A stop source that never asks and counts its polls.
struct CountedPolls {
    bool cookInterrupted() const {
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    mutable std::atomic<int64_t> polls{0};
};

// A closed helix with runs of repeated points, so that the degenerate runs,
// the turn stretch, the end twist and the curvature pass all see long stretches.
frame_test::Curve longHelix(int64_t points) {
    std::vector<Vec3d> at;
    std::vector<int64_t> vertexPoints;
    for (int64_t k = 0; k < points; ++k) {
        const double a = 0.01 * static_cast<double>(k);
        at.push_back({std::cos(a), 0.001 * static_cast<double>(k), std::sin(a)});
        vertexPoints.push_back(k);
        if (k % 1000 == 0) {
            vertexPoints.push_back(k);
        }
    }
    return frame_test::Curve(at, true, vertexPoints);
}

FrameParms everyPass(const geo::Detail& d) {
    FrameParms p;
    p.stretchAroundTurns = true;
    p.adjustUpCurvature = true;
    p.upVectorAtStart = false;
    p.roll = 0.3;
    p.incRoll = 2.0;
    prepareFrameParms(d, p, false);
    return p;
}

TEST(FrameStop, EveryLookAlongALongCurveStopsIt) {
    const frame_test::Curve curve = longHelix(100000);
    const FrameParms p = everyPass(curve.d);
    std::vector<Xform> xforms(static_cast<size_t>(curve.d.vertexCount()));
    std::vector<uint8_t> flags(xforms.size(), 0);
    const CountedPolls counted;
    Work counting{CookStop(&counted)};
    curveTransforms(curve.d, 0, p, counting, xforms.data(), flags.data(), {});
    const int64_t looks = counted.polls.load();
    // The looks come every stretch of every long pass, not once per curve.
    ASSERT_GT(looks, 4 * (curve.d.vertexCount() / kStopStretch));
    const std::vector<Xform> whole = xforms;
    for (int64_t polls = 0; polls < looks; polls += looks / 12 + 1) {
        const test::StopAfterPolls asked(polls);
        Work work{asked.stop()};
        EXPECT_TRUE(test::stopsInterrupted([&] {
            curveTransforms(curve.d, 0, p, work, xforms.data(), flags.data(), {});
        })) << polls;
    }
    // A worker's scratch keeps no trace of a stopped curve.
    Work reused{CookStop(&counted)};
    const test::StopAfterPolls asked(looks / 2);
    Work stopped{asked.stop()};
    EXPECT_TRUE(test::stopsInterrupted(
        [&] { curveTransforms(curve.d, 0, p, stopped, xforms.data(), flags.data(), {}); }));
    curveTransforms(curve.d, 0, p, reused, xforms.data(), flags.data(), {});
    for (size_t v = 0; v < xforms.size(); v += 997) {
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(xforms[v].m[i], whole[v].m[i]) << v;
        }
    }
}

TEST(FrameStop, ManyShortCurvesAreLookedAtBetweenCurves) {
    // 30,000 open curves of four vertices each, none long enough for a look
    // of its own.
    constexpr int64_t kCurves = 30000;
    constexpr int64_t kLength = 4;
    StringsTable strings;
    geo::Detail d{&strings};
    d.setPointCount(kCurves * kLength);
    d.setVertexAndPrimitiveCounts(kCurves * kLength, kCurves);
    for (int64_t c = 0; c < kCurves; ++c) {
        d.setPrimitive(c, c * kLength, static_cast<int32_t>(kLength), false);
        for (int64_t k = 0; k < kLength; ++k) {
            const int64_t v = c * kLength + k;
            d.positions().set(v, 0, static_cast<float>(k));
            d.positions().set(v, 1, static_cast<float>(k * k % 3));
            d.positions().set(v, 2, static_cast<float>(c));
            d.setVertexPoint(v, v);
        }
    }
    FrameParms p;
    prepareFrameParms(d, p, false);
    OrientAlongCurveScratch s;
    {
        const CountedPolls counted;
        const CookStopScope scope{CookStop(&counted)};
        computeCurveFrames(d, p, CurveChoice::All, true, s);
        EXPECT_GE(counted.polls.load(), d.vertexCount() / kStopStretch - 1);
    }
    const test::StopAfterPolls asked(0);
    const CookStopScope scope(asked.stop());
    EXPECT_TRUE(test::stopsInterrupted([&] { computeCurveFrames(d, p, CurveChoice::All, true, s); }));
}

}  // namespace
}  // namespace zv::frame
