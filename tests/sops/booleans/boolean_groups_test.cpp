/*
 * Builds two small solids or sheets as inputs A and B, cooks a Boolean node on them and checks
 * which primitive and edge groups come out and what they hold. The fixture owns both sources and
 * the node, connects them and switches the primitive group toggles on, so a test just fills a()
 * and b(), sets parameters, calls cook() and then reads out(). Output polygons are traced back to
 * their input through an integer "side" attribute that markSides() puts on the inputs before the
 * cook. Expected members come from volumes, sides or a separate tally of polygon edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::primPoints;
using test::addBox;
using test::addPoints;
using test::addPolygon;

// Numbers stored in "booleanop" to pick the operation.
constexpr int kGroupsUnion = 0;
constexpr int kGroupsSubtract = 2;
constexpr int kGroupsShatter = 3;

// SetUp turns all of these on, so a group absent from the output is absent because of the
// operation or its name, not because of a toggle left off. The three seam edge toggles are not in
// the list; a test that wants them sets them itself.
const char* const kToggles[] = {"useapolys",      "useainsideb",  "useaoutsideb",    "usebpolys",
                                "usebinsidea",    "useboutsidea", "useaboverlap",    "useaonlypieces",
                                "usebonlypieces", "useabpieces",  "usereversedpolys"};

class BooleanGroups : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &sourceA, 0));
        ASSERT_TRUE(node.connect(1, &sourceB, 0));
        for (const char* toggle : kToggles) {
            set(toggle, 1);
        }
    }

    geo::Detail& a() { return *sourceA.output(); }
    geo::Detail& b() { return *sourceB.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    std::string cook() { return cookFailure(node); }

    // Each input's primitives carry "side" 1 for A and 2 for B.
    void markSides() {
        // Passed by address as the attribute's default value, which is how the primitives already
        // built read 1 or 2 without a write to each one.
        const double one = 1;
        const double two = 2;
        a().addAttribute(geo::AttributeOwner::Primitive, "side", geo::Storage::Int, 1, 0, &one);
        b().addAttribute(geo::AttributeOwner::Primitive, "side", geo::Storage::Int, 1, 0, &two);
    }
    // The attribute lookup is dereferenced unchecked, so call this only after markSides() and a
    // cook that succeeded.
    int side(int64_t prim) const {
        return static_cast<int>(
            out().findAttribute(geo::AttributeOwner::Primitive, "side")->getAsDouble(prim, 0));
    }
    // Table 2 holds the primitive groups; the result is null when the output has no group of that
    // name.
    const geo::ElementGroup* group(const char* name) const { return out().groupTables[2].find(name); }

    // The sources and the node take a pointer to this table. Members are destroyed in reverse
    // order, so keeping it first lets it outlive them.
    StringsTable strings;
    sop_test::SourceSop sourceA{&strings, 9};
    sop_test::SourceSop sourceB{&strings, 10};
    Boolean node{11, TrackedString("boolean1"), &strings, 0};
};

// What a group holds: null for no group at all.
struct Expect {
    const char* group;
    // When false, the group must be missing and the fields below are not read. A group that is
    // made but empty is a different result: true with 0 members.
    bool made;
    int sideOfEveryMember;   // 0: any side
    int64_t members;         // -1: at least one
    // Volume enclosed by the group's own polygons, not by the whole output.
    double volume;           // < 0: not checked
    // Needs a nonzero sideOfEveryMember, because membership is compared with side(prim) ==
    // sideOfEveryMember and no primitive has side 0.
    bool wholeSide = false;  // every polygon of that side is a member
};

// Runs a table of operations over the same pair of shapes and checks each listed group for
// existence, size, side and volume. The solids are unit cubes offset by 0.5 on each axis, so they
// share 0.5 * 0.5 * 0.5 = 0.125, and what is left of either one is 1 - 0.125 = 0.875.
TEST_F(BooleanGroups, OutputPrimitiveGroupsBySidePartAndReversal) {
    const struct {
        const char* what;
        int operation;
        int subtract;
        int shatter;
        bool aSurface;
        bool bSurface;
        std::vector<Expect> groups;
    } cases[] = {
        {"union",
         kGroupsUnion,
         0,
         0,
         false,
         false,
         {{"apolys", false, 0, 0, -1},
          {"bpolys", false, 0, 0, -1},
          {"aoutsideb", true, 1, -1, -1, true},
          {"boutsidea", true, 2, -1, -1, true},
          {"ainsideb", true, 0, 0, -1},
          {"binsidea", true, 0, 0, -1},
          {"aboverlap", true, 0, 0, -1},
          {"apieces", true, 0, 0, -1},
          {"bpieces", true, 0, 0, -1},
          {"abpieces", true, 0, 0, -1},
          {"reversed", true, 0, 0, -1}}},
        {"subtract both",
         kGroupsSubtract,
         2,
         0,
         false,
         false,
         {{"apieces", true, 0, -1, 0.875},
          {"bpieces", true, 0, -1, 0.875},
          {"abpieces", true, 0, 0, -1},
          {"ainsideb", true, 1, -1, -1},
          {"binsidea", true, 2, -1, -1},
          {"reversed", true, 0, -1, -1}}},
        {"subtract A - B alone names no pieces",
         kGroupsSubtract,
         0,
         0,
         false,
         false,
         {{"apieces", true, 0, 0, -1}, {"reversed", true, 2, -1, -1}, {"binsidea", true, 2, -1, -1}}},
        {"shatter both",
         kGroupsShatter,
         0,
         2,
         false,
         false,
         {{"apieces", true, 0, -1, 0.875},
          {"bpieces", true, 0, -1, 0.875},
          {"abpieces", true, 0, -1, 0.125}}},
        {"shatter by a sheet",
         kGroupsShatter,
         0,
         0,
         false,
         true,
         {{"apolys", true, 1, -1, -1, true},
          {"bpolys", false, 0, 0, -1},
          {"ainsideb", false, 0, 0, -1},
          {"aoutsideb", false, 0, 0, -1},
          {"binsidea", true, 2, -1, -1},
          {"bpieces", false, 0, 0, -1},
          {"abpieces", false, 0, 0, -1},
          {"apieces", true, 0, -1, 1}}},
        {"union with a sheet as A",
         kGroupsUnion,
         0,
         0,
         true,
         false,
         {{"apolys", false, 0, 0, -1},
          {"bpolys", true, 2, -1, -1, true},
          {"ainsideb", true, 0, 0, -1},
          {"aoutsideb", true, 1, -1, -1},
          {"binsidea", false, 0, 0, -1},
          {"boutsidea", false, 0, 0, -1},
          {"apieces", false, 0, 0, -1},
          {"bpieces", true, 0, 0, -1},
          {"abpieces", false, 0, 0, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The node and sources are shared by all cases, so both inputs are emptied and all five
        // parameters are set each round; otherwise a case would inherit geometry or settings from
        // the one before.
        a().clear();
        b().clear();
        if (c.aSurface) {
            // The sheet reaches from -1 to 2 in x and y, past B's cube at 0.5 to 1.5, and lies in
            // the plane of that cube's lowest z face. No part of it is strictly inside B, in line
            // with the empty "ainsideb" expected for this case.
            const int64_t q = addPoints(a(), {{-1, -1, 0.5}, {2, -1, 0.5}, {2, 2, 0.5}, {-1, 2, 0.5}});
            addPolygon(a(), {q, q + 1, q + 2, q + 3});
        } else {
            addBox(a(), {0, 0, 0}, {1, 1, 1});
        }
        // A polyline of A passes through and joins no group.
        const int64_t p = addPoints(a(), {{5, 5, 5}, {6, 5, 5}});
        addPolygon(a(), {p, p + 1}, false);
        if (c.bSurface) {
            // At z = 0.5 and wider than A's unit cube, this sheet cuts A clean in two. The halves
            // hold 0.5 each, hence the "apieces" volume of 1.
            const int64_t q = addPoints(b(), {{-1, -1, 0.5}, {2, -1, 0.5}, {2, 2, 0.5}, {-1, 2, 0.5}});
            addPolygon(b(), {q, q + 1, q + 2, q + 3});
        } else {
            addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
        }
        // Has to follow the geometry, since it labels the primitives that exist by then, the
        // polyline included: that one gets side 1.
        markSides();
        set("booleanop", c.operation);
        set("subtractchoices", c.subtract);
        set("shatterchoices", c.shatter);
        set("asurface", c.aSurface);
        set("bsurface", c.bSurface);
        ASSERT_EQ(cook(), "no failure");
        // The polyline comes out after all polygons. The check for two points on the next line
        // makes sure that this index really is the polyline before the loops below rely on it.
        const int64_t polyline = out().primitiveCount() - 1;
        ASSERT_EQ(primPoints(out(), polyline).size(), 2u);
        for (const Expect& e : c.groups) {
            SCOPED_TRACE(e.group);
            const geo::ElementGroup* g = group(e.group);
            // An assertion rather than an expectation: if a group that should exist is missing,
            // the test stops here instead of skipping its remaining checks.
            ASSERT_EQ(g != nullptr, e.made);
            if (!g) {
                continue;
            }
            EXPECT_FALSE(g->contains(polyline));
            int64_t members = 0;
            for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
                if (g->contains(prim)) {
                    ++members;
                    if (e.sideOfEveryMember) {
                        EXPECT_EQ(side(prim), e.sideOfEveryMember) << prim;
                    }
                }
            }
            if (e.members < 0) {
                EXPECT_GT(members, 0);
            } else {
                EXPECT_EQ(members, e.members);
            }
            if (e.volume >= 0) {
                EXPECT_NEAR(sop_test::enclosedVolume(out(), g), e.volume, 1e-9);
            }
            if (e.wholeSide) {
                // Checks both directions: each polygon of the side is a member and no polygon of
                // the other side is. The loop stops short of the polyline, which has side 1 but
                // belongs to no group, so including it would fail the groups of A.
                for (int64_t prim = 0; prim < polyline; ++prim) {
                    EXPECT_EQ(g->contains(prim), side(prim) == e.sideOfEveryMember) << prim;
                }
            }
        }
    }
}

// A group name that starts with a digit or contains a space must be skipped without failing the
// cook, whether it comes from a parameter or from a group on an input.
TEST_F(BooleanGroups, GroupNamesThatAreNotNamesMakeNothing) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    sop_test::setText(node, "aoutsideb", "1x");
    sop_test::setText(node, "boutsidea", "");
    set("useabseamedges", 1);
    sop_test::setText(node, "abseamedges", "bad name");
    // An edge group already on the input, with a name that starts with a digit. It must not be
    // carried over either, so together with the rejected seam name above the output ends up with
    // no edge groups.
    a().edgeGroups.create("1e", false)->add(0, 1);
    ASSERT_EQ(cook(), "no failure");
    EXPECT_EQ(group("1x"), nullptr);
    // Of the 11 groups toggled on, the default union does not make "apolys" and "bpolys", and the
    // two renamed above drop out: 11 - 2 - 2 = 7.
    EXPECT_EQ(out().groupTables[2].live.size(), 7u);
    EXPECT_TRUE(out().edgeGroups.live.empty());
}

// The output point at a position.
int64_t pointAt(const geo::Detail& d, const math::Vec3<float>& p) {
    // Compares exactly, without a tolerance, which works for the corners looked up here because
    // values such as 0.25 and -0.5 have exact float forms. The first match wins, and -1 means that
    // no point is there.
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        if (sop_test::position(d, i) == p) {
            return i;
        }
    }
    return -1;
}

// Input edge groups are carried over by name, and same-named groups of A and B merge into one. An
// edge stays a member only if it still joins the same two points in the output, so "eg" goes from
// three edges to two: one untouched edge of A and one edge of B outside A.
TEST_F(BooleanGroups, EdgeGroupsKeepOnlyTheEdgesThatSurvive) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    // A notch through A's edge from (0, 0, 0) to (1, 0, 0).
    addBox(b(), {0.25, -0.5, -0.5}, {0.75, 0.5, 0.5});
    geo::EdgeGroup* edgesA = a().edgeGroups.create("eg", false);
    edgesA->add(0, 1);                                 // split: both ends come out, the edge does not
    edgesA->add(3, 2);                                 // (0, 1, 0) to (1, 1, 0): untouched
    b().edgeGroups.create("eg", false)->add(0, 1);     // (0.25, -0.5, -0.5) to (0.75, -0.5, -0.5): outside A
    b().edgeGroups.create("onlyb", false)->add(2, 6);  // ends inside A
    ASSERT_EQ(cook(), "no failure");
    // Both ends of the split edge must still exist; this shows that the edge left the group
    // because B cut it between x = 0.25 and 0.75, not because a point vanished.
    ASSERT_GE(pointAt(out(), {0, 0, 0}), 0);
    ASSERT_GE(pointAt(out(), {1, 0, 0}), 0);
    const geo::EdgeGroup* eg = out().edgeGroups.find("eg");
    ASSERT_NE(eg, nullptr);
    EXPECT_EQ(eg->count(), 2);
    EXPECT_TRUE(eg->contains(pointAt(out(), {0, 1, 0}), pointAt(out(), {1, 1, 0})));
    EXPECT_TRUE(eg->contains(pointAt(out(), {0.25f, -0.5f, -0.5f}), pointAt(out(), {0.75f, -0.5f, -0.5f})));
    const geo::EdgeGroup* onlyB = out().edgeGroups.find("onlyb");
    ASSERT_NE(onlyB, nullptr);
    // The group survives without members: its one edge ran into A, and the union drops the end
    // that lies inside.
    EXPECT_EQ(onlyB->count(), 0);
    EXPECT_EQ(out().edgeGroups.live.size(), 2u);
}

// Compares the "abseams" group with a tally made from the output polygons alone: an edge used by
// polygons of both sides is a seam. The tally works only while A's and B's polygons share point
// numbers along the seam.
TEST_F(BooleanGroups, SeamGroupsHoldEachSeamOnceBetweenAAndB) {
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    markSides();
    for (const char* toggle : {"useaaseamedges", "usebbseamedges", "useabseamedges"}) {
        set(toggle, 1);
    }
    ASSERT_EQ(cook(), "no failure");
    ASSERT_NE(out().edgeGroups.find("aseams"), nullptr);
    ASSERT_NE(out().edgeGroups.find("bseams"), nullptr);
    // The groups exist because their toggles are on, but stay empty, as neither cube crosses
    // itself.
    EXPECT_EQ(out().edgeGroups.find("aseams")->count(), 0);
    EXPECT_EQ(out().edgeGroups.find("bseams")->count(), 0);
    const geo::EdgeGroup* seams = out().edgeGroups.find("abseams");
    ASSERT_NE(seams, nullptr);
    // Polygon edges by the sides of the polygons that use them.
    std::map<std::pair<int64_t, int64_t>, std::set<int>> sides;
    for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
        const std::vector<int64_t> points = primPoints(out(), prim);
        for (size_t k = 0; k < points.size(); ++k) {
            const int64_t p = points[k];
            const int64_t q = points[(k + 1) % points.size()];
            // Neighbouring polygons walk a shared edge in opposite directions, so the smaller
            // point number goes first to give both the same key.
            sides[{std::min(p, q), std::max(p, q)}].insert(side(prim));
        }
    }
    int64_t expected = 0;
    for (const auto& [edge, by] : sides) {
        expected += by.size() == 2 ? 1 : 0;
    }
    std::set<std::pair<int64_t, int64_t>> seen;
    seams->forEachEdge([&](int64_t p, int64_t q) {
        const std::pair<int64_t, int64_t> key{std::min(p, q), std::max(p, q)};
        // insert() reports false for a key already present, which catches a seam listed twice, in
        // either direction.
        EXPECT_TRUE(seen.insert(key).second);
        // For an edge that no polygon uses, operator[] makes an empty set, so the size is 0 and
        // the check fails as it should.
        EXPECT_EQ(sides[key].size(), 2u) << p << " " << q;
    });
    EXPECT_GT(expected, 0);
    // Each listed edge is distinct and lies between both sides, so an equal count means that no
    // seam is missing.
    EXPECT_EQ(static_cast<int64_t>(seen.size()), expected);
    EXPECT_EQ(seams->count(), expected);
}

}  // namespace
}  // namespace zv
