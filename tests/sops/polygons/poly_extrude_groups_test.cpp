/*
 * Checks which edges and primitives end up in groups when two adjacent quads are extruded,
 * together or face by face. Point numbers in the output depend on the settings, so expected edges
 * are written in source point numbers and translated by position through mapped and pointAt;
 * primitive groups are compared by number. An optional result separates a group that exists but is
 * empty from one that does not exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/internal_node.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/poly_extrude_fixture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Ids = std::vector<int64_t>;
using Edges = std::vector<std::pair<int64_t, int64_t>>;

constexpr const char* kGroupToggles[] = {"outputfrontgrp", "outputbackgrp", "outputsidegrp",
                                         "outputfrontseamgrp", "outputbackseamgrp"};

// Points 0, 1, 2 on y = 0 and 3, 4, 5 on y = 1; quads (0, 1, 4, 3) and
// (1, 2, 5, 4), extruded together by 1 towards -z.
class PolyExtrudeGroupsTest : public polyextrude_test::PolyExtrudeFixture {
public:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        setQuadGrid(input(), 2, 1);
        set("dist", 1);
    }

    // The output point at source point p's place (front: moved to z = -1);
    // -1 when there is none.
    int64_t pointAt(int64_t p, bool front) const {
        // Exact comparison works because the source lies at z = 0 and distance 1 puts the front at
        // -1 without rounding. If several points coincide, the lowest number is returned.
        const math::Vec3<float> at = position(*source.output(), p);
        for (int64_t q = 0; q < out().pointCount(); ++q) {
            const math::Vec3<float> o = position(out(), q);
            if (o.x == at.x && o.y == at.y && o.z == (front ? -1.0f : 0.0f)) {
                return q;
            }
        }
        return -1;
    }
    // Source edges in output numbers, on the source or on the front, each
    // with its smaller point first, sorted.
    Edges mapped(const Edges& edges, bool front) const {
        Edges result;
        // The output numbers can reverse the order of two points, so each pair is ordered after
        // the translation. A missing point gives -1, which makes the comparison fail.
        for (const auto& [a, b] : edges) {
            const int64_t na = pointAt(a, front);
            const int64_t nb = pointAt(b, front);
            result.emplace_back(std::min(na, nb), std::max(na, nb));
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

// The outer edges of the two quads, each of which gets a side quad; 1-4 is left out because both
// quads share it.
const Edges kBoundary = {{0, 1}, {1, 2}, {2, 5}, {4, 5}, {3, 4}, {0, 3}};

// Extruded together, the quads get no side quad on edge 1-4, so without the back faces it leaves
// the group unless another primitive uses it. The front polygons still share it, hence its front
// copy even with the back off.
TEST_F(PolyExtrudeGroupsTest, SourceEdgeGroupsKeepTheEdgesThatRemain) {
    struct Case {
        const char* what;
        bool back, copy, curveOnInterior;
        Edges kept, fronts;
    };
    const Case cases[] = {
        {"back off", false, false, false, {{0, 1}}, {}},
        {"back off with front copies", false, true, false, {{0, 1}}, {{0, 1}, {1, 4}}},
        {"back on", true, false, false, {{0, 1}, {1, 4}}, {}},
        {"interior edge on an unselected curve", false, false, true, {{0, 1}, {1, 4}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setQuadGrid(input(), 2, 1);
        if (c.curveOnInterior) {
            // The grid uses vertices 0 to 7 and primitives 0 and 1. The curve is added behind them
            // as primitive 2, on points 1 and 4, and the group "0 1" leaves it unselected.
            input().setVertexAndPrimitiveCounts(10, 3);
            input().setPrimitive(2, 8, 2, false);
            input().setVertexPoint(8, 1);
            input().setVertexPoint(9, 4);
        }
        geo::EdgeGroup* g = input().edgeGroups.create("g", false);
        g->add(4, 1);   // interior
        g->add(0, 1);   // boundary
        g->add(0, 99);  // no such point
        input().edgeGroups.create("9bad", false)->add(0, 1);
        setText(node, "group", "0 1");
        set("outputback", c.back);
        set("copyedgegroups", c.copy);
        cook();
        // Source edges and their front copies share one group, so the two translated lists are
        // merged and sorted again.
        Edges expected = mapped(c.kept, false);
        const Edges fronts = mapped(c.fronts, true);
        expected.insert(expected.end(), fronts.begin(), fronts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(edgeGroupEdges(out(), "g"), expected);
        EXPECT_EQ(edgeGroupEdges(out(), "9bad"), std::nullopt);
    }
}

TEST_F(PolyExtrudeGroupsTest, FacesAloneKeepEveryEdgeOfTheirGroups) {
    // Each face's boundary holds the shared edge, so it remains without the
    // back faces too.
    struct Case {
        const char* what;
        bool back, curveOnInterior;
    };
    const Case cases[] = {
        {"back off", false, false},
        {"back on", true, false},
        {"back off, interior edge on an unselected curve", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setQuadGrid(input(), 2, 1);
        if (c.curveOnInterior) {
            input().setVertexAndPrimitiveCounts(10, 3);
            input().setPrimitive(2, 8, 2, false);
            input().setVertexPoint(8, 1);
            input().setVertexPoint(9, 4);
        }
        geo::EdgeGroup* g = input().edgeGroups.create("g", false);
        g->add(4, 1);
        g->add(0, 1);
        g->add(2, 99);
        setText(node, "group", "0 1");
        set("splittype", 0);
        set("outputback", c.back);
        cook();
        // Edge 1-4 remains in each case, unlike when the quads are extruded together; 2-99 drops
        // out because there is no point 99.
        EXPECT_EQ(edgeGroupEdges(out(), "g"), mapped({{0, 1}, {1, 4}}, false));
    }
}

// Leaving out the back or the front moves the side quads from 4 down to 2. The side quads use the
// front points too, so the front seam survives without front polygons and is empty just for the
// back alone.
TEST_F(PolyExtrudeGroupsTest, NamedGroupsOfTheFacePath) {
    struct Case {
        const char* what;
        bool front, back, side;
        std::optional<Ids> fronts, backs, sides;
        bool frontSeam;
    };
    // Back faces first when kept, then the front polygons, then six side quads.
    const Case cases[] = {
        {"all on", true, true, true, Ids{2, 3}, Ids{0, 1}, Ids{4, 5, 6, 7, 8, 9}, true},
        {"front off", false, true, true, Ids{}, Ids{0, 1}, Ids{2, 3, 4, 5, 6, 7}, true},
        {"back off", true, false, true, Ids{0, 1}, Ids{}, Ids{2, 3, 4, 5, 6, 7}, true},
        {"back alone", false, true, false, Ids{}, Ids{0, 1}, Ids{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* toggle : kGroupToggles) {
            set(toggle, 1);
        }
        set("outputfront", c.front);
        set("outputback", c.back);
        set("outputside", c.side);
        cook();
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, "extrudeFront"), c.fronts);
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, "extrudeBack"), c.backs);
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, "extrudeSide"), c.sides);
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeFrontSeam"), c.frontSeam ? mapped(kBoundary, true) : Edges{});
        EXPECT_EQ(edgeGroupEdges(out(), "extrudeBackSeam"), mapped(kBoundary, false));
    }
}

// With the back kept, primitives 0 and 1 are back faces, 2 and 3 fronts, and 4 to 9 sides. The
// transferred members 0 and 2 are missing from the refilled group, so filling it must clear it
// first.
TEST_F(PolyExtrudeGroupsTest, GroupNamesAndGroupsThatExistAlready) {
    set("outputback", 1);
    struct Case {
        const char* what;
        bool toggle;
        const char* name;
        std::optional<Ids> members;
    };
    // The source's "extrudeSide" holds primitive 0 and reaches its back face
    // and its front copy.
    const Case cases[] = {
        {"transferred group refilled", true, "extrudeSide", Ids{4, 5, 6, 7, 8, 9}},
        {"toggle off leaves it", false, "extrudeSide", Ids{0, 2}},
        {"leading digit", true, "9side", std::nullopt},
        {"hyphen", true, "side-quads", std::nullopt},
        {"space", true, "side quads", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setQuadGrid(input(), 2, 1);
        input().addGroup(geo::AttributeOwner::Primitive, "extrudeSide", false, false)->add(0);
        set("outputsidegrp", c.toggle);
        set("outputfrontseamgrp", c.toggle);
        setText(node, "sidegrp", c.name);
        // Both outputs get the same name, one for primitives and one for edges, so an invalid name
        // is tested for both kinds while the cook still succeeds.
        setText(node, "frontseamgrp", c.name);
        cook();
        EXPECT_EQ(groupMembers(out(), geo::AttributeOwner::Primitive, c.name), c.members);
        if (!c.members) {
            EXPECT_EQ(edgeGroupEdges(out(), c.name), std::nullopt);
        }
    }
}

// Sets the parameters through InternalNode instead of the fixture's node. The names are crossed:
// front polygons go to thickenBack, back faces to thickenFront.
TEST_F(PolyExtrudeGroupsTest, ThickeningSettingsInAPrivateNode) {
    geo::Detail quads(&strings);
    setQuadGrid(quads, 2, 1);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back on" : "back off");
        // A new node for each pass, so no setting carries over from the one before.
        InternalNode<PolyExtrude> inner(5, &strings, 1);
        inner.setInput(0, quads);
        ASSERT_TRUE(inner.setFloat("dist", 0, 1));
        ASSERT_TRUE(inner.setString("frontgrp", 0, "_thi_thickenBack"));
        ASSERT_TRUE(inner.setToggle("outputbackgrp", 0, true));
        ASSERT_TRUE(inner.setString("backgrp", 0, "_thi_thickenFront"));
        ASSERT_TRUE(inner.setToggle("outputfrontgrp", 0, true));
        ASSERT_TRUE(inner.setToggle("outputfrontseamgrp", 0, true));
        ASSERT_TRUE(inner.setString("frontseamgrp", 0, "_thi_thickenBackSeam"));
        ASSERT_TRUE(inner.setToggle("outputback", 0, back));
        TrackedString text;
        ASSERT_TRUE(inner.cook(text)) << text;
        const geo::Detail& d = *inner.output();
        // Kept back faces take numbers 0 and 1 and push the fronts to 2 and 3.
        const Ids fronts = back ? Ids{2, 3} : Ids{0, 1};
        EXPECT_EQ(groupMembers(d, geo::AttributeOwner::Primitive, "_thi_thickenBack"), fronts);
        const Ids backs = back ? Ids{0, 1} : Ids{};
        EXPECT_EQ(groupMembers(d, geo::AttributeOwner::Primitive, "_thi_thickenFront"), backs);
        const std::optional<Edges> seam = edgeGroupEdges(d, "_thi_thickenBackSeam");
        ASSERT_TRUE(seam);
        // Six edges outline the two quads; the shared edge 1-4 would be a seventh.
        EXPECT_EQ(seam->size(), 6u);
        for (const auto& [a, b] : *seam) {
            EXPECT_EQ(position(d, a).z, -1.0f);
            EXPECT_EQ(position(d, b).z, -1.0f);
        }
    }
}

}  // namespace
}  // namespace zv::sop_test
