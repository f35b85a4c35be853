#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geo/remesh/remesh_meshes.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

using test::mesh;

class RemesherEdgeTest : public test::WorkingMeshTest {
protected:
    // The corner running from p to q.
    int corner(int p, int q) const {
        for (int c = 0; c < r.cornerTotal(); ++c) {
            if (r.point(c) == p && r.point(next(c)) == q) {
                return c;
            }
        }
        return -1;
    }

    // What a refused collapse must leave alone.
    struct State {
        TrackedVector<int32_t> cornerPoints;
        TrackedVector<int32_t> twins;
        TrackedVector<uint8_t> pointFlags;
        TrackedVector<int32_t> valence;
        TrackedVector<math::Vec3d> positions;
        bool operator==(const State&) const = default;
    };
    State state() const { return {r.cornerPoints, r.twins, r.pointFlags, r.valence, r.positions}; }

    void expectRefused(int c) {
        const State before = state();
        EXPECT_FALSE(r.tryCollapse(c));
        EXPECT_TRUE(state() == before);
    }
};

// grid(4) point of column i, row j.
int at(int i, int j) {
    return j * 5 + i;
}

TEST_F(RemesherEdgeTest, HardEdgeOfThreeTargetsEndsInFourPieces) {
    Options options;
    options.targetSize = 1;
    // A lone triangle: every edge open. Edge 0 -> 1 is 3 long; the others stay short enough.
    load(mesh({{0, 0, 0}, {3, 0, 0}, {1.5, 0.5, 0}}, {0, 1, 2}), options);
    r.preSplitHard();
    std::vector<std::pair<float, int>> along;
    for (int p = 3; p < r.pointTotal(); ++p) {
        if (r.segmentStart[static_cast<size_t>(p)] == 0 && r.segmentEnd[static_cast<size_t>(p)] == 1) {
            along.push_back({r.segmentT[static_cast<size_t>(p)], p});
        }
    }
    std::sort(along.begin(), along.end());
    ASSERT_EQ(along.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const int p = along[i].second;
        EXPECT_FLOAT_EQ(along[i].first, 0.25f * static_cast<float>(i + 1));
        EXPECT_DOUBLE_EQ(r.position(p).x, 0.75 * static_cast<double>(i + 1));
        EXPECT_EQ(r.flags(p), PointLocked | PointMoved | PointBoundary);
    }
    // The line is now four hard pieces of 0.75 without twins.
    int pieces = 0;
    for (int c = 0; c < r.cornerTotal(); ++c) {
        const math::Vec3d a = r.position(r.point(c));
        const math::Vec3d b = r.position(r.point(next(c)));
        if (a.y == 0 && b.y == 0) {
            ++pieces;
            EXPECT_DOUBLE_EQ(b.x - a.x, 0.75);
            EXPECT_TRUE(r.edge(c) & EdgeHard);
            EXPECT_EQ(r.twin(c), -1);
        }
    }
    EXPECT_EQ(pieces, 4);
}

TEST_F(RemesherEdgeTest, CollapseRefusals) {
    Options options;
    options.targetSize = 10;
    const double s = 1.0;
    // Tetrahedron: every point has three neighbours.
    load(mesh({{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, s}}, {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}), options);
    {
        SCOPED_TRACE("valence");
        expectRefused(corner(0, 1));
    }
    // Octahedron: four neighbours each, the same collapse passes.
    load(mesh({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
              {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4}),
         options);
    EXPECT_TRUE(r.tryCollapse(corner(0, 1)));
    EXPECT_TRUE(r.flags(0) & PointRemoved);
    EXPECT_EQ(r.valence[1], 4);
    EXPECT_EQ(r.valence[2], 3);

    // P = 0 and Q = 1 share point 2 besides the opposite points 3 and 6: the
    // triangle (0, 1, 2) is filled by 3, 4, 5 on one side and 6, 7, 8 on the other.
    const std::vector<math::Vec3d> points = {{0, 0, 0},   {4, 0, 0},  {2, 4, 0},    {2, 1, 1},   {2.6, 2, 1},
                                             {1.4, 2, 1}, {2, 1, -1}, {2.6, 2, -1}, {1.4, 2, -1}};
    load(mesh(points, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4, 3, 4, 5, 0, 3, 5, 0, 5, 2,
                       1, 0, 6, 6, 7, 1, 7, 2, 1, 7, 8, 2, 8, 7, 6, 8, 6, 0, 2, 8, 0}),
         options);
    ASSERT_EQ(r.valence[3], 4);
    ASSERT_EQ(r.valence[6], 4);
    {
        SCOPED_TRACE("link");
        expectRefused(corner(0, 1));
    }
}

