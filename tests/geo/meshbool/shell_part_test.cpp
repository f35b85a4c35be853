/*
 * Runs shellPart on tiny hand-made cut meshes and checks triangles, halfedge pairs, shared
 * vertices, tolerance and status of the result. SetUp provides four points and their border marks,
 * and faces has to fill operand A's side before shellPart is called. Operand B stays empty
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geo/meshbool/corefined.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {
namespace {

// Operand A's cut mesh of the given faces over four points in z = 0; B is empty.
class ShellPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        cut.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        cut.border[0].assign(4, 0);
        cut.border[1].assign(4, 0);
        b.surface = false;
    }

    // Sizes every per-face array to the same n, with one side entry per halfedge: six corners give
    // n = 2, numbers 0 and 1, and six sides. A second call replaces the faces of the first.
    void faces(std::initializer_list<int> corners) {
        CorefinedOperand& op = cut.operand[0];
        op.faces.assign(corners.begin(), corners.end());
        const size_t n = op.faces.size() / 3;
        op.numbers.clear();
        for (size_t f = 0; f < n; ++f) {
            op.numbers.push_back(static_cast<int>(f));
        }
        // With zero the faces count as outside B: the union keeps them and the intersection drops
        // them.
        op.inside.assign(n, 0);
        op.sides.assign(3 * n, 0);
        a.triPrims.assign(n, 0);
    }

    Mesh a;
    Mesh b;
    Corefined cut;
    ResultMesh out;
};

TEST_F(ShellPartTest, SolidFacesPairAcrossSharedEdges) {
    faces({0, 1, 2, 2, 1, 3});
    shellPart(a, b, cut, Part::Union, 0, out);
    EXPECT_EQ(out.status, 0);
    ASSERT_EQ(out.triangleCount(), 2);
    EXPECT_EQ(out.vertexCount(), 4);
    // Halfedge 1 (1 -> 2) and 3 (2 -> 1) pair; the rest are open.
    const TrackedVector<int> paired{-1, 3, -1, 1, -1, -1};
    // A halfedge's number is 3 * face + side and -1 means no partner. Pairs point at each other:
    // entry 1 holds 3 and entry 3 holds 1.
    EXPECT_EQ(out.pairedHalfedge, paired);
    // The machine epsilon of float, 2 to the power of -23.
    EXPECT_DOUBLE_EQ(out.epsilon, 1.1920928955078125e-7);
    // Nothing of A lies inside an empty B.
    ResultMesh inner;
    shellPart(a, b, cut, Part::Intersect, 0, inner);
    EXPECT_EQ(inner.triangleCount(), 0);
}

TEST_F(ShellPartTest, NonFinitePositionSetsStatusOne) {
    faces({0, 1, 2});
    // The x coordinate of point 1, a corner of the only face.
    cut.positions[3] = INFINITY;
    shellPart(a, b, cut, Part::Union, 0, out);
    EXPECT_EQ(out.status, 1);
}

TEST_F(ShellPartTest, SurfaceWallsKeepTheirOwnPointsUnlessTheirBoundaryIsMet) {
    a.surface = true;
    faces({0, 1, 2});
    // With 1 the two walls keep separate points; with 2 they share them.
    for (const uint8_t border : {1, 2}) {
        cut.border[0].assign(4, border);
        ResultMesh r;
        shellPart(a, b, cut, Part::Union, 0, r);
        ASSERT_EQ(r.triangleCount(), 2);
        // The front wall, then the back copy reversed with its number past A's triangles.
        EXPECT_EQ(r.triNumbers, (TrackedVector<int>{0, 1}));
        const std::set<int> front(r.startVertex.begin(), r.startVertex.begin() + 3);
        const std::set<int> back(r.startVertex.begin() + 3, r.startVertex.end());
        // The back triangle takes the front's corners in the order 0, 2, 1, and unshared copies
        // lie three vertices further on.
        EXPECT_EQ(r.startVertex[3], r.startVertex[0] + (border == 2 ? 0 : 3));
        EXPECT_EQ(r.startVertex[4], r.startVertex[2] + (border == 2 ? 0 : 3));
        if (border == 2) {
            EXPECT_EQ(front, back);
            // The back's halfedges run 0 to 2, 2 to 1 and 1 to 0, so front halfedge 0 (0 to 1)
            // meets number 5.
            EXPECT_EQ(r.pairedHalfedge, (TrackedVector<int>{5, 4, 3, 2, 1, 0}));
        } else {
            EXPECT_EQ(r.vertexCount(), 6);
            EXPECT_EQ(r.pairedHalfedge, TrackedVector<int>(6, -1));
        }
        EXPECT_EQ(r.fixed, TrackedVector<uint8_t>(static_cast<size_t>(r.vertexCount()), 1));
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
