/*
 * Runs the Clip node on small hand-numbered meshes and checks what its output elements inherit
 * from the input: attribute values at cut points and vertices, group membership, and the contents
 * of fill polygons. A test writes its mesh into the detail owned by the source node, sets
 * parameters, cooks, and reads the clip's own output. Mesh and parameters must be in place before
 * the cook. Expected lists rely on output order: kept elements come before the new ones, and a
 * fill polygon is the last primitive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/clip.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::setParm;
using sop_test::setText;
using test::tupleOf;

class ClipTransferTest : public testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so no test runs on an unconnected
    // clip.
    void SetUp() override { ASSERT_TRUE(clip.connect(0, &source, 0)); }
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *clip.outputGeo(0); }
    void set(const char* name, double value) { setParm(clip, name, 0, value); }
    void cook() { ASSERT_EQ(cookFailure(clip), "no failure"); }
    const geo::Attribute& outAttribute(AttributeOwner owner, const char* name) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    // The square from (-1, -1) to (1, 1), cut at x = 0 halfway along two
    // edges, with point and vertex attributes numbered by element.
    void numberedSquare() {
        test::addPoints(input(), {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        test::addPolygon(input(), {0, 1, 2, 3});
        for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
            test::addFloat(input(), owner, "f", 1, {10, 20, 30, 40});
            test::addFloat(input(), owner, "i", 1, {1, 2, 3, 4}, {}, Storage::Int);
            geo::Attribute* s = input().addAttribute(owner, "s", Storage::String, 1, 0, nullptr);
            for (int64_t e = 0; e < 4; ++e) {
                test::setString(*s, e, std::string(1, static_cast<char>('a' + e)).c_str());
            }
        }
    }

    // Declaration order matters: both nodes take the address of the strings table, and the clip is
    // connected to the source. Members are destroyed in reverse, so the clip goes first and the
    // table last.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Clip clip{1, TrackedString("clip1"), &strings, 0};
};

TEST_F(ClipTransferTest, CutHalfwayAveragesAndPicksTheFirstEnd) {
    numberedSquare();
    // With no parameter set, the side of positive x stays: corners 1 and 2 become output elements
    // 0 and 1. The cut of edge 0-1 gets f = (10 + 20) / 2 = 15 and the cut of 2-3 gets 35, while
    // "i" and "s" take the values of corners 0 and 2.
    cook();
    // Points: corners 1 and 2, then the cut points of edges 0-1 and 2-3.
    // Vertices: corners 1 and 2, then the cut vertices on 2-3 and 0-1.
    const struct {
        AttributeOwner owner;
        std::vector<double> f;
        std::vector<double> i;
        std::vector<std::string> s;
    } expected[] = {
        {AttributeOwner::Point, {20, 30, 15, 35}, {2, 3, 1, 3}, {"b", "c", "a", "c"}},
        {AttributeOwner::Vertex, {20, 30, 35, 15}, {2, 3, 3, 1}, {"b", "c", "c", "a"}},
    };
    for (const auto& e : expected) {
        for (int64_t k = 0; k < 4; ++k) {
            const auto n = static_cast<size_t>(k);
            EXPECT_EQ(outAttribute(e.owner, "f").getAsDouble(k, 0), e.f[n]) << k;
            EXPECT_EQ(outAttribute(e.owner, "i").getAsDouble(k, 0), e.i[n]) << k;
            EXPECT_EQ(test::stringValue(outAttribute(e.owner, "s"), k), e.s[n]) << k;
        }
    }
}

TEST_F(ClipTransferTest, MembershipOfACutFollowsTheEndsOfNonZeroWeight) {
    // Three segments clipped by "pos", each from a point outside the group
    // "ends" to one in it or back: the first crosses next to its end (weight
    // 1 after rounding), the second next to its start (weight 0), the third
    // halfway.
    test::addPoints(input(), {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}});
    test::addPolygon(input(), {0, 1}, false);
    test::addPolygon(input(), {2, 3}, false);
    test::addPolygon(input(), {4, 5}, false);
    // Double storage is essential: 1e-60 is below the range of a float and would become 0. For the
    // first segment the crossing lies at 1 / (1 + 1e-60), which rounds to 1; for the second it
    // lies 1e-60 from the start.
    test::addFloat(input(), AttributeOwner::Point, "pos", 3,
                   {-1, 0, 0, 1e-60, 0, 0, 1e-60, 0, 0, -1, 0, 0, -1, 0, 0, 1, 0, 0}, {}, Storage::Double);
    geo::ElementGroup* points = input().addGroup(AttributeOwner::Point, "ends", false, false);
    geo::ElementGroup* vertices = input().addGroup(AttributeOwner::Vertex, "ends", false, false);
    // Points and vertices have the same numbers here, since each segment uses two fresh points in
    // order. One list therefore marks the same ends in both groups: the end of the first segment
    // and the starts of the other two.
    for (const int64_t e : {1, 2, 4}) {
        points->add(e);
        vertices->add(e);
    }
    setText(clip, "attrib", "pos");
    set("snaptol", 0);
    set("clipop", 2);
    // Cut point 6 counts as its end 1 and cut point 7 as its start 2, so both are members. Cut
    // point 8 draws on points 4 and 5, and 5 is outside the group, so it stays out.
    cook();
    // Points: the six ends, then the cut points of the three segments.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "ends"), (std::vector<int64_t>{1, 2, 4, 6, 7}));
    // Vertices of each segment: start, cut, cut, end.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "ends"),
              (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8}));
}

TEST_F(ClipTransferTest, BothCopiesOfASplitCutPointAreAlike) {
    numberedSquare();
    geo::ElementGroup* group = input().addGroup(AttributeOwner::Point, "g", false, false);
    group->add(0);
    group->add(1);
    set("clipop", 2);
    set("dosplit", 1);
    cook();
    // Four corners remain because both sides are kept, and two crossed edges give two cut points
    // with two copies each: 4 + 2 * 2 = 8.
    ASSERT_EQ(out().pointCount(), 8);
    // Copies of one cut point are neighbours, 4 with 5 and 6 with 7, hence the step of two.
    for (int64_t p = 4; p < 8; p += 2) {
        for (const char* name : {"f", "i", "s"}) {
            const geo::Attribute& a = outAttribute(AttributeOwner::Point, name);
            if (a.storage == Storage::String) {
                EXPECT_EQ(test::stringValue(a, p), test::stringValue(a, p + 1)) << name << " " << p;
            } else {
                EXPECT_EQ(tupleOf(a, p), tupleOf(a, p + 1)) << name << " " << p;
            }
        }
    }
    // Cut point 0 on the edge 0-1 of two members is one, on 2-3 none is.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "g"), (std::vector<int64_t>{0, 1, 4, 5}));
}

TEST_F(ClipTransferTest, SixtyFourBitValuesOfKeptAndSplitPointsKeepEveryBit) {
    numberedSquare();
    const double zero = 0;
    geo::Attribute* big = input().addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, &zero);
    // 2^53 + 1 is the smallest positive integer that a double cannot hold. A detour through double
    // would turn 9007199254740993 into 9007199254740992, and the comparisons below would notice.
    const long long value = (1LL << 53) + 1;
    for (int64_t p = 0; p < 4; ++p) {
        // Written through the typed page, since the setters that take doubles would round it. Even
        // points get the value and odd points one less, so the two ends of each cut edge differ
        // and a pick of the wrong end shows.
        std::get<geo::PageAttribute<long long>>(big->values).set(p, 0, value - p % 2);
    }
    set("clipop", 2);
    set("dosplit", 1);
    cook();
    ASSERT_EQ(out().pointCount(), 8);
    const auto& bigOut =
        std::get<geo::PageAttribute<long long>>(outAttribute(AttributeOwner::Point, "big").values);
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(bigOut.get(p, 0), value - p % 2) << p;
    }
    // Cut points pick their first end: point 0 for both copies of the first.
    EXPECT_EQ(bigOut.get(4, 0), value);
    EXPECT_EQ(bigOut.get(5, 0), value);
}

TEST_F(ClipTransferTest, FillPolygonsTakeDefaultsAndNoGroups) {
    test::addBox(input(), {-1, -1, -1}, {1, 1, 1});
    test::addFloat(input(), AttributeOwner::Primitive, "pa", 1, {1, 1, 1, 1, 1, 1}, {7}, Storage::Int);
    // Two components for each of the 24 box vertices make 48 values. The single default 3 is
    // expected to fill both components.
    test::addFloat(input(), AttributeOwner::Vertex, "vf", 2, std::vector<double>(48, 1), {3});
    geo::Attribute* vs = input().addAttribute(AttributeOwner::Vertex, "vs", Storage::String, 1, 0, nullptr);
    for (int64_t v = 0; v < 24; ++v) {
        test::setString(*vs, v, "side");
    }
    test::addFloat(input(), AttributeOwner::Detail, "d", 2, {4, 5});
    input().addGroup(AttributeOwner::Primitive, "all", false, false)->setRange(0, 6, true);
    input().addGroup(AttributeOwner::Vertex, "all", false, false)->setRange(0, 24, true);
    set("dofill", 1);
    cook();
    // The fill polygon comes last, so its number also equals the count of the primitives before
    // it. The group checks at the end use this.
    const int64_t fill = out().primitiveCount() - 1;
    EXPECT_EQ(outAttribute(AttributeOwner::Primitive, "pa").getAsDouble(fill, 0), 7);
    EXPECT_EQ(outAttribute(AttributeOwner::Primitive, "pa").getAsDouble(0, 0), 1);
    const geo::PrimitiveInfo info = out().primitiveInfo(fill);
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        const int64_t v = info.start + k;
        EXPECT_EQ(tupleOf(outAttribute(AttributeOwner::Vertex, "vf"), v), (std::vector<double>{3, 3}));
        EXPECT_EQ(test::stringValue(outAttribute(AttributeOwner::Vertex, "vs"), v), "");
    }
    EXPECT_EQ(test::stringValue(outAttribute(AttributeOwner::Vertex, "vs"), 0), "side");
    EXPECT_EQ(tupleOf(outAttribute(AttributeOwner::Detail, "d"), 0), (std::vector<double>{4, 5}));
    // Every primitive before the fill must be a member and the fill must not, so the size equals
    // its number. Likewise the vertex group has as many members as there are vertices before the
    // first one of the fill.
    const std::vector<int64_t> prims = groupMembers(out(), AttributeOwner::Primitive, "all").value();
    EXPECT_EQ(prims.size(), static_cast<size_t>(fill));
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "all").value().size(),
              static_cast<size_t>(info.start));
}

TEST_F(ClipTransferTest, GroupsOfAnEarlierCookAreReplaced) {
    numberedSquare();
    input().addGroup(AttributeOwner::Point, "g", false, false)->setRange(0, 4, true);
    cook();
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "g"), (std::vector<int64_t>{0, 1, 2, 3}));
    // The group is emptied but not removed, so the second cook of the same node must still give a
    // group "g", now without members. Members left from the first cook would show up here.
    input().groupTables[0].find("g")->clear();
    cook();
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Point, "g"), std::vector<int64_t>{});
}

}  // namespace
}  // namespace zv
