/*
 * Checks the polygons that close a bevel at its corners: their number, point order and centre
 * position, their response to a stop request, and the equality of serial and parallel results. The
 * rig's buildToStrips runs the bevel up to the edge strips and returns a fillet context, on which
 * a test calls a patch builder. Patches are appended to the same scratch tables as the strips, so
 * tests record the table sizes beforehand to tell the two apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_patches.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_test_mesh.h"
#include "geo/bevel/bevel_test_rig.h"
#include "support/stop_requests.h"

namespace zv::geo::bevel {
namespace {

class BevelPatchTest : public testing::Test, public test::BevelRig {
protected:
    // The vertex points of output polygon i.
    std::vector<int32_t> polygonPoints(size_t i) const {
        // The polygon holds only a range, firstVertex and vertexCount, into the shared vertexPoint
        // table.
        const OutputPolygon& p = s.outputPolygons[i];
        return {s.vertexPoint.begin() + p.firstVertex, s.vertexPoint.begin() + p.firstVertex + p.vertexCount};
    }
};

TEST_F(BevelPatchTest, OneDivisionCapsRunInReverseOffsetPointOrder) {
    test::buildCube(d);
    const FilletContext f = buildToStrips({}, 0.1f, kShapeChamfer, 1);
    const size_t before = s.outputPolygons.size();
    buildCornerPatches(f, false);
    ASSERT_EQ(s.outputPolygons.size(), before + 8);
    for (size_t c = 0; c < 8; ++c) {
        const OutputPolygon& cap = s.outputPolygons[before + c];
        EXPECT_EQ(cap.kind, kCornerPatch);
        // Caps are appended in the order of patchCorners, which maps the c-th cap to its corner.
        const BevelCorner& corner = s.corners[static_cast<size_t>(s.patchCorners[c])];
        std::vector<int32_t> expected;
        // Runs from the corner's last offset point down to its first: with first 3 and count 3 it
        // visits 5, 4, 3. offsetPointOutput then turns each into an output point number.
        for (int32_t k = corner.firstOffsetPoint + corner.offsetPointCount - 1; k >= corner.firstOffsetPoint;
             --k) {
            expected.push_back(s.offsetPointOutput[static_cast<size_t>(k)]);
        }
        EXPECT_EQ(polygonPoints(before + c), expected) << "corner " << c;
    }
}

TEST_F(BevelPatchTest, TwoDivisionsGiveAQuadPerSectorAroundTheCentre) {
    test::buildCube(d);
    const FilletContext f = buildToStrips({}, 0.1f, kShapeRound, 2);
    const size_t before = s.outputPolygons.size();
    buildCornerPatches(f, false);
    ASSERT_EQ(s.outputPolygons.size(), before + 8 * 3);
    for (size_t i = before; i < s.outputPolygons.size(); ++i) {
        const std::vector<int32_t> points = polygonPoints(i);
        ASSERT_EQ(points.size(), 4u);
        // Three quads per corner, so quads 3 to 5 after the strips belong to patchCorners[1].
        const BevelCorner& corner = s.corners[static_cast<size_t>(s.patchCorners[(i - before) / 3])];
        EXPECT_EQ(std::count(points.begin(), points.end(), corner.mergedPoint), 1);
    }
}

TEST_F(BevelPatchTest, ThreeDivisionsEndInAnInnerPolygonOfOnePointPerSector) {
    test::buildCube(d);
    const FilletContext f = buildToStrips({}, 0.1f, kShapeRound, 3);
    const size_t before = s.outputPolygons.size();
    const size_t pointsBefore = s.pointSource.size();
    buildCornerPatches(f, false);
    ASSERT_EQ(s.outputPolygons.size(), before + 8 * 7);
    EXPECT_EQ(s.pointSource.size(), pointsBefore + 8 * 3);
    for (size_t c = 0; c < 8; ++c) {
        // Each corner contributes seven polygons with the inner one last, so corner 1 has it at
        // before + 13. Its three points must be ones the patches added, hence numbers from
        // pointsBefore upward.
        const std::vector<int32_t> inner = polygonPoints(before + 7 * c + 6);
        ASSERT_EQ(inner.size(), 3u);
        for (const int32_t p : inner) {
            EXPECT_GE(p, static_cast<int32_t>(pointsBefore));
        }
    }
}

// Four offset points and even divisions: the centre is the middle of the
// Coons patch over the fillets, not the shape's blend towards the corner.
TEST_F(BevelPatchTest, FourOffsetPointsTakeTheCoonsCentre) {
    test::buildGridMesh(d, 3, 3);
    // Lifting the selected middle point makes the corner a peak; on a flat grid the Coons centre
    // and the mean of the offset points would have the same height.
    d.P()->setFromDouble(4, 2, 0.5);
    SelectionParms selection;
    selection.groupClass = BevelClass::Points;
    selection.group = "4";
    const FilletContext f = buildToStrips(selection, 0.4f, kShapeRound, 2);
    ASSERT_EQ(s.corners.size(), 1u);
    buildCornerPatches(f, false);
    const BevelCorner& c = s.corners[0];
    ASSERT_EQ(c.offsetPointCount, 4);
    ASSERT_GE(c.mergedPoint, 0);
    math::Vec3d middles{};
    math::Vec3d corners{};
    for (int32_t k = 0; k < 4; ++k) {
        // Two divisions give three samples per fillet, so 3 k + 1 is the middle one of fillet k.
        const math::Vec3f& m = s.filletSamplePositions[static_cast<size_t>(3 * k + 1)];
        middles += math::Vec3d{m.x, m.y, m.z};
        corners += s.offsetPositions[static_cast<size_t>(k)];
    }
    // At its middle a Coons patch is the sum of its two ruled surfaces, half the sum of the four
    // side middles, less the bilinear part, a quarter of the corner sum.
    const math::Vec3d coons = middles * 0.5 - corners * 0.25;
    const math::Vec3f& centre = s.pointPosition[static_cast<size_t>(c.mergedPoint)];
    EXPECT_NEAR(centre.x, coons.x, 1e-6);
    EXPECT_NEAR(centre.y, coons.y, 1e-6);
    EXPECT_NEAR(centre.z, coons.z, 1e-6);
    const math::Vec3d mean = corners * 0.25;
    // Guards against a case in which the plain mean would satisfy the checks above as well.
    EXPECT_GT(std::fabs(centre.z - mean.z), 1e-3);
}

// A stop requested in the middle of a bevel ends its mesh, corners, offsets,
// point plan, fillets, strips and patches, serial and parallel, with the
// interruption text.
TEST_F(BevelPatchTest, ARequestedStopEndsEveryLongPhase) {
    test::buildCube(d);
    const FilletContext f = buildToStrips({}, 0.1f, kShapeRound, 6);
    const zv::test::StopAfterPolls asked;
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildBevelMesh(d, s, asked.stop()); }));
    // Each interrupted phase is run again without a stop, since the next phase reads the tables it
    // fills.
    buildBevelMesh(d, s);
    EXPECT_TRUE(
        zv::test::stopsInterrupted([&] { buildBevelCorners(d, false, Sliding::Auto, s, asked.stop()); }));
    buildBevelCorners(d, false, Sliding::Auto, s);
    OffsetParms offsets;
    offsets.offset = 0.1f;
    offsets.stop = asked.stop();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { computeOffsetVectors(d, offsets, s); }));
    offsets.stop = {};
    computeOffsetVectors(d, offsets, s);
    applyOffsetLimits(d, {}, s);
    PointPlanParms plan{false, 6, true, false, asked.stop()};
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { planOutputPoints(d, plan, s); }));
    // The plan was interrupted, so everything up to the strips is rebuilt before the fillet
    // context with the stop is used.
    buildToStrips({}, 0.1f, kShapeRound, 6);
    const FilletContext g{d, s, f.shape, f.divisions, f.convexity, f.pointBevel, f.profile, asked.stop()};
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { computeFillets(g); }));
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildEdgeStrips(g); }));
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildCornerPatches(g, false); }));
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildCornerPatchesInParallel(g); }));
}

struct ParallelCase {
    int32_t shape;
    int32_t n;
    BevelClass groupClass;
};

class ParallelPatches : public BevelPatchTest, public testing::WithParamInterface<ParallelCase> {};

TEST_P(ParallelPatches, GiveTheSerialTables) {
    test::buildGridMesh(d, 7, 7);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // 7919 leaves 4 when divided by 5, so the heights run 0, 0.4, 0.3, 0.2, 0.1 and repeat:
        // uneven, but the same on every run.
        d.P()->setFromDouble(p, 2, static_cast<double>((p * 7919) % 5) * 0.1);
    }
    SelectionParms selection;
    selection.groupClass = GetParam().groupClass;
    const FilletContext f = buildToStrips(selection, 0.2f, GetParam().shape, GetParam().n);
    // The copy must be taken before any patch is built, so that both builders start from equal
    // tables. g works on the copy, while f stays bound to s.
    BevelScratch serial = s;
    const FilletContext g{d, serial, f.shape, f.divisions, f.convexity, f.pointBevel, f.profile, {}};
    buildCornerPatches(g, false);
    // Without patches the comparisons below would hold trivially.
    ASSERT_GT(serial.outputPolygons.size(), s.outputPolygons.size());
    buildCornerPatchesInParallel(f);
    // Compared exactly and in order: the parallel builder must give every point the same number,
    // and every position the same value, as the serial one.
    EXPECT_EQ(s.pointSource, serial.pointSource);
    EXPECT_EQ(s.pointPosition, serial.pointPosition);
    EXPECT_EQ(s.pointMoved, serial.pointMoved);
    EXPECT_EQ(s.vertexPoint, serial.vertexPoint);
    ASSERT_EQ(s.outputPolygons.size(), serial.outputPolygons.size());
    for (size_t i = 0; i < s.outputPolygons.size(); ++i) {
        const OutputPolygon& a = s.outputPolygons[i];
        const OutputPolygon& b = serial.outputPolygons[i];
        EXPECT_EQ(a.sourcePrim, b.sourcePrim) << i;
        EXPECT_EQ(a.firstVertex, b.firstVertex) << i;
        EXPECT_EQ(a.vertexCount, b.vertexCount) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
    }
    for (size_t c = 0; c < s.corners.size(); ++c) {
        EXPECT_EQ(s.corners[c].mergedPoint, serial.corners[c].mergedPoint) << c;
    }
}

// Covers even and odd divisions, which end in a centre point or an inner polygon, all three shapes
// used here, and corners from both edge and point selections.
INSTANTIATE_TEST_SUITE_P(Shapes, ParallelPatches,
                         testing::Values(ParallelCase{kShapeRound, 2, BevelClass::Edges},
                                         ParallelCase{kShapeRound, 3, BevelClass::Edges},
                                         ParallelCase{kShapeChamfer, 4, BevelClass::Edges},
                                         ParallelCase{kShapeCrease, 5, BevelClass::Edges},
                                         ParallelCase{kShapeRound, 4, BevelClass::Points}));

}  // namespace
}  // namespace zv::geo::bevel
