/*
 * Checks how attribute values and groups travel from the source to remeshed points, and when the
 * search for nearest input triangles runs. The fixture builds the source, hand-made remesher
 * points and the output, then transfers once in its constructor, so its tests only read results.
 * Each output point stands for a different origin: a kept point, a copy, a place on an edge, a
 * place inside a triangle, or nothing. The nearest-triangle test instead goes through a real
 * remesher run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/detail.h"
#include "geo/remesh/remesh_details.h"
#include "geo/remesh/remesh_input.h"
#include "geo/remesh/remesh_layout.h"
#include "geo/remesh/remesh_transfer.h"

namespace zv::geo::remesh {
namespace {

// Leaves the moved mark at its default, so the values come straight from the one source point.
Remesher::Point pointCopying(int32_t source) {
    Remesher::Point p;
    p.sourcePoint = source;
    return p;
}

// The fraction t runs from a to b: at 0.25 the start weighs 0.75 and the end 0.25.
Remesher::Point pointOnEdge(int32_t a, int32_t b, float t) {
    Remesher::Point p;
    p.moved = 1;
    p.segmentStart = a;
    p.segmentEnd = b;
    p.segmentT = t;
    return p;
}

// The corners weigh 1 - u - v, u and v, in that order.
Remesher::Point pointInTriangle(float u, float v) {
    Remesher::Point p;
    p.moved = 1;
    p.triangle = 0;
    p.u = u;
    p.v = v;
    return p;
}

// Source: one triangle over points 0, 1, 2. Output point 0 keeps source
// point 2; output points 1 to 5 stand for the remesher points below.
class RemeshTransferTest : public testing::Test {
public:
    RemeshTransferTest() : source(&strings), output(&strings) {
        test::setPolygons(source, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        const double zero = 0;
        Attribute* f = source.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1, 0, &zero);
        Attribute* i = source.addAttribute(AttributeOwner::Point, "i", Storage::Int, 1, 0, &zero);
        Attribute* text = source.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, &zero);
        const char* texts[] = {"a", "b", "c"};
        const double ints[] = {-1, 2, 7};
        for (int64_t p = 0; p < 3; ++p) {
            f->setFromDouble(p, 0, 10.0 * static_cast<double>(p + 1));
            i->setFromDouble(p, 0, ints[p]);
            // A string attribute stores the index that addString returns, so the text is set as a
            // number.
            text->setFromDouble(p, 0, text->addString(texts[p]));
        }
        Attribute* d = source.addAttribute(AttributeOwner::Detail, "note", Storage::String, 1, 0, &zero);
        d->setFromDouble(0, 0, d->addString("kept"));
        ElementGroup* g = source.addGroup(AttributeOwner::Point, "g", false, false);
        g->resize(3);
        // Ranges exclude their end, so the group holds points 0 and 2 but not 1.
        g->setRange(0, 1, true);
        g->setRange(2, 3, true);
        source.addGroup(AttributeOwner::Point, "empty", false, false)->resize(3);
        ElementGroup* taken = source.addGroup(AttributeOwner::Point, "taken", false, false);
        taken->resize(3);
        taken->setRange(0, 3, true);

        // Input points and source points share their numbers here, so the edge ends and corners
        // below can be read as source points.
        s.sourcePoint = {0, 1, 2};
        s.input.triangles = {0, 1, 2};
        s.remesher.points = {pointCopying(0), pointOnEdge(0, 1, 0.25f), pointOnEdge(0, 1, 0.5f),
                             pointInTriangle(0.2f, 0.5f), Remesher::Point{}};
        // ~2 keeps source point 2. The entries 0 to 4 are remesher points, which land one place
        // later, at output points 1 to 5.
        s.outputPointSource = {~2, 0, 1, 2, 3, 4};
        output.setPointCount(6);
        // The output already has a group of this name with other members, to show that the
        // transfer leaves it alone.
        ElementGroup* held = output.addGroup(AttributeOwner::Point, "taken", false, false);
        held->resize(6);
        held->setRange(5, 6, true);
        // Comes last, since it needs the points, attributes and groups above to be in place.
        transferRemeshedValues(output, source, RemeshSources(s, layout));
    }

    std::string text(const char* name, AttributeOwner owner, int64_t e) const {
        const Attribute* a = output.findAttribute(owner, name);
        TrackedString t;
        strings.get(static_cast<int32_t>(a->getAsDouble(e, 0)), t);
        return std::string(t);
    }

    StringsTable strings;
    Detail source;
    Detail output;
    Scratch s;
    Layout layout;
};

// Floats are blended, while integers and strings are taken whole from the heaviest corner. On the
// edge at 0.25, f is 0.75 * 10 + 0.25 * 20 = 12.5, yet i stays -1. Inside the triangle the weights
// 0.3, 0.2 and 0.5 give f = 22 and pick corner 2 for the rest.
TEST_F(RemeshTransferTest, PointSourceRules) {
    struct Case {
        int64_t point;
        double f;
        double i;
        const char* s;
    };
    const std::vector<Case> cases = {
        {0, 30, 7, "c"},                              // kept source point
        {1, 10, -1, "a"},                             // unmoved copy
        {2, 12.5, -1, "a"},                           // edge at 0.25
        {3, 15, -1, "a"},                             // edge at 0.5: ties keep the start
        {4, 0.3 * 10 + 0.2 * 20 + 0.5 * 30, 7, "c"},  // inside: heaviest corner
        {5, 0, 0, ""},                                // no source
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(output.findAttribute(AttributeOwner::Point, "f")->getAsDouble(c.point, 0), c.f, 1e-5)
            << c.point;
        EXPECT_EQ(output.findAttribute(AttributeOwner::Point, "i")->getAsDouble(c.point, 0), c.i) << c.point;
        EXPECT_EQ(text("s", AttributeOwner::Point, c.point), c.s) << c.point;
    }
}

TEST_F(RemeshTransferTest, GroupsAndDetail) {
    // Output 0 keeps source 2 and output 1 copies source 0, both members. Output 4 stays out
    // although members carry 0.8 of its weight, because its corner 1 is not in the group.
    EXPECT_EQ(test::pointGroupMembers(output, "g"), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(test::pointGroupMembers(output, "empty"), std::vector<int64_t>{});
    EXPECT_EQ(test::pointGroupMembers(output, "taken"), (std::vector<int64_t>{5}));
    EXPECT_EQ(text("note", AttributeOwner::Detail, 0), "kept");
}

TEST(RemeshNearestTest, SearchesOnlyForVertexOrPrimitiveData) {
    StringsTable strings;
    Detail source(&strings);
    test::setPolygons(source, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    const double zero = 0;
    source.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1, 0, &zero);
    Scratch s;
    selectRemeshedPrimitives(source, nullptr, s);
    fillInputGeometry(source, false, s);
    Options options;
    // No rounds, so the quad comes out as the two triangles it went in as, and each finds the
    // input triangle of its own number.
    options.iterations = 0;
    s.remesher.run(s.input, options);
    ASSERT_EQ(s.remesher.triangles.size(), 6u);
    findNearestTriangles(source, s);
    // Point data alone needs no nearest triangle, so the entries stay at -1.
    EXPECT_EQ(s.nearestInputTriangle, (TrackedVector<int32_t>{-1, -1}));
    source.addAttribute(AttributeOwner::Primitive, "id", Storage::Int, 1, 0, &zero);
    findNearestTriangles(source, s);
    EXPECT_EQ(s.nearestInputTriangle, (TrackedVector<int32_t>{0, 1}));
    // Without the remesher's work data there is nothing to search, so the entries fall back to -1
    // even with a primitive attribute. There are still two of them.
    s.remesher.releaseWork();
    findNearestTriangles(source, s);
    EXPECT_EQ(s.nearestInputTriangle, (TrackedVector<int32_t>{-1, -1}));
}

}  // namespace
}  // namespace zv::geo::remesh
