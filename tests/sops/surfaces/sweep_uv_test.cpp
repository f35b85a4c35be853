/*
 * Tests the texture coordinates and the row, column, curve and section labels that the Sweep node
 * writes on its output. The fixture feeds a backbone polyline into input 0 and closed sections
 * into input 1. A test edits those sources or the node's parameters, calls cook and then reads the
 * output geometry. Expected values are mostly found by having the node label its own points with
 * their row and column, so the checks do not depend on how vertices are ordered. Since the getters
 * read the current output, a parameter change shows only after another cook.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setPolylines;
using sop_test::setText;
using sop_test::tupleOf;

using Points = std::vector<std::array<double, 3>>;

// Spaces n points evenly around a circle of radius r in the z = 0 plane. The first point is not
// repeated at the end, so callers pass the closed flag to setPolylines to get the last edge. With
// n = 4 and r = 1 the edges are sqrt(2) long, which gives the perimeter of 4 * sqrt(2) used
// further down.
Points uvRing(int n, double r) {
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / n;
        p.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return p;
}

// Points up the z axis at the given heights.
Points uvColumn(const std::vector<double>& zs) {
    Points p;
    for (const double z : zs) {
        p.push_back({0, 0, z});
    }
    return p;
}

// Builds the consecutive point indices of one polyline: uvRun(3, 3) gives 3, 4, 5, the second of
// two three-point curves sharing a point list.
std::vector<int64_t> uvRun(int64_t first, int64_t n) {
    std::vector<int64_t> r;
    for (int64_t k = 0; k < n; ++k) {
        r.push_back(first + k);
    }
    return r;
}

// Holds the smallest useful sweep: three backbone points one unit apart and a closed four-point
// section, giving 3 rows by 4 columns of points and 2 by 4 cells. Tests replace either source's
// geometry in place and the connections stay as they are.
class SweepUvTest : public testing::Test {
protected:
    void SetUp() override {
        setPolylines(*backbone.output(), uvColumn({0, 1, 2}), {uvRun(0, 3)});
        setPolylines(*cross.output(), uvRing(4, 1), {uvRun(0, 4)}, true);
        node.connect(0, &backbone, 0);
        node.connect(1, &cross, 0);
        setParm(node, "computeuvs", 0, 1);
    }
    // Fetches the output anew on each call, so no reference from before a cook is kept by the
    // helpers.
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // Component 0 is u and component 1 is v. This reads the vertex attribute only; sweeps that
    // output bare points carry "uv" on the points and need tupleOf instead.
    double uv(int64_t vertex, int c) const { return tupleOf(out(), AttributeOwner::Vertex, "uv", vertex)[c]; }
    // Goes from the vertex to its point and reads that point's label. On a closed section the
    // cells on both sides of the seam share the column 0 points, so label 0 can go with either end
    // of the u range. The matching label toggle must be on before the cook.
    int64_t pointLabel(const char* name, int64_t vertex) const {
        return static_cast<int64_t>(
            tupleOf(out(), AttributeOwner::Point, name, out().vertexPoint.get(vertex, 0)).at(0));
    }
    // ASSERT_EQ returns from this helper only. After a failed cook the failure is recorded, but
    // the calling test carries on with its next statement.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    // Every vertex: u = ptcol / columns (1 on the closing seam, flipped when
    // asked) and v from its row by rowV.
    template <class RowV>
    void expectGridUvs(int64_t columns, bool flipped, RowV rowV, const char* uLabel = "ptcol",
                       const char* vLabel = "ptrow") {
        // Checking cell by cell lets the test confirm both the single values and how far each cell
        // stretches in u.
        for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
            const geo::PrimitiveInfo info = out().primitiveInfo(prim);
            std::set<double> us;
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                const int64_t v = info.start + k;
                const double col = static_cast<double>(pointLabel(uLabel, v));
                double u = uv(v, 0);
                // Undoes the flip, so the same comparison with the column label serves both
                // settings.
                if (flipped) {
                    u = 1 - u;
                }
                us.insert(u);
                // The first comparison is exact because u is stored as float. Column 0 may also
                // read 1: with 4 columns the last cell joins columns 3 and 0, and its u runs from
                // 0.75 to 1.
                EXPECT_TRUE(u == static_cast<float>(col / columns) || (col == 0 && u == 1))
                    << "vertex " << v << " u " << u << " col " << col;
                EXPECT_FLOAT_EQ(uv(v, 1), rowV(pointLabel(vLabel, v))) << "vertex " << v;
            }
            // A cell touches two neighbouring columns, so its corners hold two distinct u values
            // that are 1 / columns apart. This catches a seam cell that wrapped back to 0: with 4
            // columns it would span 0.75 instead of 0.25.
            ASSERT_EQ(us.size(), 2u);
            EXPECT_FLOAT_EQ(*us.rbegin() - *us.begin(), 1.0 / columns) << "primitive " << prim;
        }
    }

    // Declared before the nodes that take its address, so it is built first and destroyed last.
    // For the same reason the sweep comes after the two sources it is connected to and goes away
    // before them.
    StringsTable strings;
    sop_test::SourceSop backbone{&strings, 7};
    sop_test::SourceSop cross{&strings, 8};
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

// With three rows and length weighting off, v is row / 2, so 0, 0.5 and 1. The three cooks build
// on each other: the flip is still on when rows and columns are swapped, which is why the last
// check also passes true.
TEST_F(SweepUvTest, BuiltInTubeByIndex) {
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 8);
    setParm(node, "lengthweighteduvs", 0, 0);
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    cook();
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->storage, geo::Storage::Float);
    EXPECT_EQ(a->tupleSize, 3);
    EXPECT_EQ(a->typeInfo, 13);
    expectGridUvs(8, false, [](int64_t row) { return row / 2.0; });
    setParm(node, "flipu", 0, 1);
    cook();
    expectGridUvs(8, true, [](int64_t row) { return row / 2.0; });
    // Swapped rows and columns: u still runs around the tube, v along it.
    setParm(node, "swaprowcol", 0, 1);
    cook();
    // After the swap the label that counts around the tube is "ptrow", so the two label names
    // trade places while the expected numbers stay the same.
    expectGridUvs(
        8, true, [](int64_t row) { return row / 2.0; }, "ptrow", "ptcol");
}

// Without cells there are no vertices to carry a seam, so "uv" lives on the points and each holds
// a single value. Column 0 therefore gets u = 0 and the largest u is 3 / 4, never 1. Both shapes
// give 3 rows of 4 points.
TEST_F(SweepUvTest, PointsSurfacesGetPointUvs) {
    setParm(node, "surfacetype", 0, 0);
    setParm(node, "lengthweighteduvs", 0, 0);
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    for (const int shape : {0, 1}) {
        setParm(node, "surfaceshape", 0, shape);
        setParm(node, "cols", 0, 4);
        cook();
        ASSERT_EQ(out().findAttribute(AttributeOwner::Vertex, "uv"), nullptr);
        ASSERT_EQ(out().pointCount(), 12);
        for (int64_t p = 0; p < 12; ++p) {
            const std::vector<double> t = tupleOf(out(), AttributeOwner::Point, "uv", p);
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[0], tupleOf(out(), AttributeOwner::Point, "ptcol", p)[0] / 4) << shape << " " << p;
            EXPECT_EQ(t[1], tupleOf(out(), AttributeOwner::Point, "ptrow", p)[0] / 2) << shape << " " << p;
        }
    }
}

// Compares v exactly over 1500 rows, so the way it is rounded matters: each wall vertex must equal
// the row times a float step of 1 / 1499. Adding up steps would drift from this.
TEST_F(SweepUvTest, LongBackboneWrittenInRowRanges) {
    std::vector<double> zs;
    for (int k = 0; k < 1500; ++k) {
        zs.push_back(0.01 * k);
    }
    setPolylines(*backbone.output(), uvColumn(zs), {uvRun(0, 1500)});
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 8);
    setParm(node, "endcaptype", 0, 1);
    setParm(node, "lengthweighteduvs", 0, 0);
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    cook();
    const int64_t last = out().primitiveCount() - 1;
    const float step = 1.0F / 1499.0F;
    for (int64_t prim = 0; prim <= last; ++prim) {
        const geo::PrimitiveInfo info = out().primitiveInfo(prim);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            const double col = static_cast<double>(pointLabel("ptcol", v));
            const auto row = static_cast<float>(pointLabel("ptrow", v));
            // The first and last primitives are the two end caps, whose v is exactly 0 and 1. Wall
            // vertices are held to the product instead, even on the last row.
            const float expected = prim == 0 ? 0.0F : prim == last ? 1.0F : row * step;
            ASSERT_EQ(uv(v, 1), expected) << "vertex " << v;
            ASSERT_TRUE(uv(v, 0) == static_cast<float>(col / 8) || (col == 0 && uv(v, 0) == 1))
                << "vertex " << v;
        }
    }
}

// With a single row, dividing by the row count minus one would be 0 / 0. The expected v is plain 0
// on all vertices.
TEST_F(SweepUvTest, OneRowGivesZeroV) {
    setPolylines(*backbone.output(), uvColumn({0}), {{0}});
    setParm(node, "surfacetype", 0, 1);
    setParm(node, "lengthweighteduvs", 0, 0);
    cook();
    // Keeps the loop below from passing just because the output is empty.
    ASSERT_GT(out().vertexCount(), 0);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        EXPECT_EQ(uv(v, 1), 0) << v;
    }
}

// The first component of the backbone's point "uv" supplies v. On a closed backbone the last row
// of cells returns to the first point, where v must end at 1 rather than fall back to that point's
// 0.1.
TEST_F(SweepUvTest, VFromAClosedBackbonesUv) {
    setPolylines(*backbone.output(), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {uvRun(0, 4)}, true);
    geo::Attribute* bbUv =
        backbone.output()->addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 3, 13, nullptr);
    for (int64_t p = 0; p < 4; ++p) {
        bbUv->setFromDouble(p, 0, 0.1 * static_cast<double>(p + 1));
    }
    cook();
    std::map<float, int> counts;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        counts[static_cast<float>(uv(v, 1))] += 1;
    }
    // Four rows of four quads make 64 vertices. An inner backbone point is shared by two rows of
    // cells, so its value appears 2 * 4 * 2 = 16 times. The first point's 16 uses split into 8 at
    // 0.1 and 8 at the closing end's 1.
    EXPECT_EQ(counts, (std::map<float, int>{{0.1F, 8}, {0.2F, 16}, {0.3F, 16}, {0.4F, 16}, {1.0F, 8}}));
}

// Points that belong to no section polyline must not affect the columns or the perimeter. The u
// values are compared exactly with those of a cook without the 20 stray points.
TEST_F(SweepUvTest, UnusedSectionPointsChangeNothing) {
    setParm(node, "addptcol", 0, 1);
    cook();
    std::vector<double> plain;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        plain.push_back(uv(v, 0));
    }
    Points extra = uvRing(4, 1);
    for (int k = 0; k < 20; ++k) {
        extra.push_back({9, 9, static_cast<double>(k)});
    }
    setPolylines(*cross.output(), extra, {uvRun(0, 4)}, true);
    cook();
    std::vector<double> withExtra;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        withExtra.push_back(uv(v, 0));
    }
    EXPECT_EQ(withExtra, plain);
}

// The five backbone points are evenly spaced, so the share of length and the share of rows are
// both row / 4 and one expectation fits both weightings. The V scale multiplies the normalised
// value: row 3 at scale 2 gives 1.5.
TEST_F(SweepUvTest, InputSectionsNormalisedBothWays) {
    setPolylines(*backbone.output(), uvColumn({0, 1, 2, 3, 4}), {uvRun(0, 5)});
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    const struct {
        bool lengthWeighted;
        double vScale;
    } cases[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0.5}};
    for (const auto& c : cases) {
        setParm(node, "lengthweighteduvs", 0, c.lengthWeighted);
        setParm(node, "normalizev", 0, 1);
        setParm(node, "uvscale", 1, c.vScale);
        cook();
        expectGridUvs(4, false, [&](int64_t row) { return row / 4.0 * c.vScale; });
    }
}

// With wrapping on, the last row's v is snapped to a whole number and never to less than 1: length
// 2.4 ends at 2 and 0.3 ends at 1. The scale applies before the snap, so 2.4 * 2 = 4.8 gives 5,
// not 2 * 2 = 4. Without wrapping the scaled length stays as it is: 3 * 0.5 = 1.5.
TEST_F(SweepUvTest, LengthModesEndWhereTheyShould) {
    setParm(node, "normalizeu", 0, 0);
    setParm(node, "normalizev", 0, 0);
    setParm(node, "addptrow", 0, 1);
    const struct {
        std::vector<double> zs;
        bool wrap;
        double vScale;
        double lastV;
    } cases[] = {
        {{0, 1.2, 2.4}, true, 1, 2},    {{0, 0.15, 0.3}, true, 1, 1}, {{0, 1.2, 2.4}, true, 2, 5},
        {{0, 1.2, 2.4}, false, 1, 2.4}, {{0, 1, 3}, false, 0.5, 1.5},
    };
    for (const auto& c : cases) {
        setPolylines(*backbone.output(), uvColumn(c.zs), {uvRun(0, 3)});
        setParm(node, "wrapu", 0, c.wrap);
        setParm(node, "wrapv", 0, c.wrap);
        setParm(node, "uvscale", 1, c.vScale);
        cook();
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            if (pointLabel("ptrow", v) == 2) {
                EXPECT_FLOAT_EQ(uv(v, 1), c.lastV) << c.zs[2] << " " << c.wrap;
            }
            if (pointLabel("ptrow", v) == 0) {
                EXPECT_EQ(uv(v, 1), 0);
            }
        }
    }
}

// A zero-length last step leaves the row before last at the unsnapped sum,
// one ulp above the snapped end; it is lowered to the end.
TEST_F(SweepUvTest, RowBeforeLastNeverPassesTheEnd) {
    // Double storage on the section's "uv" carries through to the output, as asserted below. An
    // excess of one ulp of a double would vanish if the result were stored as float.
    geo::Attribute* source =
        cross.output()->addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Double, 3, 13, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        source->setFromDouble(v, 0, 0.25 * static_cast<double>(v));
    }
    const double z = 1 + 128 / 7.0;
    // The last two points coincide, so rows 2 and 3 lie at the same length along the backbone and
    // must share one v.
    setPolylines(*backbone.output(), uvColumn({0, 1, z, z}), {uvRun(0, 4)});
    setParm(node, "addptrow", 0, 1);
    cook();
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->storage, geo::Storage::Double);
    std::set<double> ends;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        if (pointLabel("ptrow", v) >= 2) {
            ends.insert(uv(v, 1));
        }
    }
    // A set of doubles merges only equal values, so even a last-bit difference between the two
    // rows would add a second element and fail.
    EXPECT_EQ(ends, std::set<double>{3});
}

TEST_F(SweepUvTest, ReversedSectionsSeamValues) {
    setParm(node, "reversecrosssections", 0, 1);
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptcol", 0, 1);
    setParm(node, "addptrow", 0, 1);
    cook();
    // Vertices: 0 at the start of the seam, 1 at its end.
    expectGridUvs(4, false, [](int64_t row) { return row / 2.0; });
    // Points take the first vertex's value on the seam.
    setParm(node, "surfacetype", 0, 0);
    cook();
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const double col = tupleOf(out(), AttributeOwner::Point, "ptcol", p)[0];
        // A point can hold only one of the seam's two values. With reversed sections column 0 gets
        // 1, where the unreversed points sweep above gives it 0; the other columns still read
        // 0.25, 0.5 and 0.75.
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "uv", p)[0], col == 0 ? 1 : col / 4) << p;
    }
}

TEST_F(SweepUvTest, MultipliersByMode) {
    // Backbone length 3 and a square ring of perimeter 4 * sqrt(2).
    setPolylines(*backbone.output(), uvColumn({0, 1, 3}), {uvRun(0, 3)});
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    // Hides the helper function of the same name for the rest of this test and holds the section's
    // perimeter, about 5.657.
    const double uvRing = 4 * std::sqrt(2.0);
    // Mode 0 normalises, 1 snaps to a whole number and 2 does neither. mu is the full u range and
    // lastV the v of the last row. If one direction is normalised, the other is measured relative
    // to it: 5.657 / 3 = 1.886, snapped to 2 in mode 1. If u is snapped from 5.657 to 6, an
    // unsnapped v is stretched by the same factor: 3 * 6 / 5.657 = 3.18.
    const struct {
        int uMode, vMode;
        bool perCurve;
        double mu, lastV;
    } cases[] = {
        {0, 0, true, 1, 1},           {0, 1, true, 1, 1},
        {0, 1, false, 1, 1},          {0, 2, true, 1, 3 / uvRing},
        {0, 2, false, 1, 3 / uvRing}, {1, 0, true, 2, 1},
        {1, 1, true, 6, 3},           {1, 2, true, 6, 3 * 6 / uvRing},
        {2, 0, true, uvRing / 3, 1},  {2, 1, true, uvRing, 3},
        {2, 2, true, uvRing, 3},
    };
    for (const auto& c : cases) {
        setParm(node, "normalizeu", 0, c.uMode == 0);
        setParm(node, "wrapu", 0, c.uMode == 1);
        setParm(node, "normalizev", 0, c.vMode == 0);
        setParm(node, "wrapv", 0, c.vMode == 1);
        setParm(node, "propscalepercurve", 0, c.perCurve);
        cook();
        int checked = 0;
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            // Column 1 is clear of the seam, so its u has one expected value, a quarter of the
            // full range.
            if (pointLabel("ptcol", v) == 1) {
                EXPECT_NEAR(uv(v, 0), 0.25 * c.mu, 1e-5) << c.uMode << c.vMode << c.perCurve;
                ++checked;
            }
            if (pointLabel("ptrow", v) == 2) {
                EXPECT_NEAR(uv(v, 1), c.lastV, 1e-5) << c.uMode << c.vMode << c.perCurve;
            }
        }
        // Proves that column 1 was found, since the loop would otherwise pass without comparing
        // any u.
        EXPECT_GT(checked, 0);
    }
}

// Rings of radius 1, 3 and 0.5 at heights 0, 1 and 4, without backbones,
// snapped V: the longest section per curve leaves V proportional to the
// steps (lengths sqrt(5) and sqrt(15.25)); without it each step counts over
// the mean length of its two sections.
TEST_F(SweepUvTest, SectionsWithoutBackbonesScaleVByTheToggle) {
    Points rings;
    // Each pair is a radius and a height.
    const double shapes[3][2] = {{1, 0}, {3, 1}, {0.5, 4}};
    for (const auto& shape : shapes) {
        // Copies each point, because its height is then overwritten with the ring's own.
        for (auto p : uvRing(8, shape[0])) {
            p[2] = shape[1];
            rings.push_back(p);
        }
    }
    setPolylines(*cross.output(), rings, {uvRun(0, 8), uvRun(8, 8), uvRun(16, 8)}, true);
    // Without input 0 the three sections themselves become the rows of the surface.
    node.disconnect(0);
    setParm(node, "addptrow", 0, 1);
    const double first = std::sqrt(5.0);
    const double second = std::sqrt(15.25);
    // Per curve, the middle row is at 2.236 / (2.236 + 3.905) = 0.364. Otherwise each step is
    // divided by its mean radius, (1 + 3) / 2 = 2 and (3 + 0.5) / 2 = 1.75, giving 1.118 / (1.118
    // + 2.231) = 0.334. Radii can stand in for section lengths because the common factor cancels.
    const struct {
        bool perCurve;
        double middle;
    } cases[] = {
        {true, first / (first + second)},
        {false, (first / 2) / (first / 2 + second / 1.75)},
    };
    for (const auto& c : cases) {
        setParm(node, "propscalepercurve", 0, c.perCurve);
        cook();
        ASSERT_GT(out().vertexCount(), 0);
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            const int64_t row = pointLabel("ptrow", v);
            EXPECT_NEAR(uv(v, 1), row == 0 ? 0 : row == 1 ? c.middle : 1, 1e-6) << c.perCurve << " " << v;
        }
    }
}

// All backbone points coincide, so the total length is 0 and cannot be divided by. V then goes by
// row, row / 2, and is still scaled: with scale 3 the rows read 0, 1.5 and 3.
TEST_F(SweepUvTest, NoLengthFallsBackToRows) {
    setPolylines(*backbone.output(), uvColumn({0, 0, 0}), {uvRun(0, 3)});
    setParm(node, "normalizev", 0, 1);
    setParm(node, "uvscale", 1, 3);
    setParm(node, "addptrow", 0, 1);
    cook();
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        EXPECT_FLOAT_EQ(uv(v, 1), 1.5 * static_cast<double>(pointLabel("ptrow", v))) << v;
    }
}

// A "uv" already on the section supplies u directly, so the values 0.1 to 0.4 come through despite
// the U scale of 3. The closing side of the seam reads 1, also unscaled.
TEST_F(SweepUvTest, CarriedSectionUvKeepsItsValues) {
    geo::Detail& d = *cross.output();
    geo::Attribute* source =
        d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 13, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        source->setFromDouble(v, 0, 0.1 * static_cast<double>(v + 1));
    }
    setParm(node, "flipu", 0, 0);
    setParm(node, "uvscale", 0, 3);
    setParm(node, "addptcol", 0, 1);
    cook();
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const int64_t col = pointLabel("ptcol", v);
        const double u = uv(v, 0);
        EXPECT_TRUE(u == 1 || u == static_cast<float>(0.1 * static_cast<double>(col + 1))) << v;
    }
    // Overriding computes u from the sections instead, scaled.
    setParm(node, "overrideexistinguvs", 0, 1);
    cook();
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const int64_t col = pointLabel("ptcol", v);
        const double u = uv(v, 0);
        // Now u is 3 * column / 4, so column 1 gives 0.75 and the closing side of the seam reaches
        // 3.
        EXPECT_TRUE(u == 3 || u == static_cast<float>(3 * col / 4.0)) << v << " " << u;
    }
}

// A carried section "uv" with a backbone "uv": u from the sections and v
// from the backbone, neither scaled nor length-weighted.
TEST_F(SweepUvTest, SectionAndBackboneUvTogether) {
    // The steps of 1 and 4 are uneven on purpose: length weighting would put the middle row a
    // fifth of the way along, whereas the backbone's own values put it halfway between 0.25 and
    // 0.75.
    setPolylines(*backbone.output(), uvColumn({0, 1, 5}), {uvRun(0, 3)});
    geo::Attribute* source =
        cross.output()->addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 13, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        source->setFromDouble(v, 0, 0.1 * static_cast<double>(v + 1));
    }
    geo::Attribute* bbUv =
        backbone.output()->addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 3, 13, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        bbUv->setFromDouble(p, 0, 0.25 * static_cast<double>(p + 1));
    }
    setParm(node, "flipu", 0, 0);
    setParm(node, "lengthweighteduvs", 0, 1);
    setParm(node, "uvscale", 0, 3);
    setParm(node, "uvscale", 1, 5);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    cook();
    ASSERT_GT(out().vertexCount(), 0);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const int64_t col = pointLabel("ptcol", v);
        const int64_t row = pointLabel("ptrow", v);
        const double u = uv(v, 0);
        EXPECT_TRUE(u == 1 || u == static_cast<float>(0.1 * static_cast<double>(col + 1))) << v << " " << u;
        EXPECT_EQ(uv(v, 1), static_cast<float>(0.25 * static_cast<double>(row + 1))) << v;
    }
}

// A one-component "uv" has no room for v. The output must carry a three-component attribute with u
// computed from the columns, as if the section had brought none.
TEST_F(SweepUvTest, ASectionUvThatCannotHoldUvsIsReplaced) {
    cross.output()->addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 1, 0, nullptr);
    setParm(node, "flipu", 0, 0);
    setParm(node, "addptcol", 0, 1);
    cook();
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 3);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const double col = static_cast<double>(pointLabel("ptcol", v));
        EXPECT_TRUE(uv(v, 0) == col / 4 || (col == 0 && uv(v, 0) == 1)) << v;
    }
}

// Points run column by column within a row: point 6 is row 1, column 2. The closed tube has 3 rows
// of 4 points but only 2 rows of 4 cells, so primitives are split by 4 in the same way up to 8.
TEST_F(SweepUvTest, PointRowsAndColumnsOfATube) {
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 4);
    for (const char* toggle :
         {"addptrow", "addptcol", "addprimrow", "addprimcol", "addcurvenum", "addcrosssectionnum"}) {
        setParm(node, toggle, 0, 1);
    }
    cook();
    ASSERT_EQ(out().pointCount(), 12);
    for (int64_t p = 0; p < 12; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "ptrow", p), (std::vector<double>{double(p / 4)}));
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "ptcol", p), (std::vector<double>{double(p % 4)}));
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "curvenum", p), (std::vector<double>{0}));
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "crossnum", p), (std::vector<double>{0}));
    }
    ASSERT_EQ(out().primitiveCount(), 8);
    for (int64_t prim = 0; prim < 8; ++prim) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "primrow", prim),
                  (std::vector<double>{double(prim / 4)}));
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "primcol", prim),
                  (std::vector<double>{double(prim % 4)}));
    }
    const geo::Attribute* row = out().findAttribute(AttributeOwner::Point, "ptrow");
    EXPECT_EQ(row->storage, geo::Storage::Int);
    EXPECT_EQ(row->tupleSize, 1);
}

// Two backbones of three rows with four points per row give 24 points, 12 per curve. In this copy
// order the section changes at each row, so the section number alternates along a curve.
TEST_F(SweepUvTest, CurveAndCrossSectionNumbers) {
    setPolylines(*backbone.output(), uvColumn({0, 1, 2, 10, 11, 12}), {uvRun(0, 3), uvRun(3, 3)});
    Points two = uvRing(4, 1);
    for (const auto& p : uvRing(4, 2)) {
        two.push_back(p);
    }
    setPolylines(*cross.output(), two, {uvRun(0, 4), uvRun(4, 4)}, true);
    setParm(node, "copyorder", 0, 2);
    setParm(node, "addcurvenum", 0, 1);
    setParm(node, "addcrosssectionnum", 0, 1);
    setParm(node, "addptrow", 0, 1);
    cook();
    ASSERT_EQ(out().pointCount(), 24);
    for (int64_t p = 0; p < 24; ++p) {
        const int64_t row = static_cast<int64_t>(tupleOf(out(), AttributeOwner::Point, "ptrow", p)[0]);
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "curvenum", p)[0], p / 12) << p;
        // Integer division finds the first point of the curve that p is on: p = 17 gives 12. The
        // later rows are checked relative to that start, and only the first curve is required to
        // begin at section 0.
        const double start = tupleOf(out(), AttributeOwner::Point, "crossnum", p / 12 * 12)[0];
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "crossnum", p)[0],
                  (static_cast<int64_t>(start) + row) % 2)
            << p;
        if (p < 12) {
            EXPECT_EQ(start, 0);
        }
    }
}

TEST_F(SweepUvTest, BadNamesAndReplacedAttributes) {
    // The section brings its own "ptrow" of another type and size. It must give way to the
    // one-component integer label checked after the loop.
    geo::Attribute* carried =
        cross.output()->addAttribute(AttributeOwner::Point, "ptrow", geo::Storage::Float, 3, 0, nullptr);
    carried->setFromDouble(0, 0, 5);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addptcol", 0, 1);
    setParm(node, "addprimrow", 0, 1);
    const struct {
        const char* name;
        bool made;
    } cases[] = {{"2abc", false}, {"a-b", false}, {"", false}, {"ok_1", true}};
    // A name that cannot be an attribute name just leaves the label out; cook still expects no
    // failure.
    for (const auto& c : cases) {
        setText(node, "ptcolattrib", c.name);
        cook();
        EXPECT_EQ(out().findAttribute(AttributeOwner::Point, c.name) != nullptr, c.made) << c.name;
    }
    const geo::Attribute* row = out().findAttribute(AttributeOwner::Point, "ptrow");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->storage, geo::Storage::Int);
    EXPECT_EQ(row->tupleSize, 1);
    // A point label named "P" goes into the first component of the
    // positions; a primitive one is an integer attribute of its own.
    std::vector<std::vector<double>> before;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        before.push_back(tupleOf(out(), AttributeOwner::Point, "P", p));
        // Builds the expected positions from the current output: the row label replaces x, while y
        // and z stay. This has to be read before "ptrowattrib" is renamed, as "ptrow" is no longer
        // written afterwards.
        before.back()[0] = tupleOf(out(), AttributeOwner::Point, "ptrow", p)[0];
    }
    setText(node, "ptrowattrib", "P");
    setText(node, "primrowattrib", "P");
    cook();
    EXPECT_EQ(out().P()->storage, geo::Storage::Float);
    ASSERT_EQ(out().pointCount(), static_cast<int64_t>(before.size()));
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "P", p), before[static_cast<size_t>(p)]) << p;
    }
    const geo::Attribute* primRow = out().findAttribute(AttributeOwner::Primitive, "P");
    ASSERT_NE(primRow, nullptr);
    EXPECT_EQ(primRow->storage, geo::Storage::Int);
}

TEST_F(SweepUvTest, EndCapsGroup) {
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 4);
    setParm(node, "addendcapsgroup", 0, 1);
    setParm(node, "addprimrow", 0, 1);
    // The group must exist even when it has no members. Type 1 adds one polygon per end, the first
    // and last primitives. Type 2 with 2 divisions adds 2 rows of 4 cells per end, so 16;
    // triangular poles change the shape of cells, not their number.
    const struct {
        int capType;
        bool poles;
        int64_t members;
    } cases[] = {{0, false, 0}, {1, false, 2}, {2, false, 16}, {2, true, 16}, {3, false, 0}};
    for (const auto& c : cases) {
        setParm(node, "endcaptype", 0, c.capType);
        setParm(node, "capdivs", 0, 2);
        setParm(node, "triangularpoles", 0, c.poles);
        cook();
        const auto members = sop_test::groupMembers(out(), AttributeOwner::Primitive, "endcaps");
        ASSERT_TRUE(members.has_value()) << c.capType;
        EXPECT_EQ(static_cast<int64_t>(members->size()), c.members) << c.capType << c.poles;
        if (c.capType == 1) {
            EXPECT_EQ(*members, (std::vector<int64_t>{0, out().primitiveCount() - 1}));
        }
        if (c.capType == 2) {
            for (const int64_t prim : *members) {
                const double row = tupleOf(out(), AttributeOwner::Primitive, "primrow", prim)[0];
                // Primitive rows count through the caps: 0 and 1 are the first cap, 2 and 3 the
                // tube, 4 and 5 the second cap.
                EXPECT_TRUE(row < 2 || row >= 4) << prim;
            }
        }
    }
}

TEST_F(SweepUvTest, PoleCellsAreLabelledByTheirCell) {
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 4);
    setParm(node, "endcaptype", 0, 2);
    setParm(node, "capdivs", 0, 1);
    setParm(node, "addprimrow", 0, 1);
    setParm(node, "addprimcol", 0, 1);
    // With one cap division the rows are cap, tube, tube, cap. Surface type 5 keeps four-sided
    // cells in the tube, giving 16 primitives. Type 4 cuts those cells into two triangles, giving
    // 4 + 8 + 8 + 4 = 24, and both halves carry their cell's row and column.
    const struct {
        int surfaceType;
        bool poles;
        std::vector<int> rows;
        std::vector<int> sizes;
    } cases[] = {
        {5,
         true,
         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
         {3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3}},
        {4,
         true,
         {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3},
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        setParm(node, "surfacetype", 0, c.surfaceType);
        setParm(node, "triangularpoles", 0, c.poles);
        cook();
        std::vector<int> rows;
        std::vector<int> sizes;
        std::vector<int> cols;
        for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
            rows.push_back(static_cast<int>(tupleOf(out(), AttributeOwner::Primitive, "primrow", prim)[0]));
            cols.push_back(static_cast<int>(tupleOf(out(), AttributeOwner::Primitive, "primcol", prim)[0]));
            sizes.push_back(out().primitiveInfo(prim).vertexCount);
        }
        EXPECT_EQ(rows, c.rows) << c.surfaceType;
        EXPECT_EQ(sizes, c.sizes) << c.surfaceType;
        // Cells in column order within each row, two triangles each
        // between the poles.
        std::vector<int> seen(4, 0);
        // Counts the primitives met so far in each row and divides by the number per cell. In a
        // split row the counts 0, 1, 2, 3 give columns 0, 0, 1, 1.
        for (size_t k = 0; k < cols.size(); ++k) {
            const int perCell = c.surfaceType == 4 && rows[k] != 0 && rows[k] != 3 ? 2 : 1;
            EXPECT_EQ(cols[k], seen[static_cast<size_t>(rows[k])]++ / perCell)
                << c.surfaceType << " primitive " << k;
        }
    }
}

// Results must not depend on leftovers from an earlier cook or on how work is shared between
// threads. The snapshots are compared exactly, so a sum whose rounding varied with the split would
// fail.
TEST_F(SweepUvTest, RepeatedAndSingleThreadedCooksAgree) {
    setParm(node, "addptrow", 0, 1);
    setParm(node, "addprimcol", 0, 1);
    setPolylines(*backbone.output(), uvColumn({0, 0.5, 2, 2.2, 4}), {uvRun(0, 5)});
    const auto snapshot = [&] {
        std::vector<double> values;
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            values.push_back(uv(v, 0));
            values.push_back(uv(v, 1));
        }
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            values.push_back(tupleOf(out(), AttributeOwner::Point, "ptrow", p)[0]);
        }
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            values.push_back(tupleOf(out(), AttributeOwner::Primitive, "primcol", p)[0]);
        }
        return values;
    };
    cook();
    const std::vector<double> first = snapshot();
    cook();
    EXPECT_EQ(snapshot(), first);
    node.releaseCookBuffers();
    cook();
    EXPECT_EQ(snapshot(), first);
    {
        // The limit lasts only as long as this object, so the inner scope keeps it from reaching
        // other tests.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        cook();
        EXPECT_EQ(snapshot(), first);
    }
}

}  // namespace
}  // namespace zv
