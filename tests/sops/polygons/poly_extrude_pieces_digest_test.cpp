// Every output bit of PolyExtrude extruding connected pieces, pinned by
// digest: large and small pieces, pieces sharing a point, holes, mixed
// polygons and edges of more than two faces.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/thicken.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

using Points = std::vector<std::array<double, 3>>;
using Polygons = std::vector<std::vector<int64_t>>;

// The points of an nx x ny grid, numbered row by row, on a bumpy surface.
Points bumpyGridPoints(int nx, int ny) {
    Points points;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double x = i;
            const double y = j;
            points.push_back({x, y, 0.3 * std::sin(0.37 * x) * std::cos(0.23 * y)});
        }
    }
    return points;
}

// The quads (i, j) of an nx x ny grid that keep holds, row by row.
Polygons gridQuads(int nx, int ny, const std::function<bool(int, int)>& keep) {
    Polygons quads;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            if (keep(i, j)) {
                const int64_t a = j * (nx + 1) + i;
                quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
            }
        }
    }
    return quads;
}

// One piece of 260 x 260 quads.
void setLargeGrid(geo::Detail& d) {
    setPolylines(d, bumpyGridPoints(260, 260), gridQuads(260, 260, [](int, int) { return true; }), true);
}

// Four large blocks, two of them meeting at one point only, single quads
// and small pieces between them.
void setManyPieces(geo::Detail& d) {
    const auto keep = [](int i, int j) {
        if (i == 140 || j == 140) {
            return i % 9 == 0 || j % 11 == 0;
        }
        if (i > 140 && j > 140) {
            return (i + j) % 7 != 0;
        }
        if (i < 140 && j > 140) {
            return !(i == 139 && j == 141);
        }
        return true;
    };
    setPolylines(d, bumpyGridPoints(281, 281), gridQuads(281, 281, keep), true);
}

// A large piece with many holes of one quad and some larger ones.
void setHoles(geo::Detail& d) {
    const auto keep = [](int i, int j) {
        if (i % 10 == 5 && j % 10 == 5) {
            return false;
        }
        return !(i >= 40 && i < 60 && j >= 100 && j < 130);
    };
    setPolylines(d, bumpyGridPoints(270, 250), gridQuads(270, 250, keep), true);
}

// A strip of triangles, pentagons and quads with a fin of faces on shared
// edges, a face wound the other way, a face with a point twice and pieces
// that touch at a point.
void setNonManifold(geo::Detail& d) {
    Points points = bumpyGridPoints(12, 4);
    Polygons polygons = gridQuads(12, 4, [](int i, int j) { return (i + j) % 5 != 0; });
    // Triangles over the missing quads, one of them wound the other way.
    polygons.push_back({0, 1, 14});
    polygons.push_back({14, 13, 0});
    polygons.push_back({18, 31, 19});
    // Fins: three and four faces on one edge.
    const auto addPoint = [&](double x, double y, double z) {
        points.push_back({x, y, z});
        return static_cast<int64_t>(points.size() - 1);
    };
    const int64_t finA = addPoint(2, 1, 1.5);
    const int64_t finB = addPoint(3, 1, 1.5);
    polygons.push_back({15, 16, finB, finA});
    const int64_t finC = addPoint(2, 1, -1.5);
    const int64_t finD = addPoint(3, 1, -1.5);
    polygons.push_back({16, 15, finC, finD});
    polygons.push_back({15, 16, finD});
    // A pentagon sharing one point with the grid, and a face with a point twice.
    const int64_t p0 = addPoint(-1, -1, 0.2);
    const int64_t p1 = addPoint(-2, -0.5, 0.1);
    const int64_t p2 = addPoint(-2, 0.5, 0.0);
    const int64_t p3 = addPoint(-1, 0.8, -0.1);
    polygons.push_back({0, p0, p1, p2, p3});
    const int64_t q0 = addPoint(14, 0, 0);
    const int64_t q1 = addPoint(15, 0, 0.2);
    const int64_t q2 = addPoint(15, 1, 0.1);
    polygons.push_back({12, q0, q1, q2, q0, 25});
    setPolylines(d, points, polygons, true);
}

struct Case {
    const char* name;
    void (*shape)(geo::Detail&);
    std::vector<std::pair<const char*, double>> numbers;
    uint64_t digest;
};

const std::vector<std::pair<const char*, double>> kPointNormalsBack = {
    {"extrusionmode", 1}, {"dist", -0.1}, {"outputback", 1}};

TEST(PolyExtrudePiecesDigest, OutputsStayBitForBit) {
    const Case cases[] = {
        {"large grid, point normals, back", setLargeGrid, kPointNormalsBack, 17268091244938761655ull},
        {"large grid, inset and divisions",
         setLargeGrid,
         {{"dist", 0.4}, {"inset", 0.05}, {"divs", 2}, {"outputfrontgrp", 1}},
         14603003322742579480ull},
        {"many pieces, point normals, back", setManyPieces, kPointNormalsBack, 13049229571910964784ull},
        {"many pieces, twisted",
         setManyPieces,
         {{"dist", 0.3}, {"twist", 30}, {"outputback", 1}},
         16522606485223627118ull},
        {"holes, point normals, back", setHoles, kPointNormalsBack, 798391477996503888ull},
        {"holes, inset, side groups",
         setHoles,
         {{"inset", 0.1}, {"outputsidegrp", 1}},
         14390539747292582491ull},
        {"many pieces, faces alone, back",
         setManyPieces,
         {{"splittype", 0}, {"outputback", 1}},
         3613401173500457500ull},
        {"holes, faces alone, back",
         setHoles,
         {{"splittype", 0}, {"outputback", 1}, {"inset", 0.1}},
         10009631914320223175ull},
        {"non-manifold, point normals, back", setNonManifold, kPointNormalsBack, 11566720224441675914ull},
        {"non-manifold, inset",
         setNonManifold,
         {{"dist", 0.5}, {"inset", 0.1}, {"outputback", 1}},
         3741642538308380001ull},
    };
    for (const Case& c : cases) {
        StringsTable strings;
        SourceSop source(&strings);
        PolyExtrude node(12, TrackedString("polyextrude1"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        c.shape(*source.output());
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), c.digest) << c.name;
    }
}

TEST(PolyExtrudePiecesDigest, ThickenedPiecesStayBitForBit) {
    const Case cases[] = {
        {"many pieces", setManyPieces, {}, 6417873445859124553ull},
        {"holes", setHoles, {}, 6824483425547431133ull},
        {"non-manifold", setNonManifold, {}, 8671543877248771600ull},
    };
    for (const Case& c : cases) {
        StringsTable strings;
        SourceSop source(&strings);
        Thicken node(12, TrackedString("thicken1"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        c.shape(*source.output());
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), c.digest) << c.name;
    }
}

}  // namespace
}  // namespace zv::sop_test
