/*
 * Checks what Skin writes beside the shape of the surface: which input points and polylines stay,
 * and how attributes and groups reach the new elements. The fixture connects source u to input 0,
 * and tests that need a second family fill v and connect it themselves. Kept polylines and their
 * points come ahead of the surface, so many expected indices are offsets past them. When rows
 * differ in length, the shorter one gains made samples. In the tests, float values on these are
 * means of their neighbours, while integers and strings are copied only to samples that stem from
 * an input vertex.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::position;
using sop_test::primPoints;
using sop_test::tupleOf;
using Points = std::vector<std::array<double, 3>>;

class SkinOutput : public testing::Test {
public:
    SkinOutput() : u(&strings, 9), v(&strings, 10), node(11, TrackedString("skin1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &u, 0)); }

    geo::Detail& in0() { return *u.output(); }
    geo::Detail& in1() { return *v.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // A failed ASSERT in here returns from this helper alone; the calling test goes on with its
    // own checks.
    void cook() { ASSERT_EQ(sop_test::cookFailure(node), "no failure"); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void text(const char* name, const char* t) { sop_test::setText(node, name, t); }

    // Polylines of the given lengths along x, polyline i at y = i; extra
    // points that no polyline uses follow.
    static void lines(geo::Detail& d, const std::vector<int>& lengths, int unused = 0, bool closed = false) {
        // Lengths {3, 2} give the curves {0, 1, 2} and {3, 4}. The unused points come last, so
        // they do not shift the indices of the polylines' points.
        Points points;
        std::vector<std::vector<int64_t>> curves;
        for (size_t i = 0; i < lengths.size(); ++i) {
            std::vector<int64_t> curve;
            for (int k = 0; k < lengths[i]; ++k) {
                curve.push_back(static_cast<int64_t>(points.size()));
                points.push_back({double(k), double(i), 0});
            }
            curves.push_back(curve);
        }
        for (int k = 0; k < unused; ++k) {
            points.push_back({-1, -1, double(k)});
        }
        sop_test::setPolylines(d, points, curves, closed);
    }

    // Curves across the polylines of lines(): curve c through (c, i, 1) for
    // each of count rows i.
    static void across(geo::Detail& d, int curves, int count, int unused = 0) {
        Points points;
        std::vector<std::vector<int64_t>> list;
        for (int c = 0; c < curves; ++c) {
            std::vector<int64_t> curve;
            for (int i = 0; i < count; ++i) {
                curve.push_back(static_cast<int64_t>(points.size()));
                // Point i of curve c lies directly over point c of row i in lines(), one unit away
                // in z, so that a blend of both families is easy to tell from either of them.
                points.push_back({double(c), double(i), 1});
            }
            list.push_back(curve);
        }
        for (int k = 0; k < unused; ++k) {
            points.push_back({-5, -5, -5});
        }
        sop_test::setPolylines(d, points, list);
    }

    StringsTable strings;
    sop_test::SourceSop u;
    sop_test::SourceSop v;
    Skin node;
};

// One input layout with the choices made on the node and the counts expected in the output. The
// fields from lengths to acrossCurves set the cook up; those after them are checked.
struct BaseCase {
    const char* name;
    std::vector<int> lengths;
    int unused;
    bool keep;
    int skinops;
    const char* uprims;
    const char* vprims;
    // Curves of input 1 (0: unconnected).
    int acrossCurves;
    int64_t points, primitives;
    // Polylines of input 0 or 1 left ahead of the surface, their vertex counts.
    std::vector<int> leading;
};

class SkinBase : public SkinOutput, public testing::WithParamInterface<BaseCase> {};

TEST_P(SkinBase, KeepsWhatTheSkinDoesNotConsume) {
    const BaseCase& c = GetParam();
    lines(in0(), c.lengths, c.unused);
    if (c.acrossCurves > 0) {
        // Input 1 also gets one point that no curve uses. The expected counts do not include it,
        // unlike the unused point of input 0, which stays.
        across(in1(), c.acrossCurves, 3, 1);
        ASSERT_TRUE(node.connect(1, &v, 0));
    }
    set("prim", c.keep ? 1 : 0);
    set("skinops", c.skinops);
    text("uprims", c.uprims);
    text("vprims", c.vprims);
    cook();
    EXPECT_EQ(out().pointCount(), c.points);
    ASSERT_EQ(out().primitiveCount(), c.primitives);
    for (size_t p = 0; p < c.leading.size(); ++p) {
        EXPECT_EQ(out().primitiveInfo(static_cast<int64_t>(p)).vertexCount, c.leading[p]) << p;
        EXPECT_FALSE(out().primitiveInfo(static_cast<int64_t>(p)).closed) << p;
    }
    // The surface starts right after the leading polylines, and its first primitive must be a
    // closed quad.
    const int64_t p = static_cast<int64_t>(c.leading.size());
    EXPECT_EQ(out().primitiveInfo(p).vertexCount, 4) << "first face";
    EXPECT_TRUE(out().primitiveInfo(p).closed);
}

// Three points per row make two quads per band. In the first case five rows go in pairs: 4 quads,
// and the fifth row stays with its 3 points, giving 5 primitives on 15 points. Four kept rows add
// 12 points and 4 primitives to the 12 points and 6 quads of their surface, hence 24 and 10. With
// V curves kept too, 9 + 9 + 9 points make 27.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinBase,
    testing::Values(
        BaseCase{"LoneFifthStays", {3, 3, 3, 3, 3}, 0, false, 1, "", "", 0, 15, 5, {3}},
        BaseCase{"UnusedPointStays", {3, 3, 3, 3}, 1, false, 0, "", "", 0, 13, 6, {}},
        BaseCase{"UnchosenStaysAhead", {3, 3, 3, 3, 2}, 0, false, 0, "0-3", "", 0, 14, 7, {2}},
        BaseCase{"KeptAheadOfTheSurface", {3, 3, 3, 3}, 0, true, 0, "", "", 0, 24, 10, {3, 3, 3, 3}},
        BaseCase{"KeptWithTheVCurves", {3, 3, 3}, 0, true, 0, "", "", 3, 27, 10, {3, 3, 3, 3, 3, 3}},
        BaseCase{"VCurvesOfInputOneNotKept", {3, 3, 3}, 0, false, 0, "", "", 3, 9, 4, {}},
        BaseCase{"VCurvesOfInputZeroConsumed", {3, 3, 3, 3, 3, 3}, 0, false, 0, "0-2", "3-5", 0, 9, 4, {}}),
    [](const testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

// Stored values that are not whole numbers: "prim" keeps the cross sections
// for any value but 0.
TEST_F(SkinOutput, KeepPrimitivesIsOnForAnyValueButZero) {
    lines(in0(), {3, 3, 3, 3}, 0);
    const auto counts = [&](double keep) {
        // Written past setParm, so the fraction is stored as it is. Cut to an integer, 0.5 and
        // -0.25 would both read as off.
        node.findParm("prim")->values[0] = keep;
        cook();
        return std::pair{out().pointCount(), out().primitiveCount()};
    };
    // Four rows of three points are kept beside a grid of the same size: 12 + 12 points, and 4
    // polylines with 6 quads.
    const std::pair<int64_t, int64_t> kept{24, 10};
    EXPECT_EQ(counts(1), kept);
    EXPECT_EQ(counts(0.5), kept);
    EXPECT_EQ(counts(-0.25), kept);
    EXPECT_NE(counts(0), kept);
}

TEST_F(SkinOutput, PointsOfAnUnchosenPrimitiveStayWhenSkinnedOnesShareThem) {
    Points points;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            points.push_back({double(k), double(i), 0});
        }
    }
    // Polyline 4 runs through the first point of row 0 and the last of row 1.
    sop_test::setPolylines(in0(), points, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {0, 5}});
    text("uprims", "0-3");
    cook();
    // The unchosen polyline keeps the two points it uses, although rows 0 and 1 are consumed; the
    // grid has 12 new points of its own. The two kept ones are renumbered, so input points 0 and 5
    // become 0 and 1.
    ASSERT_EQ(out().pointCount(), 2 + 12);
    ASSERT_EQ(out().primitiveCount(), 1 + 6);
    ASSERT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(position(out(), 0), position(in0(), 0));
    EXPECT_EQ(position(out(), 1), position(in0(), 5));
}

TEST_F(SkinOutput, AttributesOfInputOneOnlyAreAddedWithTheirDefaults) {
    lines(in0(), {3, 3, 3});
    across(in1(), 3, 3);
    // Neither 0 nor the 9 written below, so the result shows whether the default, a zero or a
    // value of input 1 arrived.
    const double w = 4.5;
    in1().addAttribute(AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, &w)->setFromDouble(0, 0, 9);
    in1().addAttribute(AttributeOwner::Vertex, "k", geo::Storage::Int, 2, 0, nullptr)->setFromDouble(0, 0, 3);
    ASSERT_TRUE(node.connect(1, &v, 0));
    cook();
    ASSERT_EQ(out().pointCount(), 9);
    for (int64_t p = 0; p < 9; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "w", p), std::vector<double>{4.5}) << p;
    }
    // No defaults were given for "k", so both components are 0, and the 3 written on input 1 does
    // not appear.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "k", 0), (std::vector<double>{0, 0}));
}

TEST_F(SkinOutput, TwoDirectionsRunHalfwayBetweenTheFamilies) {
    lines(in0(), {3, 3, 3});
    across(in1(), 3, 3);
    ASSERT_TRUE(node.connect(1, &v, 0));
    cook();
    for (int64_t p = 0; p < 9; ++p) {
        // Point p sits in row p / 3 and column p % 3. The rows lie at z = 0 and the curves across
        // at z = 1, so the even blend is exactly 0.5.
        sop_test::expectNear(position(out(), p), {double(p % 3), double(p / 3), 0.5}, 0, "blended");
    }
}

// A row of five points beside a row of two, lengthened: new points 0 .. 4,
// then A 5, B 6 and the made M1 7, M2 8, M3 9.
class SkinValues : public SkinOutput {
protected:
    // The base SetUp has to run as well, since it connects the source. In the lengthened row the
    // samples run A, M2, M1, M3, B, so their point numbers along the row are 5, 8, 7, 9, 6.
    void SetUp() override {
        SkinOutput::SetUp();
        lines(in0(), {5, 2});
    }
    geo::Attribute* pointAttribute(const char* name, geo::Storage storage, int64_t size = 1,
                                   const double* defaults = nullptr) {
        return in0().addAttribute(AttributeOwner::Point, name, storage, size, 0, defaults);
    }
};

TEST_F(SkinValues, FloatsBlendAlongTheLengthenedRow) {
    geo::Attribute* a = pointAttribute("w", geo::Storage::Float);
    a->setFromDouble(5, 0, 0);
    a->setFromDouble(6, 0, 1);
    // Vertices 5 and 6 are the two of the short row, numbered like its points because each vertex
    // here has a point of its own.
    geo::Attribute* f = in0().addAttribute(AttributeOwner::Vertex, "f", geo::Storage::Float, 1, 0, nullptr);
    f->setFromDouble(5, 0, 0);
    f->setFromDouble(6, 0, 1);
    geo::Attribute* d = pointAttribute("d", geo::Storage::Double);
    d->setFromDouble(5, 0, 1);
    // The difference of 2 to the power -40 is far below what a float can hold beside 1, so it
    // would vanish if the blend went through floats.
    d->setFromDouble(6, 0, 1 + std::ldexp(1.0, -40));
    cook();
    // In point order A, B, M1, M2, M3: M1 is the mean of A and B, M2 that of A and M1, and M3 that
    // of M1 and B.
    const double expected[] = {0, 1, 0.5, 0.25, 0.75};
    for (int64_t p = 5; p < 10; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "w", p), std::vector<double>{expected[p - 5]}) << p;
    }
    // The first quad of the second row of cells runs A, M2, ... : vertex
    // values follow their samples.
    ASSERT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 8, 5}));
    // Vertex 2 of this quad lies on point 8, which is M2, and vertex 3 on point 5, which is A.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "f", 2), std::vector<double>{0.25});
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "f", 3), std::vector<double>{0});
    // Means of doubles keep every bit: M2 = (A + M1) / 2.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "d", 8)[0], 1 + std::ldexp(1.0, -42));
}

TEST_F(SkinValues, EveryNewVertexAndPointFollowsItsSampleAcrossPagesAndSets) {
    // Sets of five rows of mixed lengths, pages of vertices spanning grids:
    // "f" and "w" repeat the position, so a blended sample keeps f == P and
    // w == P.x; "n" names the source vertex and stays 0 on made samples.
    Points points;
    std::vector<std::vector<int64_t>> curves;
    for (int i = 0; i < 24; ++i) {
        std::vector<int64_t> curve;
        // The lengths jump about, starting with 2, 39, 76, 113 and 150, so a set of five rows
        // mixes short and long ones and needs many made samples.
        for (int k = 0; k < 2 + (i * 37) % 150; ++k) {
            curve.push_back(static_cast<int64_t>(points.size()));
            points.push_back({k * 0.37 + i * 0.01, double(i), std::sin(k * 0.5)});
        }
        curves.push_back(curve);
    }
    sop_test::setPolylines(in0(), points, curves);
    geo::Attribute* f = in0().addAttribute(AttributeOwner::Vertex, "f", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* n = in0().addAttribute(AttributeOwner::Vertex, "n", geo::Storage::Int, 1, 0, nullptr);
    geo::Attribute* w = pointAttribute("w", geo::Storage::Float);
    for (int64_t v = 0; v < in0().vertexCount(); ++v) {
        const math::Vec3<float> p = position(in0(), in0().vertexPoint.get(v, 0));
        f->setFromDouble(v, 0, p.x);
        f->setFromDouble(v, 1, p.y);
        f->setFromDouble(v, 2, p.z);
        // Stores the vertex number plus 1, which leaves 0 free to mean that a sample has no source
        // vertex.
        n->setFromDouble(v, 0, static_cast<double>(v + 1));
        w->setFromDouble(in0().vertexPoint.get(v, 0), 0, p.x);
    }
    set("skinops", 1);
    set("inc", 5);
    // Runs through the connectivities 0 to 6 on the same node, each laying out its vertices over
    // the same samples in its own way.
    for (int c = 0; c <= 6; ++c) {
        set("surftype", c);
        cook();
        ASSERT_GT(out().vertexCount(), 2048) << c;
        int64_t made = 0;
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            const int64_t point = out().vertexPoint.get(v, 0);
            const math::Vec3<float> p = position(out(), point);
            // Exact equality holds even for made samples: "f" starts out equal to the position,
            // and the same means of the same floats give the same result.
            ASSERT_EQ(tupleOf(out(), AttributeOwner::Vertex, "f", v), (std::vector<double>{p.x, p.y, p.z}))
                << "connectivity " << c << " vertex " << v;
            ASSERT_EQ(tupleOf(out(), AttributeOwner::Point, "w", point), std::vector<double>{p.x});
            // Undoes the offset of 1, so a made sample yields -1 and a real one the index of its
            // input vertex.
            const int64_t source =
                static_cast<int64_t>(tupleOf(out(), AttributeOwner::Vertex, "n", v)[0]) - 1;
            if (source < 0) {
                ++made;
                continue;
            }
            const math::Vec3<float> q = position(in0(), in0().vertexPoint.get(source, 0));
            // A sample with a source must sit exactly where that vertex was, which shows that "n"
            // was taken from the right one.
            ASSERT_TRUE(q.x == p.x && q.y == p.y && q.z == p.z) << "connectivity " << c << " vertex " << v;
        }
        // Without made samples the checks on blending would prove nothing.
        EXPECT_GT(made, 0) << c;
    }
}

TEST_F(SkinValues, IntegersAreCopiedToSourceSamplesOnly) {
    // A default other than 0 tells a made sample that took the default from one that was merely
    // zeroed.
    const double seven = 7;
    geo::Attribute* a = pointAttribute("n", geo::Storage::Int, 1, &seven);
    a->setFromDouble(5, 0, 3);
    a->setFromDouble(6, 0, -4);
    geo::Attribute* big = pointAttribute("id", geo::Storage::Int64);
    // This value needs 61 bits and a double holds 53, so the last 1 would be lost on the way
    // through setFromDouble. It is therefore written to and read from the typed pages directly.
    std::get<geo::PageAttribute<long long>>(big->values).set(6, (1LL << 60) + 1);
    cook();
    // Points 5 and 6 are A and B with their own values. The made points 7 to 9 get the default 7
    // and not a mean of 3 and -4.
    const double expected[] = {3, -4, 7, 7, 7};
    for (int64_t p = 5; p < 10; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "n", p), std::vector<double>{expected[p - 5]}) << p;
    }
    const geo::Attribute* copied = out().findAttribute(AttributeOwner::Point, "id");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::get<geo::PageAttribute<long long>>(copied->values).get(6, 0), (1LL << 60) + 1);
}

TEST_F(SkinValues, StringsReachSourceSamplesOnly) {
    geo::Attribute* a = pointAttribute("name", geo::Storage::String);
    // The pages hold integer handles, and the text is kept apart: addString returns the handle to
    // store, and textOf below turns one back into text through the string table.
    std::get<geo::PageAttribute<int>>(a->values).set(5, 0, a->addString("left"));
    std::get<geo::PageAttribute<int>>(a->values).set(6, 0, a->addString("right"));
    cook();
    const geo::Attribute* s = out().findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(s, nullptr);
    const auto textOf = [&](int64_t p) {
        std::string t;
        strings.get(std::get<geo::PageAttribute<int>>(s->values).get(p, 0), t);
        return t;
    };
    EXPECT_EQ(textOf(5), "left");
    EXPECT_EQ(textOf(6), "right");
    // M1 and M3 take neither "left" nor "right", since there is no mean of two strings.
    EXPECT_EQ(textOf(7), "");
    EXPECT_EQ(textOf(9), "");
}

TEST_F(SkinValues, PrimitiveAttributesKeepTheirDefaults) {
    const double three = 3;
    in0()
        .addAttribute(AttributeOwner::Primitive, "c", geo::Storage::Float, 1, 0, &three)
        ->setFromDouble(1, 0, 8);
    cook();
    ASSERT_EQ(out().primitiveCount(), 4);
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "c", p), std::vector<double>{3}) << p;
    }
}

TEST_F(SkinOutput, PointGroupsTakePrimarySamplesInGridOrder) {
    // An open row and a closed one of three points: the closed row's first
    // point repeats at the end without joining.
    Points points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    sop_test::setPolylines(in0(), points, {{0, 1, 2}, {3, 4, 5}});
    // Closes the second polyline alone, as setPolylines would close either both or none.
    in0().primClosed.set(1, 1);
    for (const bool ordered : {false, true}) {
        // The group of the round before has to go so that the name can be added again with the
        // other kind of order.
        in0().groupTables[0].remove("g");
        geo::ElementGroup* g = in0().addGroup(AttributeOwner::Point, "g", ordered, false);
        ASSERT_NE(g, nullptr);
        // Added as 3 and then 1, against the order of the grid, so an order list copied from the
        // input would show up below as {3, 1}.
        g->add(3);
        g->add(1);
        cook();
        // Samples 0 1 2 of the open row, 3 4 5 and the repeat 6 of the
        // closed one, then the made 7.
        EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Point, "g"), (std::vector<int64_t>{1, 3}));
        const geo::ElementGroup* o = out().groupTables[0].find("g");
        ASSERT_NE(o, nullptr);
        if (ordered) {
            // Sample 6 repeats point 3 at the seam but does not become a member, and the order
            // follows the grid instead of the order of adding.
            EXPECT_EQ(std::vector<int64_t>(o->order.begin(), o->order.end()), (std::vector<int64_t>{1, 3}));
        }
    }
}

TEST_F(SkinOutput, VertexValuesAreEqualAtEveryUseOfASample) {
    // A closed square beside an open row: the seam repeats the square's
    // first vertex.
    Points points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1},
                     {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}};
    sop_test::setPolylines(in0(), points, {{0, 1, 2, 3}, {4, 5, 6, 7, 8}});
    // With its seam repeated the square gives five samples, as many as the open row has, so this
    // grid has no made samples.
    in0().primClosed.set(0, 1);
    geo::Attribute* f = in0().addAttribute(AttributeOwner::Vertex, "f", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* n = in0().addAttribute(AttributeOwner::Vertex, "n", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t w = 0; w < 9; ++w) {
        // Values start at 10 and 20, so each one names its vertex and none can be taken for a
        // default of 0.
        f->setFromDouble(w, 0, 10 + w);
        n->setFromDouble(w, 0, 20 + w);
    }
    cook();
    ASSERT_EQ(out().primitiveCount(), 4);
    // The last quad runs over the seam: row 0 columns 3 and 4 (the repeat).
    EXPECT_EQ(primPoints(out(), 3), (std::vector<int64_t>{3, 4, 9, 8}));
    const int64_t last = out().primitiveInfo(3).start;
    // The second vertex of the last quad lies on point 4, the repeat of the square's first vertex,
    // and so has that vertex's 10. The third lies on point 9, the end of the open row, with the 18
    // of vertex 8.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "f", last + 1), std::vector<double>{10});
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "n", last + 1), std::vector<double>{20});
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "f", last + 2), std::vector<double>{18});
    // Every vertex on one point holds one value.
    std::vector<double> atPoint(static_cast<size_t>(out().pointCount()), -1);
    for (int64_t w = 0; w < out().vertexCount(); ++w) {
        const double value = tupleOf(out(), AttributeOwner::Vertex, "f", w)[0];
        double& seen = atPoint[static_cast<size_t>(out().vertexPoint.get(w, 0))];
        // Every real value is at least 10, so the initial -1 marks a point not met before; its
        // first vertex only records the value.
        if (seen >= 0) {
            EXPECT_EQ(seen, value) << w;
        }
        seen = value;
    }
}

}  // namespace
}  // namespace zv
