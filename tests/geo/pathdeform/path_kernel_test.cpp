/*
 * Checks how deformPoints carries points from a straight local space, with z along the path and x
 * and y across it, onto curve records. The fixture sets up curve geometry, frames and selection,
 * lets buildCurveRecords turn them into s.curves, and then adjusts those records by hand. The
 * helper deform resets the output to a single point, runs the kernel on it and returns the new
 * position. Small tests compare with values worked out by hand, while two larger ones compare bits
 * between different ways of splitting the same points into calls. Settings persist within a test,
 * so later checks build on earlier ones.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_kernel.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;

// Curves: 0 a line from (0,0,0) to (10,0,0), 1 a closed unit square, 2 a
// single point at (7,7,7); every frame has side (0,0,-1), up +Y and tangent
// +X. The record of the line captures a piece of length 1 onto its first
// tenth, as the defaults do.
class PathKernelTest : public testing::Test {
protected:
    void SetUp() override {
        curve_test::build(s.curveGeo,
                          {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {7, 7, 7}},
                          {{0, false, {0, 1}}, {0, true, {2, 3, 4, 5}}, {0, false, {6}}});
        pd::Frame frame;
        frame.setRow(0, {0, 0, -1});
        frame.setRow(1, {0, 1, 0});
        frame.setRow(2, {1, 0, 0});
        // The curves have 2 + 4 + 1 = 7 vertices, and the frame and scale lists hold as many
        // entries.
        s.frames.assign(7, frame);
        s.frameScales.assign(7, math::Vec3f{1, 1, 1});
        s.curveSelection.resize(3);
        s.curveSelection.setRange(0, 3, true);
        ASSERT_TRUE(pd::buildCurveRecords(s, {}));
        // On the line of length 10 this gives a scale of one, so a local z of 0.5 lands at x 0.5
        // until a test changes the range.
        for (pd::PathCurve& c : s.curves) {
            c.capturedLength = 1;
            c.curveEnd = 0.1f;
        }
        in.scratch = &s;
        in.beforeStart = &before;
        in.afterEnd = &after;
    }

    // Deforms one point at local (x, y, z) on record r.
    math::Vec3f deform(const math::Vec3f& local, int32_t r = 0) {
        out.clear();
        out.setPointCount(1);
        for (int c = 0; c < 3; ++c) {
            out.positions().set(0, c, local[c]);
        }
        s.pointSource.assign({0});
        s.pointCurve.assign({r});
        s.captureZ.assign({local.z});
        // 7 is neither flag value, so a test can tell a flag the kernel wrote from one it left
        // alone.
        before = after = 7;
        in.positions = &out.positions();
        // Added after the clear on each call, so the pointers in the inputs belong to the current
        // contents of out.
        if (upos) {
            in.uposAttrib =
                out.addAttribute(geo::AttributeOwner::Point, "curvepos", geo::Storage::Float, 1, 0, nullptr);
            in.curveNumAttrib =
                out.addAttribute(geo::AttributeOwner::Point, "curvenum", geo::Storage::Int, 1, 0, nullptr);
        }
        pd::deformPoints(in, 0, 1);
        return pd::pointPosition(out, 0);
    }
    pd::PathCurve& line() { return s.curves[0]; }

    StringsTable strings;
    pd::PathDeformScratch s{&strings};
    geo::Detail out{&strings};
    pd::KernelInputs in;
    uint8_t before = 0;
    uint8_t after = 0;
    bool upos = false;
};

void expectNear(const math::Vec3f& a, const math::Vec3f& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

TEST_F(PathKernelTest, CapturedPointsFollowTheCurve) {
    expectNear(deform({0, 0, 0.5f}), {0.5f, 0, 0}, "on the curve");
    // Local x goes along the side row (0, 0, -1) and local y along up, so the two offsets of 0.5
    // become z -0.5 and y 0.5.
    expectNear(deform({0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, -0.5f}, "across it");
    // z 2 lies 1 beyond the captured length. That excess is multiplied by the uncaptured scale,
    // which gives 1 + 1 here and 1 + 0.5 in the next check.
    expectNear(deform({0, 0, 2}), {2, 0, 0}, "beyond the capture, uncaptured stretch 1");
    line().uncapturedScale = 0.5f;
    expectNear(deform({0, 0, 2}), {1.5f, 0, 0}, "uncaptured stretch 0.5");
    // Now the captured length 1 covers all 10 units, so z 0.25 lands at x 2.5. The point is inside
    // the capture, so the scale of 0.5 still set has no effect on it.
    line().curveEnd = 1;
    expectNear(deform({0, 0, 0.25f}), {2.5f, 0, 0}, "stretched over the whole curve");
}

TEST_F(PathKernelTest, EndBehavioursExtendClampOrFlag) {
    // The captured length 1 now spreads over 10 units, so an extended point at z 2 lands at x 20
    // and its stored curve position is 2, not limited to 1.
    line().curveEnd = 1;
    in.startRegion = in.endRegion = true;
    upos = true;
    // Behaviour 0 extends the curve, 1 holds the point at the end, and 2 extends it too but also
    // writes that side's flag: 1 beyond the end, 0 inside. With 0 or 1 the flag keeps the 7 from
    // deform.
    const struct {
        const char* label;
        int64_t start;
        int64_t end;
        float z;
        math::Vec3f at;
        uint8_t before;
        uint8_t after;
        float upos;
    } cases[] = {
        {"extend past the end", 0, 0, 2, {20, 0, 0}, 7, 7, 2},
        {"clamp at the end", 0, 1, 2, {10, 0, 0}, 7, 7, 1},
        {"clip past the end", 0, 2, 2, {20, 0, 0}, 7, 1, 2},
        {"clip inside", 2, 2, 0.5f, {5, 0, 0}, 0, 0, 0.5f},
        {"extend before the start", 0, 0, -1, {-10, 0, 0}, 7, 7, -1},
        {"clamp at the start", 1, 0, -1, {0, 0, 0}, 7, 7, 0},
        {"clip before the start", 2, 0, -1, {-10, 0, 0}, 1, 7, -1},
    };
    for (const auto& c : cases) {
        in.startBehavior = c.start;
        in.endBehavior = c.end;
        expectNear(deform({0, 0, c.z}), c.at, c.label);
        EXPECT_EQ(before, c.before) << c.label;
        EXPECT_EQ(after, c.after) << c.label;
        EXPECT_EQ(in.uposAttrib->getAsDouble(0, 0), c.upos) << c.label;
        EXPECT_EQ(in.curveNumAttrib->getAsDouble(0, 0), 0) << c.label;
    }
}

TEST_F(PathKernelTest, ClosedCurvesWrapInsteadOfExtending) {
    s.curves[1].curveEnd = 1;
    in.endRegion = true;
    // Position 1.25 wraps to 0.25 of the perimeter 4, which is one unit from the first corner and
    // so the second corner, (1, 0, 0).
    expectNear(deform({0, 0, 1.25f}, 1), {1, 0, 0}, "a quarter round the square");
}

TEST_F(PathKernelTest, SpecialRecords) {
    expectNear(deform({0, 0, 0.5f}, 2), {7, 7, 7}, "a one-point polyline");
    // The capture has no width to divide by, so z is measured from where it starts: 0.75 - 0.5 =
    // 0.25 along the line.
    line().captureStart = line().captureEnd = 0.5f;
    expectNear(deform({0, 0, 0.75f}), {0.25f, 0, 0}, "a zero-width capture goes through the start branch");
    out.positions().set(0, 0, 3);
    s.pointCurve.assign({-1});
    pd::deformPoints(in, 0, 1);
    EXPECT_EQ(pd::pointPosition(out, 0).x, 3) << "no record, no change";
}

// A NaN fraction blends the curve's own vertices, and a point or record
// value that is not finite gives a NaN position rather than a read off the
// curve tables.
TEST_F(PathKernelTest, NonFiniteValuesStayOnTheCurveTables) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const pd::PathCurve& c : s.curves) {
        const pd::CurveWeights w = pd::curveWeights(s, c, kNan);
        // Without an entry the range checks below would pass by not running at all.
        ASSERT_GE(w.count, 1);
        for (int32_t i = 0; i < w.count; ++i) {
            EXPECT_GE(w.entries[i].first, c.firstVertex);
            EXPECT_LT(w.entries[i].first, c.firstVertex + c.vertexCount);
        }
    }
    EXPECT_TRUE(std::isnan(deform({0, 0, kNan}).x));
    // The closed square wraps its positions where the line extends them, so NaN is tried on both.
    EXPECT_TRUE(std::isnan(deform({0, 0, kNan}, 1).x));
    line().uniformScale = kNan;
    EXPECT_TRUE(std::isnan(deform({0, 0, 0.5f}).x));
    // Reset so that the next result can come only from the infinite curveStart. That result may be
    // infinite or NaN, and isfinite rejects both.
    line().uniformScale = 1;
    line().curveStart = kInf;
    EXPECT_FALSE(std::isfinite(deform({0, 0, 0.5f}).x));
}

TEST_F(PathKernelTest, CrossSectionsScaleAndTwist) {
    in.taper.enable = true;
    in.taper.base = 2;
    // The side offset 0.5 doubles to 1 and points along the side row, hence z -1; the place along
    // the curve is unchanged.
    expectNear(deform({0.5f, 0, 0.5f}), {0.5f, 0, -1}, "taper factor 2");
    in.taper.byAttribute = true;
    expectNear(deform({0.5f, 0, 0.5f}), {0.5f, 0, 0}, "a missing taper attribute shrinks it to nothing");
    // Assigning {} drops enable, base and byAttribute together, so the rotation is tested alone.
    in.taper = {};
    in.rotate.enable = true;
    // A turn of 90 degrees takes the offset 0.5 from the side direction (0, 0, -1) to up, (0, 1,
    // 0).
    in.rotate.base = 90;
    expectNear(deform({0.5f, 0, 0.5f}), {0.5f, 0.5f, 0}, "a quarter twist");
    in.rotate = {};
    in.preserveVolume = true;
    // The captured length is squeezed into a curve range of no length, and keeping its volume
    // would widen it without bound. At the cap, 0.01 * 100 = 1 along the side row.
    line().curveEnd = 0;
    expectNear(deform({0.01f, 0, 0.5f}), {0, 0, -1}, "preserve volume caps the scale at 100");
}

TEST_F(PathKernelTest, JacobiansFollowTheFrameAndStayOriented) {
    std::vector<float> jacobian(9, 0);
    in.jacobians = jacobian.data();
    deform({0, 0, 0.5f});
    // The scale is one, so the rows are the frame itself: local x goes to side, y to up and z to
    // the tangent.
    EXPECT_EQ(jacobian, (std::vector<float>{0, 0, -1, 0, 1, 0, 1, 0, 0})) << "rows: images of x, y and z";
    // Flipping z sends it to (-1, 0, 0) while x and y keep their images, so the determinant
    // becomes -1. Negating all nine values brings it back to +1 and gives the rows expected below.
    in.alignment = math::Mat3<float>{{1, 0, 0, 0, 1, 0, 0, 0, -1}};
    deform({0, 0, 0.5f});
    EXPECT_EQ(jacobian, (std::vector<float>{0, 0, 1, 0, -1, 0, 1, 0, 0})) << "a mirror is stored negated";
    // The array still holds the mirrored rows, so zeros afterwards show that the kernel wrote
    // them.
    s.pointCurve.assign({-1});
    pd::deformPoints(in, 0, 1);
    EXPECT_EQ(jacobian, std::vector<float>(9, 0.0f)) << "a point without a record gets zeros";
}

TEST_F(PathKernelTest, OneThreadAndAllGiveTheSameBits) {
    // 20,000 points in 20 pages across the line, half of them beyond its end, twisted and tapered.
    constexpr int64_t kPoints = 20000;
    line().curveEnd = 1;
    in.rotate.enable = in.taper.enable = true;
    in.rotate.base = 30;
    in.taper.base = 0.5f;
    std::vector<uint8_t> flags(kPoints, 0);
    in.beforeStart = in.afterEnd = flags.data();
    in.endBehavior = 2;
    in.endRegion = true;
    const auto run = [&](bool oneThread) {
        // The limit lasts as long as this object, so it ends when the lambda returns and does not
        // reach the next run.
        std::unique_ptr<tbb::global_control> limit;
        if (oneThread) {
            limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        }
        out.clear();
        out.setPointCount(kPoints);
        s.pointSource.resize(kPoints);
        s.pointCurve.assign(kPoints, 0);
        s.captureZ.resize(kPoints);
        for (int64_t p = 0; p < kPoints; ++p) {
            const float z = 2.0f * static_cast<float>(p) / kPoints;
            out.positions().set(p, 0, std::sin(0.1f * static_cast<float>(p)));
            out.positions().set(p, 1, std::cos(0.3f * static_cast<float>(p)));
            out.positions().set(p, 2, z);
            s.pointSource[p] = static_cast<int32_t>(p);
            s.captureZ[p] = z;
        }
        std::vector<float> jacobians(9 * kPoints, 0);
        in.jacobians = jacobians.data();
        in.positions = &out.positions();
        geo::parallelForPages(kPoints,
                              [&](int64_t first, int64_t last) { pd::deformPoints(in, first, last); });
        std::vector<float> result(3 * kPoints);
        out.positions().copyVec3Range(0, kPoints, result.data(), 3);
        result.insert(result.end(), jacobians.begin(), jacobians.end());
        // Flags are widened to float so that positions, jacobians and flags, 3 + 9 + 1 values a
        // point, form one block to compare.
        result.insert(result.end(), flags.begin(), flags.end());
        return result;
    };
    const std::vector<float> serial = run(true);
    const std::vector<float> parallel = run(false);
    ASSERT_EQ(serial.size(), parallel.size());
    // memcmp asks for equal bits, which differs from float equality: 0 and -0 do not match, and
    // NaNs match when their bits do.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
    EXPECT_EQ(flags[kPoints - 1], 1) << "the far points are past the end";
}

// Runs of points at one curve position share their curve frame; deforming
// every point alone must give the same bits.
TEST_F(PathKernelTest, SharedFramesMatchPointByPoint) {
    // Replaces the fixture's curves by the same three and a NURBS curve of order 4 on five points,
    // which needs 5 + 4 = 9 knots.
    curve_test::build(s.curveGeo,
                      {{0, 0, 0},
                       {10, 0, 0},
                       {0, 0, 0},
                       {1, 0, 0},
                       {1, 1, 0},
                       {0, 1, 0},
                       {7, 7, 7},
                       {0, 0, 0},
                       {2, 1, 0},
                       {4, -1, 1},
                       {6, 0, 2},
                       {8, 1, 0}},
                      {{0, false, {0, 1}},
                       {0, true, {2, 3, 4, 5}},
                       {0, false, {6}},
                       {1, false, {7, 8, 9, 10, 11}, 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}}});
    pd::Frame frame;
    frame.setRow(0, {0, 0, -1});
    frame.setRow(1, {0, 1, 0});
    frame.setRow(2, {1, 0, 0});
    s.frames.assign(12, frame);
    // An up scale of 1.5 makes the frame scales show in the result, which the fixture's scales of
    // 1 would not.
    s.frameScales.assign(12, math::Vec3f{1, 1.5f, 1});
    s.curveSelection.resize(4);
    s.curveSelection.setRange(0, 4, true);
    ASSERT_TRUE(pd::buildCurveRecords(s, {}));
    ASSERT_EQ(s.curves.size(), 4u);
    for (pd::PathCurve& c : s.curves) {
        c.capturedLength = 1;
        c.curveEnd = 1;
    }
    const struct {
        const char* label;
        std::vector<int32_t> records;  // cycled in runs of 7 points
        bool constantUp;
        bool twistAndTaper;
    } cases[] = {
        {"line", {0}, false, false},
        {"NURBS curve", {3}, false, false},
        {"NURBS curve, constant up", {3}, true, false},
        {"NURBS curve, twisted and tapered", {3}, false, true},
        {"records alternating", {0, 3, 1, 3}, false, true},
    };
    constexpr int64_t kPoints = 3000;
    std::vector<uint8_t> flags(kPoints, 0);
    for (const auto& c : cases) {
        in = {};
        // The inputs start from their defaults in each case, so pointers and settings have to be
        // given again.
        in.scratch = &s;
        in.beforeStart = in.afterEnd = flags.data();
        in.constantUp = c.constantUp;
        in.controlUp = 2;
        in.rotate.enable = in.taper.enable = c.twistAndTaper;
        in.rotate.base = 40;
        in.taper.base = 0.5f;
        const auto run = [&](bool alone) {
            out.clear();
            out.setPointCount(kPoints);
            s.pointSource.resize(kPoints);
            s.pointCurve.resize(kPoints);
            s.captureZ.resize(kPoints);
            for (int64_t p = 0; p < kPoints; ++p) {
                // p / 10 is an integer division, so ten points in a row share one z. It climbs
                // from -0.1 to about 1.1 and so passes both ends of the captured length 1.
                const float z = 1.2f * static_cast<float>(p / 10) / (kPoints / 10) - 0.1f;
                out.positions().set(p, 0, std::sin(0.1f * static_cast<float>(p)));
                out.positions().set(p, 1, std::cos(0.3f * static_cast<float>(p)));
                out.positions().set(p, 2, z);
                s.pointSource[p] = static_cast<int32_t>(p);
                // Runs of 7 do not line up with the z runs of 10. With alternating records, points
                // 0 to 6 use one record and 7 to 9 another at the same z, so a frame shared by z
                // alone would be wrong.
                s.pointCurve[p] = c.records[static_cast<size_t>(p / 7) % c.records.size()];
                s.captureZ[p] = z;
            }
            std::vector<float> jacobians(9 * kPoints, 0);
            in.jacobians = jacobians.data();
            in.positions = &out.positions();
            // One call over all points lets neighbours share a frame. When alone, each call gets
            // the range from p to p + 1 and has no neighbour to share with.
            for (int64_t p = 0; p < kPoints; p += alone ? 1 : kPoints) {
                pd::deformPoints(in, p, alone ? p + 1 : kPoints);
            }
            std::vector<float> result(3 * kPoints);
            out.positions().copyVec3Range(0, kPoints, result.data(), 3);
            result.insert(result.end(), jacobians.begin(), jacobians.end());
            return result;
        };
        const std::vector<float> shared = run(false);
        const std::vector<float> alone = run(true);
        ASSERT_EQ(shared.size(), alone.size()) << c.label;
        EXPECT_EQ(std::memcmp(shared.data(), alone.data(), shared.size() * sizeof(float)), 0) << c.label;
        // Index 30 is the x of point 10, the first with the next z. It guards against two runs
        // that agree only because nothing moved.
        EXPECT_NE(shared[0], shared[3 * 10]) << c.label << ": the points move along the curve";
    }
}

TEST(PathCurveOrder, NegativeKeysSortLast) {
    TrackedVector<int32_t> keys{3, -1, 1, 3, 0};
    TrackedVector<int32_t> list{0, 1, 2, 3, 4};
    // The expected order is 4 (key 0), 2 (key 1), 1 (key -1), then 0 and 3, which share key 3 and
    // keep their list order.
    pd::orderByKey(list, keys, 2);
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()), (std::vector<int32_t>{4, 2, 1, 0, 3}));
}

}  // namespace
}  // namespace zv
