/*
 * Tests how a swept surface is measured: row perimeters, distances along the backbone, and the V
 * steps and V coordinates built from them. The fixture holds polyline sources and a Sweep node;
 * each test connects inputs, cooks, and then calls the geo::sweep functions on the pieces and
 * grids that the cook left in its scratch. That scratch does not exist before a cook, so cook()
 * has to come ahead of piece() and grid(). Expected numbers are worked out by hand from squares in
 * the unit circle and backbones with whole-number edges, except in one test that compares against
 * the uv attribute the cook wrote.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/sweep/uv_grid.h"
#include "geo/sweep/uv_lengths.h"
#include "geo/sweep/uv_pages.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

namespace sw = geo::sweep;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setPolylines;

using Points = std::vector<std::array<double, 3>>;

// Walks the circle in n equal angles from +x towards +y at height z. The start point is not
// repeated, so callers close the polyline by flag; ring(4, 1, 0) gives, up to rounding, (1, 0),
// (0, 1), (-1, 0) and (0, -1).
Points ring(int n, double r, double z) {
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / n;
        p.push_back({r * std::cos(a), r * std::sin(a), z});
    }
    return p;
}

// Point indices first to first + n - 1 for one polyline: (4, 4) gives {4, 5, 6, 7}, and an n of
// zero gives an empty list.
std::vector<int64_t> lengthsRun(int64_t first, int64_t n) {
    std::vector<int64_t> r;
    for (int64_t k = 0; k < n; ++k) {
        r.push_back(first + k);
    }
    return r;
}

// The side of a square inscribed in the unit circle, times four.
const double kPerimeter = 4 * std::sqrt(2.0);

class SweepLengthsTest : public testing::Test {
protected:
    // Four columns on radius 1 turn a tube row into the inscribed square, which is why kPerimeter,
    // about 5.657, is the expected row length.
    void SetUp() override {
        setParm(node, "surfaceshape", 0, 1);
        setParm(node, "cols", 0, 4);
        setParm(node, "radius", 0, 1);
    }
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    sw::UvSettings settings(bool meshEdges) const {
        sw::UvSettings s;
        s.output = node.outputGeo(0);
        s.backbones = node.inputGeo(0);
        // Without a backbone input there are no backbone edges to measure, so mesh edge lengths
        // are forced on whatever the caller asked for.
        s.useMeshEdgeLengths = meshEdges || !s.backbones;
        return s;
    }
    // Reads the scratch of the latest cook; before the first one cookScratch() is null. k must be
    // below the piece count.
    const sw::Piece& piece(size_t k = 0) const { return node.cookScratch()->pieces[k]; }
    const sw::Grid& grid(size_t k = 0) const { return node.cookScratch()->grids[k]; }

    // Declared before the sources and the node that are given its address, so it is destroyed
    // after them.
    StringsTable strings;
    sop_test::SourceSop backbone{&strings, 7};
    sop_test::SourceSop cross{&strings, 8};
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

TEST_F(SweepLengthsTest, StraightTube) {
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, {lengthsRun(0, 4)});
    node.connect(0, &backbone, 0);
    cook();
    for (const bool meshEdges : {false, true}) {
        const sw::UvSettings s = settings(meshEdges);
        const sw::PieceLengths l = sw::measurePiece(s, piece(), grid());
        EXPECT_NEAR(l.firstRow, kPerimeter, 1e-6);
        EXPECT_NEAR(l.longestRow, kPerimeter, 1e-6);
        EXPECT_NEAR(l.meanRow, kPerimeter, 1e-6);
        EXPECT_NEAR(l.total, 3, 1e-6);
        // The length along the tube in units of its girth: 3 / 5.657 is about 0.53.
        EXPECT_NEAR(l.proportional, 3 / kPerimeter, 1e-6);
        std::vector<double> steps(3);
        // Four rows have three steps between them. With the flag true a step is divided by the row
        // length, 1 / 5.657 or about 0.177; with false it stays the plain distance 1.
        sw::pieceVSteps(s, piece(), grid(), true, steps.data());
        for (const double d : steps) {
            EXPECT_NEAR(d, 1 / kPerimeter, 1e-6);
        }
        sw::pieceVSteps(s, piece(), grid(), false, steps.data());
        EXPECT_EQ(steps, (std::vector<double>{1, 1, 1}));
    }
}

TEST_F(SweepLengthsTest, WalkDirections) {
    // A closed square backbone: row 0 is measured across the edges into
    // and out of its corner, an open one across the edge out only.
    const Points square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    for (const bool closed : {false, true}) {
        setPolylines(*backbone.output(), square, {lengthsRun(0, 4)}, closed);
        node.connect(0, &backbone, 0);
        cook();
        sw::BackboneWalk w;
        sw::startBackboneWalk(settings(false), piece(), grid(), 0, w);
        ASSERT_TRUE(w.valid);
        ASSERT_NE(w.across1, nullptr);
        EXPECT_EQ(w.across2 != nullptr, closed);
        EXPECT_NEAR(w.outDirection.x, 1, 1e-12);
        if (closed) {
            // The edge into corner 0 comes from (0, 4, 0), so it points down y; only the closed
            // curve has it.
            EXPECT_NEAR(w.inDirection.y, -1, 1e-12);
        }
    }
    // One backbone vertex: no walk, rows measured as they are.
    setPolylines(*backbone.output(), {{0, 0, 0}}, {{0}});
    cook();
    sw::BackboneWalk w;
    sw::startBackboneWalk(settings(false), piece(), grid(), 0, w);
    EXPECT_FALSE(w.valid);
    EXPECT_EQ(w.across1, nullptr);
    EXPECT_NEAR(sw::measurePiece(settings(false), piece(), grid()).firstRow, kPerimeter, 1e-6);
}

TEST_F(SweepLengthsTest, ImplicitBackboneWalksTheRowCentroids) {
    Points rings = ring(4, 1, 0);
    for (const double z : {1.0, 3.0}) {
        for (const auto& p : ring(4, 1, z)) {
            rings.push_back(p);
        }
    }
    setPolylines(*cross.output(), rings, {lengthsRun(0, 4), lengthsRun(4, 4), lengthsRun(8, 4)}, true);
    setParm(node, "surfaceshape", 0, 0);
    node.connect(1, &cross, 0);
    cook();
    // With input 0 unconnected, the false passed here still ends up as mesh edge lengths.
    const sw::UvSettings s = settings(false);
    sw::BackboneWalk w;
    sw::startBackboneWalk(s, piece(), grid(), 0, w);
    ASSERT_TRUE(w.valid);
    // Ring centres lie at z 0, 1 and 3: the first step ends at 1, and both steps together, 1 + 2,
    // make the total of 3.
    EXPECT_NEAR(w.nextPosition.z, 1, 1e-6);
    const sw::PieceLengths l = sw::measurePiece(s, piece(), grid());
    EXPECT_NEAR(l.total, 3, 1e-6);
    EXPECT_NEAR(l.meanRow, kPerimeter, 1e-6);
}

TEST_F(SweepLengthsTest, IndexVInDoubleMatchesTheStage) {
    // The uneven spacing of 1, 2 and 1 tells V by row index apart from V by length.
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {0, 0, 4}}, {lengthsRun(0, 4)});
    node.connect(0, &backbone, 0);
    setParm(node, "computeuvs", 0, 1);
    setParm(node, "lengthweighteduvs", 0, 0);
    setParm(node, "endcaptype", 0, 1);
    setParm(node, "uvscale", 1, 3);
    for (const bool swap : {false, true}) {
        setParm(node, "swaprowcol", 0, swap);
        cook();
        geo::Detail& out = *node.outputGeo(0);
        const geo::Attribute* uv = out.findAttribute(geo::AttributeOwner::Vertex, "uv");
        ASSERT_NE(uv, nullptr);
        geo::Attribute* wide =
            out.addAttribute(geo::AttributeOwner::Vertex, "uvd", geo::Storage::Double, 2, 13, nullptr);
        sw::prepareUvPages(wide, out.vertexCount());
        for (size_t k = 0; k < node.cookScratch()->pieces.size(); ++k) {
            // The 3 repeats the second component of uvscale set above, since the node's own uv
            // already carries that scale.
            sw::writeGridV(piece(k), grid(k), *wide, true, swap, 3);
        }
        for (int64_t v = 0; v < out.vertexCount(); ++v) {
            EXPECT_NEAR(wide->getAsDouble(v, 1), uv->getAsDouble(v, 1), 1e-6) << swap << " " << v;
        }
    }
}

TEST_F(SweepLengthsTest, StepsNeverLeaveTheBackbone) {
    // Every cross section at every backbone vertex: more rows than
    // backbone vertices, the extra steps clamped to the last vertex.
    Points rings = ring(4, 1, 0);
    for (const auto& p : ring(4, 2, 0)) {
        rings.push_back(p);
    }
    setPolylines(*cross.output(), rings, {lengthsRun(0, 4), lengthsRun(4, 4)}, true);
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, {lengthsRun(0, 3)});
    setParm(node, "surfaceshape", 0, 0);
    setParm(node, "copyorder", 0, 0);
    node.connect(0, &backbone, 0);
    node.connect(1, &cross, 0);
    cook();
    ASSERT_EQ(piece().rows, 5);
    sw::UvSettings s = settings(false);
    s.rowsPerVertex = 2;
    std::vector<double> steps(5);
    // The backbone edges are 1 and 2 long. Steps 0 and 1 use them; steps 2 to 4 start and end at
    // the last vertex and come out 0. A rowsPerVertex of 2 does not spread the steps here.
    sw::pieceVSteps(s, piece(), grid(), false, steps.data());
    EXPECT_EQ(steps, (std::vector<double>{1, 2, 0, 0, 0}));
}

}  // namespace
}  // namespace zv
