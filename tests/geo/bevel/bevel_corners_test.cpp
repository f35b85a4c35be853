/*
 * Runs the corner stage of the bevel on small meshes and checks the lists it leaves behind. One
 * BevelScratch passes through buildBevelMesh, selectBevelElements and buildBevelCorners in that
 * order, and the tests then read its corners, sectors and offset points. The table test compares
 * each corner with a written expectation, while expectConsistentLists checks that the lists agree
 * with each other, whatever the mesh. A last test uses a grid large enough for the lists to be
 * joined from several runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_corners.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_selection.h"
#include "geo/bevel/bevel_test_mesh.h"

namespace zv::geo::bevel {
namespace {

using curve_test::Prim;
using test::polygon;

// Two cones of three triangles each, touching at their tips (point 0).
void buildTwoCones(Detail& d) {
    // Point 0 is the shared tip; points 1 to 3 form the ring at z = 1 and points 4 to 6 the ring
    // at z = -1.
    std::vector<math::Vec3d> points = {{0, 0, 0}};
    for (const double z : {1.0, -1.0}) {
        for (int k = 0; k < 3; ++k) {
            // A third of a turn per step, so each ring stands at 0, 120 and 240 degrees.
            const double a = k * 2.0943951023931953;
            points.push_back({std::cos(a), std::sin(a), z});
        }
    }
    // The cones share a point but no edge, so point 0 has two separate fans and can get two
    // corners. The lower triangles run the other way round to match their mirrored ring.
    curve_test::build(d, points,
                      {polygon({0, 1, 2}), polygon({0, 2, 3}), polygon({0, 3, 1}), polygon({0, 5, 4}),
                       polygon({0, 6, 5}), polygon({0, 4, 6})});
}

// An open fan of three polygons around point 0 on the border; the first
// polygon's corner there is reflex (200 degrees).
void buildReflexFan(Detail& d) {
    const auto ray = [](double degrees) {
        const double a = degrees * 0.017453292519943295;
        return math::Vec3d{std::cos(a), std::sin(a), 0};
    };
    // The corners at point 0 span 200, 60 and 60 degrees. The 40 degrees left between the rays at
    // 320 and 0 keep the fan open.
    curve_test::build(d, {{0, 0, 0}, ray(0), {1, 1, 0}, {-1, 1, 0}, ray(200), ray(260), ray(320)},
                      {polygon({0, 1, 2, 3, 4}), polygon({0, 4, 5}), polygon({0, 5, 6})});
}

// A polygon whose vertices run 0, 1, 0, 2: it turns back on itself at point 1.
void buildSpike(Detail& d) {
    // Point 0 is used by two vertices of the same polygon, so the edge between points 0 and 1 is
    // walked once in each direction.
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {polygon({0, 1, 0, 2})});
}

struct ExpectedCorner {
    // The same point may appear in several entries, one for each of its bevelled fans.
    int32_t point;
    std::vector<std::pair<int, int>> sectors;  // kind and offset point count, in fan order
};

// One row of the table: a mesh, the selection made on it and the corners expected from both. An
// empty group bevels all edges, as the TwoCones row shows by expecting a corner at every point.
struct CornerCase {
    std::string name;
    std::function<void(Detail&)> build;
    BevelClass groupClass;
    const char* group;
    Sliding sliding;
    std::vector<ExpectedCorner> corners;
    // Indices into the scratch's whole list of offset points, not into one corner, in ascending
    // order.
    std::vector<int32_t> pinned;
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << c.name;
}

// Points are numbered row by row, so point 4 is the only inner point.
const auto kGrid3 = [](Detail& d) {
    test::buildGridMesh(d, 3, 3);
};
// The inner points are 5, 6, 9 and 10, so the edge from 5 to 6 has both ends away from the border.
const auto kGrid4 = [](Detail& d) {
    test::buildGridMesh(d, 4, 4);
};

// Each pair depends on the unbevelled edges inside its sector. In AdjacentAndSeveral, point 4 has
// bevelled edges to 1 and 5: one side holds no other edge and gives {0, 1}, the other holds the
// edges to 7 and 3 and gives {2, 1}. In RingEdges each side holds exactly one, giving {1, 1}
// twice. The end of a single edge is one sector round the whole fan, with an offset point for each
// of its three other edges when sliding, but only one when never sliding.
const CornerCase kCases[] = {
    {"SingleEdgeInsideAGrid",
     kGrid4,
     BevelClass::Edges,
     "p5-6",
     Sliding::Auto,
     {{5, {{3, 3}}}, {6, {{3, 3}}}},
     {}},
    {"SingleEdgeNeverSliding",
     kGrid4,
     BevelClass::Edges,
     "p5-6",
     Sliding::Never,
     {{5, {{3, 1}}}, {6, {{3, 1}}}},
     {}},
    {"AdjacentAndSeveral",
     kGrid3,
     BevelClass::Edges,
     "p1-4 p4-5",
     Sliding::Auto,
     {{1, {{3, 2}}}, {4, {{0, 1}, {2, 1}}}, {5, {{3, 2}}}},
     {}},
    {"RingEdges",
     kGrid3,
     BevelClass::Edges,
     "p3-4-5",
     Sliding::Auto,
     {{3, {{3, 2}}}, {4, {{1, 1}, {1, 1}}}, {5, {{3, 2}}}},
     {}},
    {"TwoCones",
     buildTwoCones,
     BevelClass::Edges,
     "",
     Sliding::Auto,
     {{0, {{0, 1}, {0, 1}, {0, 1}}},
      {0, {{0, 1}, {0, 1}, {0, 1}}},
      {1, {{3, 2}}},
      {2, {{3, 2}}},
      {3, {{3, 2}}},
      {4, {{3, 2}}},
      {5, {{3, 2}}},
      {6, {{3, 2}}}},
     {}},
    {"OneConeOfTwo",
     buildTwoCones,
     BevelClass::Edges,
     "p0-1 p0-2 p0-3",
     Sliding::Auto,
     {{0, {{0, 1}, {0, 1}, {0, 1}}}, {1, {{3, 2}}}, {2, {{3, 2}}}, {3, {{3, 2}}}},
     {}},
    {"ClosedPointFan", kGrid3, BevelClass::Points, "4", Sliding::Auto, {{4, {{4, 4}}}}, {}},
    {"OpenPointFanWithAReflexCorner",
     buildReflexFan,
     BevelClass::Points,
     "0",
     Sliding::Auto,
     {{0, {{4, 5}}}},
     {2}},
    {"SectorWithoutEdges",
     buildSpike,
     BevelClass::Edges,
     "p0-1",
     Sliding::Auto,
     {{0, {{3, 1}}}, {1, {{3, 1}}}},
     {1}},
};

// Sectors tile their corner's fan, and every map of a fan entry names an
// offset point of the entry's own sector.
void expectConsistentLists(const BevelScratch& s, bool pointBevel) {
    // Offset points are numbered without gaps in corner order and then sector order, so one
    // running counter predicts each start.
    int32_t nextPoint = 0;
    for (size_t k = 0; k < s.corners.size(); ++k) {
        const BevelCorner& corner = s.corners[k];
        EXPECT_EQ(corner.firstOffsetPoint, nextPoint);
        // A point with two fans has two corners, so the entry may lie before k. In TwoCones
        // corners 0 and 1 both belong to point 0 and both look up corner 0.
        const int32_t first = s.pointFirstCorner[static_cast<size_t>(corner.point)];
        EXPECT_LE(first, static_cast<int32_t>(k));
        EXPECT_EQ(s.corners[static_cast<size_t>(first)].point, corner.point);
        int32_t start = corner.fanStart;
        for (int32_t j = corner.firstSector; j < corner.firstSector + corner.sectorCount; ++j) {
            const CornerSector& sector = s.sectors[static_cast<size_t>(j)];
            EXPECT_EQ(sector.corner, static_cast<int32_t>(k));
            EXPECT_EQ(sector.start, start);
            EXPECT_EQ(sector.firstOffsetPoint, nextPoint);
            EXPECT_GE(sector.offsetPointCount, 1);
            nextPoint += sector.offsetPointCount;
            // The end of a sector is inclusive, unlike the count-based ranges of sectors and
            // offset points.
            for (int32_t i = sector.start; i <= sector.end; ++i) {
                const auto h = static_cast<size_t>(s.fanHalfEdges[static_cast<size_t>(i)]);
                EXPECT_EQ(s.halfEdgeSector[h], j);
                for (const int32_t q : {s.halfEdgeInOffsetPoint[h], s.halfEdgeOutOffsetPoint[h]}) {
                    EXPECT_GE(q, sector.firstOffsetPoint);
                    EXPECT_LT(q, sector.firstOffsetPoint + sector.offsetPointCount);
                }
            }
            // Only an edge bevel bounds its sectors by selected edges. The counter has already
            // passed this sector, so nextPoint - 1 is its last offset point, the one tied to the
            // outgoing bevelled edge.
            if (!pointBevel) {
                EXPECT_TRUE(s.edgeSelected[static_cast<size_t>(sector.outHalfEdge)]);
                EXPECT_EQ(s.offsetPointBevelEdge[static_cast<size_t>(nextPoint - 1)], sector.outHalfEdge);
            }
            start = sector.end + 1;
        }
        // Together with the start checks above, this proves that the sectors cover the fan without
        // a gap or an overlap.
        EXPECT_EQ(start, corner.fanStart + corner.fanCount);
        for (int32_t q = corner.firstOffsetPoint; q < corner.firstOffsetPoint + corner.offsetPointCount;
             ++q) {
            EXPECT_EQ(s.offsetPointCorner[static_cast<size_t>(q)], static_cast<int32_t>(k));
        }
        nextPoint = corner.firstOffsetPoint + corner.offsetPointCount;
    }
    EXPECT_EQ(static_cast<size_t>(nextPoint), s.offsetPointCorner.size());
    // Output points are not assigned at this stage, so every entry must still be -1.
    EXPECT_EQ(s.offsetPointOutput, TrackedVector<int32_t>(s.offsetPointCorner.size(), -1));
}

class BevelCornerTable : public testing::TestWithParam<CornerCase> {};

TEST_P(BevelCornerTable, SectorsAndOffsetPointsFollowTheFans) {
    const CornerCase& c = GetParam();
    StringsTable strings;
    // The strings table is declared first so that it is destroyed after the Detail that was given
    // its address.
    Detail d(&strings);
    c.build(d);
    BevelScratch s;
    PatternScratch patterns;
    TrackedString error;
    buildBevelMesh(d, s);
    SelectionParms parms;
    parms.groupClass = c.groupClass;
    parms.group = c.group;
    // Stops here on failure, since corners built from a failed selection would only add misleading
    // errors.
    ASSERT_TRUE(selectBevelElements(d, parms, s, &patterns, &error));
    buildBevelCorners(d, c.groupClass == BevelClass::Points, c.sliding, s);

    std::vector<ExpectedCorner> corners;
    for (const BevelCorner& corner : s.corners) {
        ExpectedCorner e{corner.point, {}};
        for (int32_t k = corner.firstSector; k < corner.firstSector + corner.sectorCount; ++k) {
            const CornerSector& sector = s.sectors[static_cast<size_t>(k)];
            e.sectors.emplace_back(sector.kind, sector.offsetPointCount);
        }
        corners.push_back(std::move(e));
    }
    // The loop below indexes both lists with k, so a difference in length has to end the test.
    ASSERT_EQ(corners.size(), c.corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        EXPECT_EQ(corners[k].point, c.corners[k].point) << "corner " << k;
        EXPECT_EQ(corners[k].sectors, c.corners[k].sectors) << "corner " << k;
    }
    std::vector<int32_t> pinned;
    for (size_t q = 0; q < s.offsetPointPinned.size(); ++q) {
        if (s.offsetPointPinned[q]) {
            pinned.push_back(static_cast<int32_t>(q));
        }
    }
    EXPECT_EQ(pinned, c.pinned);

    expectConsistentLists(s, c.groupClass == BevelClass::Points);
}

// GoogleTest needs unique names without spaces or punctuation here, which limits what a row's name
// may contain.
INSTANTIATE_TEST_SUITE_P(Fixtures, BevelCornerTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

// A grid of 4,900 points is built in several runs of points: the joined lists
// hold one corner per point in point order, renumbered consistently. Inside,
// four bevelled edges make four sectors of one offset point; on the border
// the one inner edge makes one sector over both polygons; the grid's own
// corners, with boundary edges only, get none.
TEST(BevelCorners, ManyPointsJoinTheirRunsInPointOrder) {
    StringsTable strings;
    Detail d(&strings);
    constexpr int32_t kSide = 70;
    test::buildGridMesh(d, kSide, kSide);
    BevelScratch s;
    PatternScratch patterns;
    TrackedString error;
    buildBevelMesh(d, s);
    SelectionParms parms;
    parms.groupClass = BevelClass::Edges;
    ASSERT_TRUE(selectBevelElements(d, parms, s, &patterns, &error));
    buildBevelCorners(d, false, Sliding::Never, s);
    // Counts the corners expected so far. It falls behind p by one for each grid corner skipped:
    // point 1 has corner 0.
    int32_t k = 0;
    for (int32_t p = 0; p < kSide * kSide; ++p) {
        // Number of grid sides the point lies on. Point 69 is in row 0 and column 69 and gives 2,
        // point 70 is in row 1 and column 0 and gives 1, and an inner point gives 0.
        const int32_t border = (p / kSide == 0 || p / kSide == kSide - 1 ? 1 : 0) +
                               (p % kSide == 0 || p % kSide == kSide - 1 ? 1 : 0);
        if (border == 2) {
            EXPECT_EQ(s.pointFirstCorner[static_cast<size_t>(p)], -1) << p;
            continue;
        }
        ASSERT_LT(static_cast<size_t>(k), s.corners.size());
        const BevelCorner& corner = s.corners[static_cast<size_t>(k)];
        EXPECT_EQ(corner.point, p);
        EXPECT_EQ(s.pointFirstCorner[static_cast<size_t>(p)], k);
        EXPECT_EQ(corner.fanCount, border == 0 ? 4 : 2) << p;
        EXPECT_EQ(corner.sectorCount, border == 0 ? 4 : 1) << p;
        EXPECT_EQ(corner.offsetPointCount, border == 0 ? 4 : 1) << p;
        ++k;
    }
    // The four grid corners are skipped, so 4,896 corners remain.
    EXPECT_EQ(s.corners.size(), static_cast<size_t>(k));
    expectConsistentLists(s, false);
}

}  // namespace
}  // namespace zv::geo::bevel
