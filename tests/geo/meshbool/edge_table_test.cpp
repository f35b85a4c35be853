/*
 * Checks EdgeTable on flat triangle lists: closed expects each edge to be matched by one in the
 * opposite direction, pinched expects a point that joins separate fans. The lists come from
 * tetrahedra with a face dropped, added or joined at a point, and from small open fans.
 */
#include "geo/meshbool/edge_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::geo::meshbool {
namespace {

// A closed tetrahedron on points b to b + 3.
std::vector<int> tetrahedron(int b) {
    // Each edge occurs once in either direction: b to b + 1 in the first face, b + 1 to b in the
    // second.
    return {b, b + 1, b + 2, b, b + 3, b + 1, b + 1, b + 3, b + 2, b, b + 2, b + 3};
}

struct EdgeCase {
    const char* name;
    std::vector<int> triangles;
    size_t points;
    bool closed;
    int pinched;  // -1 where an edge is used twice in one direction (not asked)
};

TEST(EdgeTableTest, ClosedAndPinchedTriangleLists) {
    std::vector<int> twoTips = tetrahedron(0);
    for (int p : tetrahedron(3)) {
        twoTips.push_back(p);  // point 3 is a corner of both
    }
    std::vector<int> open = tetrahedron(0);
    // Nine indices keep three of the four faces, so the edges of the last one lose their partners.
    open.resize(9);
    std::vector<int> twice = tetrahedron(0);
    // Each edge of this extra face, 0 to 1, 1 to 3 and 3 to 0, already occurs in that direction.
    twice.insert(twice.end(), {0, 1, 3});
    const EdgeCase cases[] = {
        {"tetrahedron", tetrahedron(0), 4, true, 0},
        {"unused points", tetrahedron(2), 9, true, 0},
        {"one face missing", open, 4, false, 0},
        {"edge twice in one direction", twice, 4, false, -1},
        {"two tetrahedra sharing a point", twoTips, 7, true, 1},
        {"two triangles sharing a point", {0, 1, 2, 0, 3, 4}, 5, false, 1},
        {"a fan around a point", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 5, false, 0},
    };
    for (const EdgeCase& c : cases) {
        const TrackedVector<int> triangles(c.triangles.begin(), c.triangles.end());
        const EdgeTable edges(triangles, c.points);
        EXPECT_EQ(edges.closed(), c.closed) << c.name;
        if (c.pinched >= 0) {
            EXPECT_EQ(edges.pinched(), c.pinched == 1) << c.name;
        }
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