TEST_F(RemesherEdgeTest, CollapseRefusedWhenATriangleWouldTurn) {
    Options options;
    options.targetSize = 2;
    const int rm = at(2, 2);
    const int keep = at(3, 2);
    // Unchanged, the removed point collapses onto its locked neighbour.
    load(test::grid(4), options);
    r.pointFlags[static_cast<size_t>(keep)] |= PointLocked;
    ASSERT_TRUE(r.tryCollapse(corner(rm, keep)));
    EXPECT_EQ(r.position(keep), (math::Vec3d{3, 2, 0}));

    // Point (1, 1) moved so that its triangle with the removed point would fold at (3, 2).
    load(test::grid(4), options);
    r.pointFlags[static_cast<size_t>(keep)] |= PointLocked;
    r.positions[static_cast<size_t>(at(1, 1))] = {1.8, 0.5, 0};
    expectRefused(corner(rm, keep));
}

TEST_F(RemesherEdgeTest, CreasePointsSlideAlongTheirLine) {
    Options options;
    options.targetSize = 2;
    auto crease = [&](int p, int q) {
        const int c = corner(p, q);
        r.edgeFlags[static_cast<size_t>(c)] |= EdgeCrease;
        r.edgeFlags[static_cast<size_t>(r.twin(c))] |= EdgeCrease;
    };
    // Between two crease lines (rows 2 and 3) nothing may move.
    load(test::grid(4), options);
    for (int i = 0; i < 4; ++i) {
        crease(at(i, 2), at(i + 1, 2));
        crease(at(i, 3), at(i + 1, 3));
    }
    expectRefused(corner(at(2, 2), at(2, 3)));

    // One line along row 2: a point off it collapses onto it, a point on it
    // slides along it; the crease point keeps its place either way.
    for (int off : {1, 0}) {
        load(test::grid(4), options);
        for (int i = 0; i < 4; ++i) {
            crease(at(i, 2), at(i + 1, 2));
        }
        const int removed = off ? at(2, 1) : at(1, 2);
        ASSERT_TRUE(r.tryCollapse(corner(off ? at(2, 2) : removed, off ? removed : at(2, 2))));
        EXPECT_TRUE(r.flags(removed) & PointRemoved);
        EXPECT_EQ(r.position(at(2, 2)), (math::Vec3d{2, 2, 0}));
        EXPECT_FALSE(r.flags(at(2, 2)) & PointMoved);
    }

    // A third crease at (2, 2) makes it a corner: from either end it survives.
    for (bool fromCorner : {true, false}) {
        load(test::grid(4), options);
        for (int i = 0; i < 4; ++i) {
            crease(at(i, 2), at(i + 1, 2));
        }
        crease(at(2, 2), at(2, 3));
        const int c = fromCorner ? corner(at(2, 2), at(1, 2)) : corner(at(1, 2), at(2, 2));
        ASSERT_TRUE(r.tryCollapse(c));
        EXPECT_TRUE(r.flags(at(1, 2)) & PointRemoved);
        EXPECT_FALSE(r.flags(at(2, 2)) & PointRemoved);
        EXPECT_EQ(r.position(at(2, 2)), (math::Vec3d{2, 2, 0}));
    }
}

TEST_F(RemesherEdgeTest, RegularGridHasNothingToFlip) {
    load(test::grid(6));
    const TrackedVector<int32_t> before = r.cornerPoints;
    r.flipEdges();
    EXPECT_EQ(r.cornerPoints, before);
}

TEST_F(RemesherEdgeTest, OpenEdgesAreOnlySubdivided) {
    Options options;
    options.targetSize = 0.3;
    const Input in = test::grid(2);
    Remesher remesher;
    remesher.run(in, options);
    int onBorder = 0;
    for (const Remesher::Point& p : remesher.points) {
        const bool border = p.position.x == 0 || p.position.x == 2 || p.position.y == 0 || p.position.y == 2;
        if (p.segmentStart >= 0) {
            EXPECT_TRUE(border);
            ++onBorder;
        }
        EXPECT_GE(p.position.x, 0);
        EXPECT_LE(p.position.x, 2);
        EXPECT_GE(p.position.y, 0);
        EXPECT_LE(p.position.y, 2);
        EXPECT_EQ(p.position.z, 0);
        // The input's border points stay where they were.
        if (p.workIndex < 9 && p.workIndex != 4) {
            EXPECT_EQ(p.position, in.points[static_cast<size_t>(p.workIndex)]);
        }
    }
    // Eight border edges of length 1 end in pieces of 0.25: three new points on each.
    EXPECT_EQ(onBorder, 24);
    // Nothing folds.
    for (size_t c = 0; c < remesher.triangles.size(); c += 3) {
        const math::Vec3d& a = remesher.points[static_cast<size_t>(remesher.triangles[c])].position;
        const math::Vec3d& b = remesher.points[static_cast<size_t>(remesher.triangles[c + 1])].position;
        const math::Vec3d& d = remesher.points[static_cast<size_t>(remesher.triangles[c + 2])].position;
        EXPECT_GT(math::cross(b - a, d - a).z, 0);
    }
}

}  // namespace
}  // namespace zv::geo::remesh
