/*
 * Checks how a carve node puts its output together: which points and primitives survive, where new
 * points go in the numbering, and how groups and attributes follow them. A test builds its curves
 * in the source's detail, sets parameters by name, cooks, and compares the output with indices
 * worked out by hand. Points kept from the input come first, closed up in their old order, and
 * points made by the carve follow; the expected indices rest on this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/merge/merge_test_geometry.h"
#include "sops/curves/carve.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::setParm;
using Indices = std::vector<int64_t>;

// The string table is declared before the source and the node that are given its address, so it
// outlives them. SetUp connects the source while it is still without curves; each test fills it
// before cooking.
class CarveAssemblyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carve.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *carve.outputGeo(0); }
    void set(const char* name, double value) { setParm(carve, name, 0, value); }
    // cookFailure gives the text "no failure" for a cook that went through, so comparing strings
    // puts the real message into the test report.
    void cook() { ASSERT_EQ(cookFailure(carve), "no failure"); }
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        // Clearing first lets a loop rebuild the input for each case without groups or attributes
        // left from the one before.
        input().clear();
        curve_test::build(input(), points, prims);
    }
    // Extract mode at the first cut only.
    void extractAt(double u) {
        set("stdswitcher1", 1);
        set("domainu1", u);
    }
    const geo::Attribute& outAttribute(AttributeOwner owner, const char* name) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Carve carve{1, TrackedString("carve1"), &strings, 0};
};

TEST_F(CarveAssemblyTest, FreePointsStayUnlessExtractDropsThem) {
    const struct {
        const char* what;
        double tab, keepOriginal;
        int64_t points;
    } cases[] = {
        // Cut: the free point 3 and the three new points of the open piece.
        {"cut", 0, 0, 4},
        {"extract", 1, 0, 1},
        {"extract keeping the original", 1, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(curve_test::pointsOnX(4), {{0, false, {0, 1, 2}}});
        input().addGroup(AttributeOwner::Point, "all", false, false)->setRange(0, 4, true);
        set("stdswitcher1", c.tab);
        set("keepOriginal", c.keepOriginal);
        cook();
        ASSERT_EQ(out().pointCount(), c.points);
        // Works out where input point 3 ends up: nowhere (-1) when extract drops the original,
        // still at 3 when the original is kept, and at 0 after a cut, because points 0 to 2 go
        // with the carved curve.
        const int64_t free = c.tab == 1 && c.keepOriginal == 0 ? -1 : (c.tab == 1 ? 3 : 0);
        if (free >= 0) {
            EXPECT_EQ(sop_test::position(out(), free).x, 3);
        }
        // Points made by the carve come last and in no point group.
        EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "all"),
                  c.tab == 0 ? Indices{0} : (c.keepOriginal == 1 ? Indices{0, 1, 2, 3} : Indices{}));
    }
}

// A rational quadratic quarter of the unit circle.
void quarterCircle(geo::Detail& d, double middleWeight) {
    // Order 3 with knots 0, 0, 0, 1, 1, 1 is a single Bezier span, so plain Bernstein polynomials
    // describe it. The arc is a true circle only when the middle weight is the square root of 0.5.
    curve_test::build(d, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, false, {0, 1, 2}, 3, {0, 0, 0, 1, 1, 1}}});
    geo::Attribute* pw = d.addAttribute(AttributeOwner::Point, "Pw", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        pw->setFromDouble(p, 0, p == 1 ? middleWeight : 1.0);
    }
}

TEST_F(CarveAssemblyTest, NewPointsLieExactlyOnRationalCurves) {
    const double w = std::sqrt(0.5);
    for (const double u : {0.1, 0.5, 0.8}) {
        SCOPED_TRACE(u);
        input().clear();
        quarterCircle(input(), w);
        extractAt(u);
        set("keepOriginal", 1);
        cook();
        ASSERT_EQ(out().pointCount(), 4);
        // The original points keep numbers 0 to 2, so the extracted point is number 3.
        const math::Vec3<float> p = sop_test::position(out(), 3);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6);
        const double b0 = (1 - u) * (1 - u);
        const double b1 = 2 * u * (1 - u);
        const double b2 = u * u;
        // The new weight is the blend of the point weights, and the position is the weighted sum
        // divided by it. At u = 0.5 the weight is 0.25 + 0.3536 + 0.25 = 0.8536 and x is 0.6036 /
        // 0.8536 = 0.7071.
        EXPECT_NEAR(outAttribute(AttributeOwner::Point, "Pw").getAsDouble(3, 0), b0 + b1 * w + b2, 1e-6);
        EXPECT_NEAR(p.x, (b0 + b1 * w) / (b0 + b1 * w + b2), 1e-6);
    }
}

TEST_F(CarveAssemblyTest, AZeroWeightLeavesTheHomogeneousPosition) {
    // Weights 1 and -1 cancel half way: (2·1 + 4·-1) / 2 = -1 with w = 0.
    curve_test::build(input(), {{2, 0, 0}, {4, 0, 0}}, {{1, false, {0, 1}, 2, {0, 0, 1, 1}}});
    geo::Attribute* pw = input().addAttribute(AttributeOwner::Point, "Pw", Storage::Float, 1, 0, nullptr);
    pw->setFromDouble(0, 0, 1);
    pw->setFromDouble(1, 0, -1);
    extractAt(0.5);
    cook();
    ASSERT_EQ(out().pointCount(), 1);
    // Dividing by the zero weight would give an infinite x. The expected value is the undivided
    // weighted sum, and it is exact in floating point.
    EXPECT_EQ(sop_test::position(out(), 0), (math::Vec3<float>{-1, 0, 0}));
    EXPECT_EQ(outAttribute(AttributeOwner::Point, "Pw").getAsDouble(0, 0), 0);
}

TEST_F(CarveAssemblyTest, PrimitiveGroupsHoldKeptAndSharingPrimitivesInTheirOrder) {
    const std::vector<math::Vec3d> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    // The last square runs through the same four points as the first in reverse, so the two closed
    // primitives share all their points while the open curve has its own.
    build(points, {{0, true, {0, 1, 2, 3}}, {0, false, {4, 5, 6}}, {0, true, {3, 2, 1, 0}}});
    input().addGroup(AttributeOwner::Primitive, "all", false, false)->setRange(0, 3, true);
    geo::ElementGroup* ordered = input().addGroup(AttributeOwner::Primitive, "ordered", true, false);
    ordered->add(2);
    ordered->add(1);
    ordered->add(0);
    set("keepout", 1);
    cook();
    // The closed squares re-open as one piece each; the open curve gives two.
    ASSERT_EQ(out().primitiveCount(), 4);
    // Output 0 and 3 are the re-opened squares; 1 and 2 are the two pieces of the open curve,
    // which lose their group membership.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "all"), (Indices{0, 3}));
    const geo::ElementGroup* made =
        out().groupTables[static_cast<size_t>(AttributeOwner::Primitive)].find("ordered");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->ordered);
    // The input order 2, 1, 0 maps to 3, nothing, 0: the member order survives and the split curve
    // drops out.
    EXPECT_EQ(Indices(made->order.begin(), made->order.end()), (Indices{3, 0}));
}

TEST_F(CarveAssemblyTest, PointAndVertexGroupsComeOutUnorderedWithWholeMembersOnly) {
    build(curve_test::pointsOnX(6), {{0, false, {0, 1, 2}}, {0, false, {3, 4, 5}}});
    geo::ElementGroup* points = input().addGroup(AttributeOwner::Point, "pts", true, false);
    geo::ElementGroup* vertices = input().addGroup(AttributeOwner::Vertex, "vts", true, false);
    for (const int64_t e : {5, 0, 1, 3}) {
        points->add(e);
        vertices->add(e);
    }
    sop_test::setText(carve, "group", "0");
    set("domainu1", 0.25);
    cook();
    // Kept points 3, 4, 5 first, then the new points of the piece of
    // primitive 0 at x = 0.5, 1, 2, whose last two vertices are input
    // vertices 1 and 2 alone.
    ASSERT_EQ(out().pointCount(), 6);
    for (const char* name : {"pts", "vts"}) {
        const auto owner = name[0] == 'p' ? AttributeOwner::Point : AttributeOwner::Vertex;
        EXPECT_FALSE(out().groupTables[static_cast<size_t>(owner)].find(name)->ordered) << name;
    }
    // Input points 3 and 5 are now 0 and 2. Input points 0 and 1 were members too, but the new
    // points enter no point group, not even the one lying at the place of point 1.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "pts"), (Indices{0, 2}));
    // Output vertex 0 blends input vertices 0 and 1 and stays out although both are members.
    // Vertex 1 is input vertex 1 alone and stays in; 3 and 5 are input vertices 3 and 5 of the
    // untouched curve.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "vts"), (Indices{1, 3, 5}));
}

TEST_F(CarveAssemblyTest, EdgeGroupsKeepEdgesBetweenKeptPoints) {
    build(curve_test::pointsOnX(6), {{0, false, {0, 1, 2}}, {0, false, {3, 4, 5}}});
    geo::EdgeGroup* edges = input().edgeGroups.create("e", false);
    edges->add(0, 1);
    edges->add(3, 5);
    edges->add(4, 5);
    sop_test::setText(carve, "group", "0");
    cook();
    // Points 3, 4, 5 become 0, 1, 2, so edges 3-5 and 4-5 turn into 0-2 and 1-2. Edge 0-1 belonged
    // to the carved curve, whose points are gone.
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "e"),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 2}, {1, 2}}));
}

TEST_F(CarveAssemblyTest, NewPointsTakeTheHeaviestStringAndExactIntegers) {
    // 2^53 + 1 is the smallest positive integer a double cannot hold, so a value that passed
    // through a double on its way would come out changed.
    const long long big = (1LL << 53) + 1;
    const struct {
        double u;
        const char* name;
        long long value;
    } cases[] = {
        // Parameter 0.2 is 0.4 of the first span: point 0 weighs 0.6.
        {0.2, "first", big},
        {0.3, "second", big - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        build(curve_test::pointsOnX(3), {{0, false, {0, 1, 2}}});
        geo::Attribute* name =
            input().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
        test::setString(*name, 0, "first");
        test::setString(*name, 1, "second");
        test::setString(*name, 2, "third");
        const double zero = 0;
        geo::Attribute* wide =
            input().addAttribute(AttributeOwner::Point, "wide", Storage::Int64, 1, 0, &zero);
        for (int64_t p = 0; p < 3; ++p) {
            // Values are set through the typed array because setFromDouble would round them. The
            // three points get big, big - 1 and big - 2.
            std::get<geo::PageAttribute<long long>>(wide->values).set(p, 0, big - p);
        }
        extractAt(c.u);
        set("keepOriginal", 1);
        cook();
        ASSERT_EQ(out().pointCount(), 4);
        EXPECT_EQ(test::stringValue(outAttribute(AttributeOwner::Point, "name"), 3), c.name);
        const auto& values =
            std::get<geo::PageAttribute<long long>>(outAttribute(AttributeOwner::Point, "wide").values);
        for (int64_t p = 0; p < 3; ++p) {
            EXPECT_EQ(values.get(p, 0), big - p) << p;
        }
        // The new point takes the integer of its heaviest source point whole instead of a blend.
        // At 0.3, which is 0.6 of the first span, point 1 weighs 0.6 and gives big - 1.
        EXPECT_EQ(values.get(3, 0), c.value);
    }
}

}  // namespace
}  // namespace zv
