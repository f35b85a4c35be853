/*
 * Checks how a remesher takes in its input and which results run() gives for unusual ones. The
 * RemesherRunTest cases go through the public run() and read points, triangles and hard edges,
 * while the RemesherLoadTest cases stop after load() and look at the working mesh r. In both,
 * triangle t owns corners 3t to 3t + 2, and corner c also names the edge from its point to the
 * next corner's point. An edge shared by two triangles is thus two corners that are each other's
 * twin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/remesh/remesh_meshes.h"
#include "geo/remesh/remesher.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

using test::mesh;

using RemesherLoadTest = test::WorkingMeshTest;

TEST(RemesherRunTest, NoIterationsDropDegeneratesAndSplitSharedPoints) {
    // Two triangles touching at point 0 only, a repeated index and a zero-area triangle.
    const Input in =
        mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {0, 1, 2, 1, 1, 2, 0, 3, 4, 1, 3, 0});
    Options options;
    // With no iterations the output shows what loading alone makes of the input.
    options.iterations = 0;
    Remesher remesher;
    remesher.run(in, options);
    // Triangles (1, 1, 2) and (1, 3, 0) drop out, the latter because its points lie on one line.
    // The two that are left meet only at point 0, so one of them gets a copy of it: five points
    // plus one.
    ASSERT_EQ(remesher.points.size(), 6u);
    for (int32_t p = 0; p < 5; ++p) {
        EXPECT_EQ(remesher.points[static_cast<size_t>(p)].sourcePoint, p);
        EXPECT_EQ(remesher.points[static_cast<size_t>(p)].position, in.points[static_cast<size_t>(p)]);
    }
    const Remesher::Point& copy = remesher.points[5];
    EXPECT_EQ(copy.sourcePoint, 0);
    EXPECT_EQ(copy.workIndex, 5);
    EXPECT_EQ(copy.position, in.points[0]);
    for (const Remesher::Point& p : remesher.points) {
        EXPECT_EQ(p.moved, 0);
        // No target size is set, so this is what the default options give.
        EXPECT_FLOAT_EQ(p.size, 0.2f);
    }
    // The first fan keeps point 0 and the second refers to copy 5. The copy's triangle is an index
    // into the input, where (0, 3, 4) is number 2 even though number 1 was dropped.
    EXPECT_EQ(std::vector<int32_t>(remesher.triangles.begin(), remesher.triangles.end()),
              (std::vector<int32_t>{0, 1, 2, 5, 3, 4}));
    // Every edge is open, so hard.
    EXPECT_EQ(std::vector<uint8_t>(remesher.hardEdges.begin(), remesher.hardEdges.end()),
              std::vector<uint8_t>(6, 1));
    // The copy is located on its own fan's triangle.
    EXPECT_EQ(copy.triangle, 2);
}

TEST(RemesherRunTest, EmptyInputGivesEmptyOutput) {
    const Input in;
    Remesher remesher;
    remesher.run(in, {});
    EXPECT_TRUE(remesher.points.empty());
    EXPECT_TRUE(remesher.triangles.empty());
    double u = 0;
    double v = 0;
    EXPECT_EQ(remesher.nearest({0, 0, 0}, nullptr, 0, u, v), -1);
}

TEST(RemesherRunTest, DegenerateTrianglesAreNeverNearest) {
    // Triangle 0 repeats a point and triangle 1 has no area, both at the query; 2 is far off.
    const Input in =
        mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {0, 0, 1, 0, 1, 2, 3, 4, 5});
    Remesher remesher;
    remesher.run(in, {});
    double u = 0;
    double v = 0;
    // The hint may be absent (-1), name a degenerate triangle (0, 1), be right (2) or lie past the
    // three triangles (7); the answer must not depend on it.
    for (int hint : {-1, 0, 1, 2, 7}) {
        EXPECT_EQ(remesher.nearest({0.5, 0, 0}, nullptr, hint, u, v), 2) << hint;
    }
    // After the release a query lying right on triangle 2, with the right hint, finds nothing,
    // while the output arrays stay readable.
    remesher.releaseWork();
    EXPECT_EQ(remesher.nearest({0.5, 0, 5}, nullptr, 2, u, v), -1);
    EXPECT_FALSE(remesher.triangles.empty());
}

TEST(RemesherRunTest, InputPointsOnlyFlipsAndKeepsPoints) {
    // A regular grid with one cell cut along the other diagonal; the flip pass restores it.
    Input in = test::grid(4);
    const Input regular = in;
    // Cell (1, 1), the fifth: its two triangles start at corner 30, over points 6, 7, 12, 11.
    const size_t t = 2 * 5 * 3;
    // The grid cuts this cell from 6 to 12; here the cut runs from 7 to 11. That leaves 6 and 12
    // with five neighbours and 7 and 11 with seven, where the regular grid has six at each.
    const std::vector<int32_t> other = {6, 7, 11, 7, 12, 11};
    std::copy(other.begin(), other.end(), in.triangles.begin() + static_cast<std::ptrdiff_t>(t));
    Options options;
    options.inputPointsOnly = true;
    Remesher remesher;
    remesher.run(in, options);
    ASSERT_EQ(remesher.points.size(), in.points.size());
    for (size_t p = 0; p < in.points.size(); ++p) {
        EXPECT_EQ(remesher.points[p].position, in.points[p]);
        EXPECT_EQ(remesher.points[p].moved, 0);
    }
    ASSERT_EQ(remesher.triangles.size(), in.triangles.size());
    // These are the regular cell's two triangles again, but in the other order and with (6, 12,
    // 11) starting at 11, so they can't be compared with the regular array directly.
    EXPECT_EQ(std::vector<int32_t>(remesher.triangles.begin() + static_cast<std::ptrdiff_t>(t),
                                   remesher.triangles.begin() + static_cast<std::ptrdiff_t>(t + 6)),
              (std::vector<int32_t>{11, 6, 12, 6, 7, 12}));
    // Triangles after the flipped cell must keep both their order and their starting corners.
    const std::vector<int32_t> rest(remesher.triangles.begin() + static_cast<std::ptrdiff_t>(t + 6),
                                    remesher.triangles.end());
    EXPECT_EQ(rest, std::vector<int32_t>(regular.triangles.begin() + static_cast<std::ptrdiff_t>(t + 6),
                                         regular.triangles.end()));
}

TEST_F(RemesherLoadTest, OpenAndSameDirectionEdgesAreHard) {
    // Edge 0-1 runs the same way in both triangles.
    load(mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {0, 1, 2, 0, 1, 3}));
    // Twins must run in opposite directions. With 0 -> 1 in both triangles neither copy finds a
    // partner, so all six edges count as open.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(r.twin(c), -1);
        EXPECT_TRUE(r.edge(c) & EdgeHard);
    }
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(r.flags(p), PointLocked | PointBoundary);
    }

    // A closed pair of opposite edges only: twins, no flags.
    load(test::grid(2));
    const int c = 0;  // (0, 0) -> (1, 0): open
    EXPECT_TRUE(r.edge(c) & EdgeHard);
    const int d = 1;  // 1 -> 4, shared with the next cell
    EXPECT_GE(r.twin(d), 0);
    EXPECT_EQ(r.edge(d), 0);
    EXPECT_EQ(r.twin(r.twin(d)), d);
    EXPECT_EQ(r.flags(4), 0);
    // Point 4 is the centre of the 3 x 3 points: four neighbours along the rows and columns, plus
    // 0 and 8 over the diagonals.
    EXPECT_EQ(r.valence[4], 6);
}

TEST_F(RemesherLoadTest, SeamsAndHardInputMarkEdgesAndLockPoints) {
    Input in = test::grid(3);
    // Two values per corner, the same at every corner of a point, but point 5 in triangle 0 differs.
    in.seamComponents = 2;
    for (int32_t p : in.triangles) {
        in.seamValues.insert(in.seamValues.end(), {static_cast<float>(p), 0.5f});
    }
    // Corner 2, second component: 2 * 2 + 1 = 5. Corner 2 is point 5 in triangle 0, and the other
    // triangles at that point keep 0.5.
    in.seamValues[2 * 2 + 1] = 0.75f;
    in.hardPoints.assign(in.points.size(), 0);
    in.hardPoints[10] = 1;
    load(in);
    // Triangle 0 is (0, 1, 5): its edges 1 -> 5 and 5 -> 0 touch the changed corner.
    EXPECT_TRUE(r.edge(1) & EdgeHard);
    EXPECT_TRUE(r.edge(2) & EdgeHard);
    // The flag has to be on both corners of an edge, whichever triangle brought the differing
    // value.
    EXPECT_TRUE(r.edge(r.twin(1)) & EdgeHard);
    EXPECT_TRUE(r.edge(r.twin(2)) & EdgeHard);
    EXPECT_TRUE(r.flags(5) & PointLocked);
    // Inner points: 10 by its entry, 6 free.
    EXPECT_EQ(r.flags(10), PointLocked);
    EXPECT_EQ(r.flags(6), 0);
    // 5 -> 4 lies between equal values.
    EXPECT_GE(r.twin(4), 0);
    // Point 5 is locked, yet this edge stays unmarked: a seam needs differing values across the
    // edge itself, not just a locked end.
    EXPECT_EQ(r.edge(4), 0);
}

TEST_F(RemesherLoadTest, CreasesOnlyWithoutSmoothing) {
    struct Case {
        double degrees;
        double smoothing;
        bool crease;
    };
    // The angle limit lies above 10 and at most at 15 degrees, and a negative smoothing counts as
    // none.
    for (const Case& k : {Case{90, 0, true}, Case{90, 0.1, false}, Case{10, 0, false}, Case{15, -1, true}}) {
        SCOPED_TRACE(k.degrees);
        // Two triangles over edge 0-1, the second folded up by the angle.
        const double a = k.degrees * 3.14159265358979323846 / 180;
        Options options;
        options.smoothing = k.smoothing;
        // The first triangle lies flat on the side of negative y. At angle 0 the second would
        // continue its plane, so the angle is also the one between their normals.
        load(mesh({{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}, {0.5, std::cos(a), std::sin(a)}}, {0, 2, 1, 0, 1, 3}),
             options);
        // Triangle 0 is (0, 2, 1), so its corner 2 runs 1 -> 0 and meets corner 3, which runs 0 ->
        // 1.
        const int c = 2;  // 1 -> 0
        ASSERT_EQ(r.twin(c), 3);
        EXPECT_EQ((r.edge(c) & EdgeCrease) != 0, k.crease);
        EXPECT_EQ((r.edge(3) & EdgeCrease) != 0, k.crease);
        EXPECT_FALSE(r.edge(c) & EdgeHard);
    }
}

TEST(RemesherRunTest, WrongLengthArraysAreIgnored) {
    const Input plain = test::grid(3);
    Options options;
    options.targetSize = 0.6;
    Remesher expected;
    expected.run(plain, options);

    // Each change below spoils one optional array, with contents that would show in the result if
    // they were read. The grid has 16 points and 54 corners, so this one is 53 long.
    const auto set = [](Input& in) {
        in.hardEdges.assign(in.triangles.size() - 1, 1);
    };
    const auto points = [](Input& in) {
        in.hardPoints.assign(in.points.size() + 1, 1);
    };
    const auto reference = [](Input& in) {
        in.referencePoints.assign(in.points.size() - 1, {});
    };
    const auto sizes = [](Input& in) {
        in.sizes.assign(in.points.size() + 2, 0.01f);
    };
    // Two components need 108 values and there are 54. All differ, so reading them would turn
    // shared edges into seams.
    const auto seams = [](Input& in) {
        in.seamComponents = 2;
        in.seamValues.resize(in.triangles.size());
        for (size_t i = 0; i < in.seamValues.size(); ++i) {
            in.seamValues[i] = static_cast<float>(i);
        }
    };
    // The length would suit one component; only the count of 0 rules the values out.
    const auto noComponents = [](Input& in) {
        in.seamComponents = 0;
        in.seamValues.assign(in.triangles.size(), 1.0f);
        in.seamValues[0] = 2.0f;
    };
    // The unary plus turns each captureless lambda into a function pointer, giving the list a
    // single element type.
    for (void (*change)(Input&) : {+set, +points, +reference, +sizes, +seams, +noComponents}) {
        Input in = plain;
        change(in);
        Remesher remesher;
        remesher.run(in, options);
        // This has to be an ASSERT, since the loop indexes both point arrays by the same p.
        ASSERT_EQ(remesher.points.size(), expected.points.size());
        for (size_t p = 0; p < remesher.points.size(); ++p) {
            EXPECT_EQ(remesher.points[p].position, expected.points[p].position);
        }
        EXPECT_EQ(remesher.triangles, expected.triangles);
        EXPECT_EQ(remesher.hardEdges, expected.hardEdges);
    }
}

}  // namespace
}  // namespace zv::geo::remesh
