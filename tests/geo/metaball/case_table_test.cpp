/*
 * Checks the table that turns the inside/outside state of a cube's eight corners into surface
 * polygons, by working out the same information a second time from the cube's geometry. polygonsOf
 * decodes a table row into polygons of edge indices, while faceSegments derives from the six faces
 * which pairs of crossed edges must be joined. The chain test compares the two for all 256 codes
 * but ignores direction and starting edge, so later tests look at the winding and at the exact
 * bytes of chosen rows. The face helpers rely on kCubeEdges, which the first test checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/math/vec3.h"
#include "geo/metaball/case_table.h"

namespace zv::metaball {
namespace {

using math::Vec3d;
using Polygon = std::vector<int>;

// Bit c of a code is set when corner c is inside, so code 6 (binary 110) has corners 1 and 2
// inside.
bool inside(int code, int corner) {
    return (code >> corner) & 1;
}

// Bits 0, 1 and 2 of a corner number are its x, y and z, so corner 5 lies at (1, 0, 1).
Vec3d cornerPosition(int corner) {
    return {static_cast<double>(corner & 1), static_cast<double>((corner >> 1) & 1),
            static_cast<double>((corner >> 2) & 1)};
}

std::pair<int, int> edgeCorners(int e) {
    const CubeEdge& edge = kCubeEdges[e];
    // The start corner is packed as in cornerPosition and the end corner adds the axis bit: dx =
    // 1, dy = dz = 0 along axis 2 joins corners 1 and 5.
    const int start = edge.dx + 2 * edge.dy + 4 * edge.dz;
    return {start, start + (1 << edge.axis)};
}

int edgeBetween(int a, int b) {
    for (int e = 0; e < 12; ++e) {
        const auto [s, t] = edgeCorners(e);
        if ((s == a && t == b) || (s == b && t == a)) {
            return e;
        }
    }
    // The failure is not fatal, so the caller goes on with -1, which matches no real edge.
    ADD_FAILURE() << "no edge " << a << "-" << b;
    return -1;
}

bool crossing(int code, int e) {
    const auto [s, t] = edgeCorners(e);
    return inside(code, s) != inside(code, t);
}

// A row holds the polygon count, then for each polygon its size and its edge indices: {1, 3, 0, 8,
// 4, 0, ...} is the single triangle 0, 8, 4.
std::vector<Polygon> polygonsOf(int code) {
    const CasePolygons& row = kCasePolygons[code];
    std::vector<Polygon> polygons;
    int at = 1;
    for (int p = 0; p < row[0]; ++p) {
        const int n = row[at++];
        polygons.emplace_back(row.begin() + at, row.begin() + at + n);
        at += n;
    }
    // The unused tail must be zero. Row 105 has no tail, since four triangles take 1 + 4 * 4 = 17
    // bytes.
    for (; at < 17; ++at) {
        EXPECT_EQ(row[at], 0) << "code " << code << " byte " << at;
    }
    return polygons;
}

// The six faces as corner cycles.
std::vector<std::array<int, 4>> faces() {
    std::vector<std::array<int, 4>> result;
    for (int axis = 0; axis < 3; ++axis) {
        // Stepping by a, b, then back by a keeps cycle neighbours on a common cube edge: axis 0,
        // side 0 gives corners 0, 2, 6, 4.
        const int a = 1 << ((axis + 1) % 3);
        const int b = 1 << ((axis + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            const int base = side << axis;
            result.push_back({base, base + a, base + a + b, base + b});
        }
    }
    return result;
}

// The segments of the face rule as unordered edge pairs.
std::multiset<std::pair<int, int>> faceSegments(int code) {
    std::multiset<std::pair<int, int>> segments;
    const auto add = [&](int e, int f) {
        segments.insert({std::min(e, f), std::max(e, f)});
    };
    for (const auto& face : faces()) {
        std::vector<int> crossings;
        for (int i = 0; i < 4; ++i) {
            if (inside(code, face[i]) != inside(code, face[(i + 1) % 4])) {
                crossings.push_back(edgeBetween(face[i], face[(i + 1) % 4]));
            }
        }
        // A closed walk changes side an even number of times, so a face has 0, 2 or 4 crossings.
        if (crossings.size() == 2) {
            add(crossings[0], crossings[1]);
        } else if (crossings.size() == 4) {
            // With four crossings the pairing is ambiguous, and the rule cuts off each outside
            // corner, leaving the inside corners connected. For code 6 on the z = 0 face, corners
            // 0 and 3 are cut off by segments 0-4 and 1-5, which makes one hexagon instead of two
            // triangles.
            for (int i = 0; i < 4; ++i) {
                if (!inside(code, face[i])) {
                    add(edgeBetween(face[(i + 3) % 4], face[i]), edgeBetween(face[i], face[(i + 1) % 4]));
                }
            }
        }
    }
    return segments;
}

TEST(MetaballCaseTable, CubeEdgesJoinNeighbouringCorners) {
    std::set<std::pair<int, int>> seen;
    for (int e = 0; e < 12; ++e) {
        const auto [s, t] = edgeCorners(e);
        EXPECT_LT(t, 8);
        // The axis bit must be clear at the start, or adding it would carry: corner 1 plus axis 0
        // gives 2, which is below 8 but no neighbour of 1.
        EXPECT_EQ(s & (1 << kCubeEdges[e].axis), 0) << "edge " << e;
        seen.insert({s, t});
        EXPECT_EQ(kCubeEdges[e].axis, e / 4) << "edge " << e;
    }
    EXPECT_EQ(seen.size(), 12u);
}

TEST(MetaballCaseTable, PolygonsChainTheFaceSegments) {
    std::map<int, int> codesByPolygonCount;
    std::set<size_t> sizes;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        const std::vector<Polygon> polygons = polygonsOf(code);
        ++codesByPolygonCount[static_cast<int>(polygons.size())];
        // Multisets keep duplicates, so a segment or edge emitted twice shows up as a mismatch.
        std::multiset<std::pair<int, int>> chained;
        std::multiset<int> used;
        for (const Polygon& polygon : polygons) {
            sizes.insert(polygon.size());
            for (size_t i = 0; i < polygon.size(); ++i) {
                const int e = polygon[i];
                const int f = polygon[(i + 1) % polygon.size()];
                chained.insert({std::min(e, f), std::max(e, f)});
                used.insert(e);
            }
        }
        EXPECT_EQ(chained, faceSegments(code));
        // Each crossed edge carries one surface vertex and belongs to exactly one polygon; an
        // uncrossed edge appears in none.
        for (int e = 0; e < 12; ++e) {
            EXPECT_EQ(used.count(e), crossing(code, e) ? 1u : 0u) << "edge " << e;
        }
    }
    // The counts add up to 256, and the two codes without polygons are 0 and 255.
    EXPECT_EQ(codesByPolygonCount, (std::map<int, int>{{0, 2}, {1, 162}, {2, 82}, {3, 8}, {4, 2}}));
    EXPECT_EQ(sizes, (std::set<size_t>{3, 4, 5, 6, 7}));
}

Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// For code 1 the triangle 0, 8, 4 gives normal (-0.25, -0.25, -0.25) and towardsInside (-0.5,
// -0.5, -0.5), so d is 0.375. Reversing the polygon would flip the sign.
TEST(MetaballCaseTable, NormalsPointTowardsTheInsideCorners) {
    for (int code = 1; code < 255; ++code) {
        for (const Polygon& polygon : polygonsOf(code)) {
            Vec3d normal{0, 0, 0};
            Vec3d towardsInside{0, 0, 0};
            for (size_t i = 0; i < polygon.size(); ++i) {
                const auto [s, t] = edgeCorners(polygon[i]);
                const auto [u, v] = edgeCorners(polygon[(i + 1) % polygon.size()]);
                const Vec3d mid = (cornerPosition(s) + cornerPosition(t)) * 0.5;
                const Vec3d next = (cornerPosition(u) + cornerPosition(v)) * 0.5;
                // Summed around a closed polygon, these products give twice its area vector
                // wherever the origin lies, and this also works for polygons that are not flat.
                normal += cross(mid, next);
                towardsInside += cornerPosition(inside(code, s) ? s : t) - mid;
            }
            const double d =
                normal.x * towardsInside.x + normal.y * towardsInside.y + normal.z * towardsInside.z;
            EXPECT_GT(d, 0) << "code " << code << " polygon starting at " << polygon[0];
        }
    }
}

// Fixes what the chain test leaves open: polygon order, starting edge and direction. Codes 1 and
// 254 cut the same corner from opposite sides, so their triangles run 0, 8, 4 and 0, 4, 8.
TEST(MetaballCaseTable, PrintedEntriesAreStoredExactly) {
    struct Entry {
        int code;
        std::vector<int> bytes;
    };
    const Entry entries[] = {
        {1, {1, 3, 0, 8, 4}},
        {3, {1, 4, 4, 5, 9, 8}},
        {6, {1, 6, 0, 4, 10, 1, 5, 9}},
        {7, {1, 5, 5, 9, 8, 10, 1}},
        {22, {2, 3, 0, 4, 8, 6, 5, 9, 2, 6, 10, 1}},
        {24, {2, 3, 1, 11, 5, 3, 2, 6, 8}},
        {25, {1, 7, 0, 2, 6, 4, 1, 11, 5}},
        {60, {2, 4, 9, 5, 4, 8, 4, 10, 11, 7, 6}},
        {105, {4, 3, 0, 9, 5, 3, 4, 1, 10, 3, 8, 6, 2, 3, 11, 7, 3}},
        {254, {1, 3, 0, 4, 8}},
    };
    for (const Entry& entry : entries) {
        std::vector<int> expected = entry.bytes;
        expected.resize(17, 0);
        const CasePolygons& row = kCasePolygons[entry.code];
        EXPECT_EQ(std::vector<int>(row.begin(), row.end()), expected) << "code " << entry.code;
    }
    EXPECT_EQ(kCasePolygons[0][0], 0);
    EXPECT_EQ(kCasePolygons[255][0], 0);
}

}  // namespace
}  // namespace zv::metaball
