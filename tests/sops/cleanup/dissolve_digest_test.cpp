/*
 * Guards the output of the Dissolve node against any change by comparing digests. One builder
 * makes a grid with curves, attributes and groups, and a table pairs parameter settings with the
 * digest recorded for each. The single test hands both to the shared digest runner. Group names in
 * the table must match those the builder creates, and a change to the builder's geometry,
 * attributes or groups can invalidate many digests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/cleanup/dissolve.h"
#include "sops/sop_digest_table.h"

namespace zv::dissolve_digest {
namespace {

using sop_test::DigestCase;
using Owner = geo::AttributeOwner;
using Storage = geo::Storage;

constexpr int kColumns = 14;
constexpr int kRows = 12;

// Points run row by row with kColumns + 1 = 15 to a row, so (7, 1) is point 22. Valid i is 0 to 14
// and valid j is 0 to 12, one more than for quads.
int64_t gridPoint(int i, int j) {
    return j * (kColumns + 1) + i;
}

// Quads left apart from the inner edges: each becomes a hole of the face
// that the others merge into.
bool island(int i, int j) {
    // The eight quads form five patches: a pair, an L of three and three single quads. None
    // touches the border of the grid, so each patch can be enclosed by the merged face.
    const int islands[][2] = {{3, 3}, {4, 3}, {8, 5}, {10, 9}, {6, 8}, {11, 2}, {12, 2}, {11, 3}};
    return std::any_of(std::begin(islands), std::end(islands),
                       [&](const int* c) { return c[0] == i && c[1] == j; });
}

// A gently rolling 14 x 12 grid of quads, then an open polyline along row 6
// and a closed polygon of two points; points have "Cd" and "N", vertices
// "uv", primitives "id". Groups: "band" (the quads of rows 2 to 4), point
// group "pts", edge groups "inner" (every edge between two quads that are
// no islands), "slit" (those but the two from the boundary up column 7),
// "seam" (row 6 from column 2 to 12) and "mix" (a few interior
// and boundary edges).
void buildInput(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            // The offsets are small against the unit spacing, so the quads keep their layout, yet
            // grid lines are not exactly straight. That gives the collinearity settings something
            // to decide.
            points.push_back({i + 0.02 * std::sin(0.9 * j), j + 0.015 * std::cos(1.7 * i),
                              0.04 * std::sin(1.3 * i + 0.7 * j)});
        }
    }
    std::vector<std::vector<int64_t>> prims;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            // Quad (i, j) becomes primitive j * 14 + i. The band test and the number ranges in the
            // table depend on this order.
            prims.push_back(
                {gridPoint(i, j), gridPoint(i + 1, j), gridPoint(i + 1, j + 1), gridPoint(i, j + 1)});
        }
    }
    sop_test::setPolylines(d, points, prims, true);
    const auto append = [&](const std::vector<int64_t>& on, bool closed) {
        // The old vertex count must be read before the counts grow, as it is where the new
        // primitive starts. The points already exist and are shared with the grid.
        const int64_t start = d.vertexCount();
        d.setVertexAndPrimitiveCounts(start + static_cast<int64_t>(on.size()), d.primitiveCount() + 1);
        for (size_t k = 0; k < on.size(); ++k) {
            d.setVertexPoint(start + static_cast<int64_t>(k), on[k]);
        }
        d.setPrimitive(d.primitiveCount() - 1, start, static_cast<int32_t>(on.size()), closed);
    };
    std::vector<int64_t> line;
    for (int i = 2; i <= 8; ++i) {
        line.push_back(gridPoint(i, 6));
    }
    append(line, false);
    // Both points lie on an edge between quads (5, 9) and (5, 10), so this polygon sits on top of
    // an edge of the "inner" group.
    append({gridPoint(5, 10), gridPoint(6, 10)}, true);

    geo::Attribute* cd = d.addAttribute(Owner::Point, "Cd", Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* n = d.addAttribute(Owner::Point, "N", Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::ElementGroup* pts = d.addGroup(Owner::Point, "pts", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        cd->setFromDouble(p, 0, std::fmod(0.29 * static_cast<double>(p), 1.0));
        cd->setFromDouble(p, 1, static_cast<double>(p % 5) / 5);
        n->setFromDouble(p, 2, 1);
        if (p % 3 == 0) {
            pts->add(p);
        }
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // The remainder by 4 follows the corners of a quad. An inner grid point is a different
        // corner in each of its four quads, so its vertices get u of 0, 0.25, 0.5 and 0.75 and
        // never agree.
        uv->setFromDouble(v, 0, static_cast<double>(v % 4) / 4);
        uv->setFromDouble(v, 1, static_cast<double>(v % 7) / 7);
    }
    geo::Attribute* id = d.addAttribute(Owner::Primitive, "id", Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        id->setFromDouble(p, 0, static_cast<double>(7 * p));
        // Rows 2 to 4 are primitives 28 to 69. The two appended curves, 168 and 169, fall outside.
        if (p >= 2 * kColumns && p < 5 * kColumns) {
            band->add(p);
        }
    }

    geo::EdgeGroup* inner = d.edgeGroups.create("inner", false);
    geo::EdgeGroup* slit = d.edgeGroups.create("slit", false);
    const auto addInner = [&](int64_t a, int64_t b) {
        inner->add(a, b);
        // Only the first end is compared, so callers must pass the lower-numbered end first. This
        // leaves out the edges (7, 0)-(7, 1) and (7, 1)-(7, 2), and also (7, 1)-(8, 1), which
        // starts at the same point.
        if (a != gridPoint(7, 0) && a != gridPoint(7, 1)) {
            slit->add(a, b);
        }
    };
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            if (island(i, j)) {
                continue;
            }
            // Each quad looks only to its right and upper neighbour, so a shared edge is added
            // once and border edges never are. Quad (2, 3) adds no right edge because (3, 3) is an
            // island.
            if (i + 1 < kColumns && !island(i + 1, j)) {
                addInner(gridPoint(i + 1, j), gridPoint(i + 1, j + 1));
            }
            if (j + 1 < kRows && !island(i, j + 1)) {
                addInner(gridPoint(i, j + 1), gridPoint(i + 1, j + 1));
            }
        }
    }
    geo::EdgeGroup* seam = d.edgeGroups.create("seam", false);
    // Ten edges, from column 2 to 12. The polyline covers the first six, up to column 8, and the
    // last four have only quads beside them.
    for (int i = 2; i < 12; ++i) {
        seam->add(gridPoint(i, 6), gridPoint(i + 1, 6));
    }
    geo::EdgeGroup* mix = d.edgeGroups.create("mix", false);
    mix->add(gridPoint(0, 0), gridPoint(1, 0));
    // This edge and the next meet at (5, 6), a point of the polyline, and the next one also runs
    // along it.
    mix->add(gridPoint(5, 5), gridPoint(5, 6));
    mix->add(gridPoint(5, 6), gridPoint(6, 6));
    mix->add(gridPoint(9, 4), gridPoint(10, 4));
    mix->add(gridPoint(14, 7), gridPoint(14, 8));
}

const std::vector<DigestCase>& dissolveCases() {
    // Several cases share a group and differ in a few settings, such as the five on "inner". When
    // just one of them fails, its extra settings show where to look.
    static const std::vector<DigestCase> table = {
        {"every edge", {}, 0xeaef126c8460a25e},
        {"primitive group on the boundary, boundary curves",
         {{"group", 0, 0, "band"}, {"boundarycurves", 0, 1}},
         0x99ddc6003e7d09d1},
        {"inner edges bridged around the islands", {{"group", 0, 0, "inner"}}, 0x30f5e27bdfee6743},
        {"inner edges, disjoint polygons", {{"group", 0, 0, "inner"}, {"bridge", 0, 1}}, 0xb7fddc6c883aa3a0},
        {"inner edges, faces with holes deleted",
         {{"group", 0, 0, "inner"}, {"bridge", 0, 2}},
         0xe2b9539a8f627457},
        {"inner edges, inline and unused points kept",
         {{"group", 0, 0, "inner"}, {"reminlinepts", 0, 0}, {"remunusedpts", 0, 0}},
         0xc5a2105d724d9945},
        {"inner edges, tight collinearity, normals",
         {{"group", 0, 0, "inner"}, {"coltol", 0, 1}, {"compnorms", 0, 1}},
         0x54211768ba50ded4},
        {"a slit from the boundary", {{"group", 0, 0, "slit"}}, 0x3125d5042bd7757e},
        {"a slit from the boundary, degenerate bridges removed",
         {{"group", 0, 0, "slit"}, {"deldegeneratebridges", 0, 1}},
         0x5cc912dbba360d90},
        {"primitive group", {{"group", 0, 0, "band"}}, 0x039cc8d7a07b3f53},
        {"primitive numbers, degenerate bridges removed",
         {{"group", 0, 0, "20-40 60-70"}, {"deldegeneratebridges", 0, 1}, {"coltol", 0, 120}},
         0xcbc4ddfb12d5784a},
        {"seam through the polyline, boundary curves",
         {{"group", 0, 0, "seam"}, {"boundarycurves", 0, 1}},
         0x4d049a15df4ebbd9},
        {"every edge but a few, boundary curves",
         {{"group", 0, 0, "mix"}, {"invertsel", 0, 1}, {"boundarycurves", 0, 1}},
         0x7a9583e88bae3d6c},
        {"a few edges, disjoint",
         {{"group", 0, 0, "mix"}, {"bridge", 0, 1}, {"compnorms", 0, 1}},
         0x8ae69a99491db366},
    };
    return table;
}

TEST(DissolveDigest, OutputsStayBitForBit) {
    sop_test::expectDigests<Dissolve>(dissolveCases(), buildInput, 11, "dissolve1");
}

}  // namespace
}  // namespace zv::dissolve_digest
