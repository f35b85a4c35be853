/*
 * Checks what Ray copies from the place a ray hits onto the output point. Three points shoot
 * straight down at one quad whose attributes and groups have known values; each test switches on
 * some imports, cooks and compares all three points. Floating-point values are blended by corner
 * weight, integers and strings come from the heaviest corner, and the point that misses gets 0 or
 * an empty string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/deform/ray.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// A double cannot hold 2^53 + 1 and would round it to 2^53, so a copy that passes through double
// is caught.
constexpr long long kBig = (1LL << 53) + 1;

// One collision quad of side 2 at y = 0 with attributes and groups of every
// owner; three output points: at the quad's centre, beyond it, and at
// (u, v) = (0.625, 0.75) where corner 2 weighs most.
class RayImportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ray.connect(0, &points, 0));
        ASSERT_TRUE(ray.connect(1, &collision, 0));
        points.setPoints({{0, 1, 0}, {5, 1, 5}, {0.5, 1, 0.25}});
        buildCollision(*collision.output());
        // Direction method 0 uses the vector dir. Only its y is set; x and z keep their default of
        // 0, so the rays fall straight down.
        setParm(ray, "dirmethod", 0, 0);
        setParm(ray, "dir", 1, -1);
    }

    static void buildCollision(geo::Detail& d) {
        d.setPointCount(4);
        d.setVertexAndPrimitiveCounts(4, 1);
        // Point c is also vertex c and corner c. In this order u runs along z and v along x, so x
        // = 0.5, z = 0.25 gives u = 1.25 / 2 = 0.625 and v = 1.5 / 2 = 0.75.
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            d.P()->setFromDouble(c, 0, corners[c][0]);
            d.P()->setFromDouble(c, 2, corners[c][1]);
            d.setVertexPoint(c, c);
        }
        d.setPrimitive(0, 0, 4, true);
        const auto add = [&](geo::AttributeOwner owner, const char* name, geo::Storage storage) {
            return d.addAttribute(owner, name, storage, 1, 0, nullptr);
        };
        geo::Attribute* w = add(geo::AttributeOwner::Point, "w", geo::Storage::Float);
        geo::Attribute* k = add(geo::AttributeOwner::Point, "k", geo::Storage::Int);
        geo::Attribute* s = add(geo::AttributeOwner::Point, "s", geo::Storage::String);
        geo::Attribute* big = add(geo::AttributeOwner::Point, "big", geo::Storage::Int64);
        geo::Attribute* vw = add(geo::AttributeOwner::Vertex, "vw", geo::Storage::Double);
        const char* const texts[] = {"a", "b", "c", "d"};
        for (int c = 0; c < 4; ++c) {
            w->setFromDouble(c, 0, 4.0 * c);
            k->setFromDouble(c, 0, 10.0 * (c + 1));
            vw->setFromDouble(c, 0, c);
            // A string attribute stores integer handles, so the text is registered first and its
            // handle is written.
            std::get<geo::PageAttribute<int>>(s->values).set(c, 0, s->addString(texts[c]));
            // Written through the typed pages, because setFromDouble would lose the last bit.
            std::get<geo::PageAttribute<long long>>(big->values).set(c, 0, kBig + c);
        }
        add(geo::AttributeOwner::Primitive, "id", geo::Storage::Int)->setFromDouble(0, 0, 7);
        add(geo::AttributeOwner::Primitive, "x", geo::Storage::Int)->setFromDouble(0, 0, 9);
        // Shares its name with the primitive attribute above but differs in storage, so the output
        // shows which class won.
        add(geo::AttributeOwner::Point, "x", geo::Storage::Float);
        add(geo::AttributeOwner::Detail, "dd", geo::Storage::Float)->setFromDouble(0, 0, 2.5);
        // Only corner 0 is a member: the centre hit joins the group, and the hit nearest corner 2
        // does not.
        d.addGroup(geo::AttributeOwner::Point, "g", false, false)->add(0);
        // Contains every corner, so its absence from the output can only come from its being
        // hidden.
        geo::ElementGroup* hidden = d.addGroup(geo::AttributeOwner::Point, "hidden", false, true);
        hidden->setRange(0, 4, true);
        geo::ElementGroup* pg = d.addGroup(geo::AttributeOwner::Primitive, "pg", false, false);
        pg->add(0);
    }

    const geo::Detail& out() const { return *ray.outputGeo(0); }
    const geo::Attribute* attribute(const char* name) const {
        return out().findAttribute(geo::AttributeOwner::Point, name);
    }
    // A missing attribute gives an empty list, which fails the comparison instead of crashing.
    std::vector<double> values(const char* name) const {
        const geo::Attribute* a = attribute(name);
        std::vector<double> v;
        for (int64_t p = 0; a && p < 3; ++p) {
            v.push_back(a->getAsDouble(p, 0));
        }
        return v;
    }
    // The attribute must exist and hold strings; neither is checked here.
    std::string text(const char* name, int64_t p) const {
        const geo::Attribute* a = attribute(name);
        std::string t;
        strings.get(std::get<geo::PageAttribute<int>>(a->values).get(p, 0), t);
        return t;
    }

    StringsTable strings;
    sop_test::SourceSop points{&strings, 7};
    sop_test::SourceSop collision{&strings, 8};
    Ray ray{1, TrackedString("ray1"), &strings, 0};
};

TEST_F(RayImportTest, PointAttributes) {
    setParm(ray, "getptattribs", 0, 1);
    ASSERT_EQ(cookFailure(ray), "no failure");
    // The centre weighs each corner 0.25: (0 + 4 + 8 + 12) / 4 = 6. The third point weighs corners
    // 0 to 3 by 0.09375, 0.28125, 0.46875 and 0.15625, which gives 6.75.
    EXPECT_EQ(values("w"), (std::vector<double>{6, 0, 4 * (0.28125 + 2 * 0.46875 + 3 * 0.15625)}));
    // At the centre the four weights tie and corner 0 wins, hence 10; the third point takes 30
    // from corner 2.
    EXPECT_EQ(values("k"), (std::vector<double>{10, 0, 30}));
    EXPECT_EQ(text("s", 0), "a");
    EXPECT_EQ(text("s", 2), "c");
    EXPECT_EQ(std::get<geo::PageAttribute<long long>>(attribute("big")->values).get(0, 0), kBig);
    EXPECT_EQ(attribute("vw"), nullptr);
    EXPECT_EQ(attribute("id"), nullptr);
    EXPECT_EQ(sop_test::position(out(), 0), (math::Vec3<float>{0, 0, 0}));
}

// Once a vertex pattern is set, point integers and strings are still created but hold 0 and "",
// while point floats are blended as before.
TEST_F(RayImportTest, VertexPatternZeroesIntegerAndStringPointAttributes) {
    setParm(ray, "getptattribs", 0, 1);
    setText(ray, "vertexattribnames", "*");
    ASSERT_EQ(cookFailure(ray), "no failure");
    EXPECT_EQ(values("k"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(values("w")[0], 6.0);
    EXPECT_EQ(text("s", 0), "");
    EXPECT_EQ(values("vw"), (std::vector<double>{1.5, 0, 0.28125 + 2 * 0.46875 + 3 * 0.15625}));
}

// Point, primitive and detail imports are on together. The primitive "x" replaces the point "x",
// storage included, and even the detail value reaches only the points that hit.
TEST_F(RayImportTest, PrimitiveAndDetailAttributesAndALaterClassReplacing) {
    setParm(ray, "getptattribs", 0, 1);
    setText(ray, "primitiveattribnames", "id x");
    setText(ray, "detailattribnames", "*");
    ASSERT_EQ(cookFailure(ray), "no failure");
    EXPECT_EQ(values("id"), (std::vector<double>{7, 0, 7}));
    EXPECT_EQ(values("dd"), (std::vector<double>{2.5, 0, 2.5}));
    EXPECT_EQ(attribute("x")->storage, geo::Storage::Int);
    EXPECT_EQ(values("x"), (std::vector<double>{9, 0, 9}));
}

TEST_F(RayImportTest, Groups) {
    struct Case {
        const char* what;
        bool vertexPattern;
        // The optional separates a group that does not exist, nullopt, from one that exists
        // without members, an empty list. The second case expects the latter.
        std::optional<std::vector<int64_t>> g;
    };
    const Case cases[] = {
        {"heaviest corner", false, std::vector<int64_t>{0}},
        {"removed under a vertex pattern", true, std::vector<int64_t>{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The node is reused, so the second case also shows that the member from the first cook
        // does not linger.
        setParm(ray, "getptattribs", 0, c.vertexPattern ? 1 : 0);
        setText(ray, "vertexattribnames", c.vertexPattern ? "*" : "");
        setParm(ray, "gethitgroups", 0, 1);
        setText(ray, "primitivegroupnames", "pg");
        ASSERT_EQ(cookFailure(ray), "no failure");
        EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "g"), c.g);
        // Both hits lie on primitive 0, and the corner weights play no part for a primitive group.
        EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "pg"),
                  (std::vector<int64_t>{0, 2}));
        EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "hidden"), std::nullopt);
    }
}

}  // namespace
}  // namespace zv
