/*
 * Pins down how several details are merged into one. Elements of later sources follow as blocks
 * with shifted indices, attributes of one name are reconciled in storage, tuple size and owner,
 * groups are united, and missing normals may be filled in. Tests build small sources, merge them
 * and read at the offsets where the next source begins. The details share one strings table. Group
 * table 0 holds point groups and table 2 primitive groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/merge/merge_details.h"
#include "geo/merge/merge_test_geometry.h"
#include "geo/normals/normals.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using test::V3;

class MergeTest : public testing::Test {
protected:
    geo::Detail& make() {
        // Held by pointer, so references handed out earlier stay valid when the vector grows.
        details.push_back(std::make_unique<geo::Detail>(&strings));
        return *details.back();
    }
    // Sources are pointers, so a test can list one detail twice or list the target itself.
    void merge(geo::Detail& target, std::vector<const geo::Detail*> sources) {
        mergeDetails(target, sources.data(), static_cast<int>(sources.size()));
    }
    std::vector<std::string> attributeNames(const geo::Detail& d, AttributeOwner owner) {
        std::vector<std::string> names;
        // The order of the live list is kept, since tests compare it with the order in which names
        // first appear.
        for (const auto& a : d.attributes(owner).live) {
            std::string n;
            strings.get(a->nameId, n);
            names.push_back(n);
        }
        return names;
    }

    // Declared before the details, so it is destroyed after them.
    StringsTable strings;
    std::vector<std::unique_ptr<geo::Detail>> details;
};

TEST_F(MergeTest, NoSourceEmptiesTheTargetInPlace) {
    geo::Detail& target = make();
    test::addGrid(target, 3, 3);
    test::addFloat(target, AttributeOwner::Point, "w", 1, {});
    target.addGroup(AttributeOwner::Point, "g", false, false);
    target.edgeGroups.create("e", false);
    mergeDetails(target, nullptr, 0);
    EXPECT_EQ(target.strings(), &strings);
    EXPECT_EQ(target.pointCount(), 0);
    EXPECT_EQ(target.vertexCount(), 0);
    EXPECT_EQ(target.primitiveCount(), 0);
    // P is the one point attribute that survives; "w" goes along with the elements and groups.
    EXPECT_EQ(attributeNames(target, AttributeOwner::Point), std::vector<std::string>{"P"});
    EXPECT_EQ(target.P()->tupleSize, 3);
    EXPECT_TRUE(target.groupTables[0].live.empty());
    EXPECT_TRUE(target.edgeGroups.live.empty());
}

TEST_F(MergeTest, OneSourceIsCopiedExactly) {
    geo::Detail& a = make();
    // The grid arguments count points, not cells: 3 x 2 gives 6 points, 2 quads and 8 vertices.
    test::addGrid(a, 3, 2);
    test::addFloat(a, AttributeOwner::Vertex, "uv", 2, {1, 2, 3, 4});
    a.addGroup(AttributeOwner::Primitive, "left", true, true)->add(1);
    geo::Detail& target = make();
    // The cube has 8 points and 6 primitives, more than the source, so anything left over from it
    // would show in the counts.
    test::addCube(target);
    merge(target, {&a});
    EXPECT_EQ(target.pointCount(), 6);
    EXPECT_EQ(target.primitiveCount(), 2);
    EXPECT_EQ(target.vertexCount(), 8);
    EXPECT_EQ(test::tupleOf(*target.findAttribute(AttributeOwner::Vertex, "uv"), 1),
              (std::vector<double>{3, 4}));
    const geo::ElementGroup* g = target.groupTables[2].find("left");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->ordered);
    EXPECT_TRUE(g->internal);
    EXPECT_TRUE(g->contains(1));
    // No source has normals, so the merge must not create any.
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "N"), nullptr);
}

TEST_F(MergeTest, LaterSourcesFollowAsContiguousBlocks) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    geo::Detail& b = make();
    test::addPoints(b, {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
    test::addPolygon(b, {0, 1, 2});
    // An open polygon with its points in reverse order shows that the closed flag and the vertex
    // order are carried over.
    test::addPolygon(b, {2, 1}, false);
    geo::Detail& target = make();
    // The detail a is listed twice, and its second copy must get a block of its own.
    merge(target, {&a, &b, &a});
    EXPECT_EQ(target.pointCount(), 4 + 3 + 4);
    EXPECT_EQ(target.vertexCount(), 4 + 5 + 4);
    EXPECT_EQ(target.primitiveCount(), 1 + 2 + 1);
    // Point indices are shifted by the points before the source: b by 4, the second a by 4 + 3 =
    // 7. So its quad 0, 2, 3, 1 becomes 7, 9, 10, 8.
    const std::vector<int64_t> points = {0, 2, 3, 1, 4, 5, 6, 6, 5, 7, 9, 10, 8};
    for (int64_t v = 0; v < target.vertexCount(); ++v) {
        EXPECT_EQ(target.vertexPoint.get(v, 0), points[static_cast<size_t>(v)]) << v;
    }
    // The starts are running sums of the vertex counts: 0, 4, 4 + 3 = 7 and 7 + 2 = 9.
    const std::vector<geo::PrimitiveInfo> prims = {{0, 4, true}, {4, 3, true}, {7, 2, false}, {9, 4, true}};
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(target.primitiveInfo(p).start, prims[static_cast<size_t>(p)].start);
        EXPECT_EQ(target.primitiveInfo(p).vertexCount, prims[static_cast<size_t>(p)].vertexCount);
        EXPECT_EQ(target.primitiveInfo(p).closed, prims[static_cast<size_t>(p)].closed);
    }
    // Point 6 is point 2 of b (6 - 4); point 10 below is point 3 of the second a (10 - 7).
    EXPECT_EQ(test::pointPosition(target, 6), (V3{6, 1, 0}));
    EXPECT_EQ(test::pointPosition(target, 10), (V3{1, 1, 0}));
}

TEST_F(MergeTest, AttributesOfOneSideGiveTheOthersTheirDefaults) {
    geo::Detail& a = make();
    test::addPoints(a, {{0, 0, 0}, {1, 0, 0}});
    // The last braces are the defaults. The values 7 and 8 are what the point of b must receive,
    // as b has no such attribute.
    test::addFloat(a, AttributeOwner::Point, "early", 2, {1, 2, 3, 4}, {7, 8});
    geo::Detail& b = make();
    test::addPoints(b, {{2, 0, 0}});
    test::addFloat(b, AttributeOwner::Point, "late", 1, {5}, {-1});
    // b has no primitives, so there is nothing to copy, yet the attribute itself must reach the
    // target.
    test::addFloat(b, AttributeOwner::Primitive, "empty", 3, {});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    EXPECT_EQ(attributeNames(target, AttributeOwner::Point),
              (std::vector<std::string>{"P", "early", "late"}));
    const geo::Attribute* early = target.findAttribute(AttributeOwner::Point, "early");
    const geo::Attribute* late = target.findAttribute(AttributeOwner::Point, "late");
    EXPECT_EQ(test::tupleOf(*early, 1), (std::vector<double>{3, 4}));
    EXPECT_EQ(test::tupleOf(*early, 2), (std::vector<double>{7, 8}));
    // The defaults also work backwards: a comes before the source that brings "late", and its
    // points still read -1.
    EXPECT_EQ(test::tupleOf(*late, 0), std::vector<double>{-1});
    EXPECT_EQ(test::tupleOf(*late, 2), std::vector<double>{5});
    ASSERT_NE(target.findAttribute(AttributeOwner::Primitive, "empty"), nullptr);
}

// One row of the widening table: the storages of the first and second source and the one expected
// after the merge.
struct StorageCase {
    Storage first;
    Storage second;
    Storage merged;
};

class MergeStorageTest : public MergeTest, public testing::WithParamInterface<StorageCase> {};

TEST_P(MergeStorageTest, StorageWidensByTheTable) {
    const StorageCase& c = GetParam();
    geo::Detail& a = make();
    test::addPoints(a, {{0, 0, 0}});
    test::addFloat(a, AttributeOwner::Point, "id", 1, {3}, {}, c.first);
    geo::Detail& b = make();
    test::addPoints(b, {{0, 0, 0}, {0, 0, 0}});
    // 2.5 is used where the second storage can hold a fraction. Integer storages get -4, which
    // checks that the sign survives a widening.
    const bool fractional = c.second == Storage::Float || c.second == Storage::Double;
    test::addFloat(b, AttributeOwner::Point, "id", 1, {fractional ? 2.5 : -4, 9}, {}, c.second);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    const geo::Attribute* id = target.findAttribute(AttributeOwner::Point, "id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->storage, c.merged);
    EXPECT_EQ(id->getAsDouble(0, 0), 3);
    const bool keepsFraction = c.merged == Storage::Float || c.merged == Storage::Double;
    EXPECT_EQ(id->getAsDouble(1, 0), fractional ? (keepsFraction ? 2.5 : 2) : -4);
    EXPECT_EQ(id->getAsDouble(2, 0), 9);
}

// Floating point wins over integers, even Float over Int64, and within a kind the wider type wins.
// Each unequal pair is listed in both orders, because the result must not depend on which source
// comes first.
INSTANTIATE_TEST_SUITE_P(Storages, MergeStorageTest,
                         testing::Values(StorageCase{Storage::Int, Storage::Float, Storage::Float},
                                         StorageCase{Storage::Float, Storage::Int, Storage::Float},
                                         StorageCase{Storage::Int64, Storage::Float, Storage::Float},
                                         StorageCase{Storage::Float, Storage::Int64, Storage::Float},
                                         StorageCase{Storage::Int, Storage::Double, Storage::Double},
                                         StorageCase{Storage::Double, Storage::Int, Storage::Double},
                                         StorageCase{Storage::Int, Storage::Int64, Storage::Int64},
                                         StorageCase{Storage::Int64, Storage::Int, Storage::Int64},
                                         StorageCase{Storage::Float, Storage::Double, Storage::Double},
                                         StorageCase{Storage::Double, Storage::Float, Storage::Double},
                                         StorageCase{Storage::Int, Storage::Int, Storage::Int}));

TEST_F(MergeTest, TupleSizeGrowsAndTheNewComponentTakesTheDefault) {
    geo::Detail& a = make();
    test::addPoints(a, {{0, 0, 0}});
    test::addFloat(a, AttributeOwner::Point, "Cd", 3, {0.1, 0.2, 0.3}, {1, 1, 0.5});
    geo::Detail& b = make();
    test::addPoints(b, {{0, 0, 0}});
    test::addFloat(b, AttributeOwner::Point, "Cd", 4, {4, 5, 6, 7});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    const geo::Attribute* cd = target.findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_EQ(cd->tupleSize, 4);
    // 0.3 has no exact binary form, so the comparison is made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(cd->getAsDouble(0, 2)), 0.3f);
    // The point of a has no fourth component. It reads 0.5, the last of the three defaults of a.
    EXPECT_EQ(cd->getAsDouble(0, 3), 0.5);
    EXPECT_EQ(test::tupleOf(*cd, 1), (std::vector<double>{4, 5, 6, 7}));

    // The other way round the 3-component source fills its fourth from the
    // merged attribute's defaults.
    geo::Detail& swapped = make();
    merge(swapped, {&b, &a});
    const geo::Attribute* cd2 = swapped.findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_EQ(cd2->tupleSize, 4);
    // Now b comes first and lists no defaults, so the added component is 0 and not the 0.5 of a.
    EXPECT_EQ(cd2->getAsDouble(1, 3), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(cd2->getAsDouble(1, 1)), 0.2f);
}

TEST_F(MergeTest, PointAttributeMeetingVertexAttributeMovesToVertices) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    test::addFloat(a, AttributeOwner::Point, "Cd", 1, {10, 11, 12, 13});
    geo::Detail& b = make();
    test::addGrid(b, 2, 2);
    test::addFloat(b, AttributeOwner::Vertex, "Cd", 1, {1, 2, 3, 4});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    // The name ends up with the owner it has in the second source, here vertices. In the next test
    // the roles are reversed and it ends up on points.
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    const geo::Attribute* cd = target.findAttribute(AttributeOwner::Vertex, "Cd");
    ASSERT_NE(cd, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        // Each vertex takes the value of its point. Vertices 0 to 3 use points 0, 2, 3, 1 and so
        // read 10, 12, 13, 11.
        EXPECT_EQ(cd->getAsDouble(v, 0), 10 + target.vertexPoint.get(v, 0));
    }
    for (int64_t v = 4; v < 8; ++v) {
        // The vertices of b start at 4, so v - 3 gives back its own values 1 to 4.
        EXPECT_EQ(cd->getAsDouble(v, 0), static_cast<double>(v - 3));
    }
}

TEST_F(MergeTest, VertexAttributeMeetingPointAttributeMovesToPointsFromTheFirstVertex) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    // This point belongs to no polygon. It has no vertex to take a value from and must end up with
    // the defaults -7, -8.
    test::addPoints(a, {{9, 9, 9}});
    test::addFloat(a, AttributeOwner::Vertex, "uv", 2, {1, 0, 2, 0, 3, 0, 4, 0}, {-7, -8});
    geo::Detail& b = make();
    test::addPoints(b, {{0, 0, 0}});
    test::addFloat(b, AttributeOwner::Point, "uv", 2, {5, 6}, {-7, -8});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    EXPECT_EQ(target.findAttribute(AttributeOwner::Vertex, "uv"), nullptr);
    const geo::Attribute* uv = target.findAttribute(AttributeOwner::Point, "uv");
    ASSERT_NE(uv, nullptr);
    // Grid quad (0, 2, 3, 1): vertex k uses point {0, 2, 3, 1}[k].
    EXPECT_EQ(test::tupleOf(*uv, 0), (std::vector<double>{1, 0}));
    // Point 1 is the last corner of the quad, so it takes the value of vertex 3.
    EXPECT_EQ(test::tupleOf(*uv, 1), (std::vector<double>{4, 0}));
    EXPECT_EQ(test::tupleOf(*uv, 2), (std::vector<double>{2, 0}));
    EXPECT_EQ(test::tupleOf(*uv, 3), (std::vector<double>{3, 0}));
    EXPECT_EQ(test::tupleOf(*uv, 4), (std::vector<double>{-7, -8}));
    // Point 5 is the single point of b, whose value needs no move.
    EXPECT_EQ(test::tupleOf(*uv, 5), (std::vector<double>{5, 6}));
}

TEST_F(MergeTest, LowestVertexWinsWhenPointsAreShared) {
    geo::Detail& a = make();
    test::addGrid(a, 3, 2);
    test::addFloat(a, AttributeOwner::Vertex, "uv", 1, {1, 2, 3, 4, 5, 6, 7, 8});
    geo::Detail& b = make();
    // b has no points at all; the attribute alone is enough to make the values of a move from
    // vertices to points.
    test::addFloat(b, AttributeOwner::Point, "uv", 1, {});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    const geo::Attribute* uv = target.findAttribute(AttributeOwner::Point, "uv");
    ASSERT_NE(uv, nullptr);
    // Quads (0, 3, 4, 1) and (1, 4, 5, 2): points 1 and 4 are shared.
    const std::vector<double> expected = {1, 4, 8, 2, 3, 7};
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_EQ(uv->getAsDouble(p, 0), expected[static_cast<size_t>(p)]) << p;
    }
}

TEST_F(MergeTest, NothingMovesWhenEitherSideHasBothOwners) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    test::addFloat(a, AttributeOwner::Point, "Cd", 1, {1, 1, 1, 1});
    // With the name on both owners in a, a move would have to overwrite one of the two, so both
    // must stay where they are.
    test::addFloat(a, AttributeOwner::Vertex, "Cd", 1, {2, 2, 2, 2});
    geo::Detail& b = make();
    test::addGrid(b, 2, 2);
    test::addFloat(b, AttributeOwner::Vertex, "Cd", 1, {3, 3, 3, 3});
    geo::Detail& target = make();
    merge(target, {&a, &b});
    ASSERT_NE(target.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    ASSERT_NE(target.findAttribute(AttributeOwner::Vertex, "Cd"), nullptr);
    // Point 6 is point 2 of b, which has "Cd" on vertices alone, so it reads the default 0. Vertex
    // 6 below keeps the 3 of b.
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "Cd")->getAsDouble(6, 0), 0);
    EXPECT_EQ(target.findAttribute(AttributeOwner::Vertex, "Cd")->getAsDouble(6, 0), 3);
}

TEST_F(MergeTest, PositionsNeverMoveOwnerAndKeepTheirStorage) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    geo::Detail& b = make();
    test::addGrid(b, 2, 2, 5);
    // Under the rules for other names, this wider vertex attribute would pull the positions over
    // to vertices and turn them into four doubles. Both attributes must exist side by side
    // instead.
    test::addFloat(b, AttributeOwner::Vertex, "P", 4, {}, {}, Storage::Double);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    ASSERT_NE(target.P(), nullptr);
    EXPECT_EQ(target.P()->storage, Storage::Float);
    EXPECT_EQ(target.P()->tupleSize, 3);
    // Point 5 is point 1 of b, which lies at x = 5 + 1 because its grid is moved by 5.
    EXPECT_EQ(test::pointPosition(target, 5), (V3{6, 0, 0}));
    EXPECT_NE(target.findAttribute(AttributeOwner::Vertex, "P"), nullptr);
}

TEST_F(MergeTest, DetailAttributeKeepsTheValueOfTheFirstSourceThatHasIt) {
    geo::Detail& a = make();
    geo::Detail& b = make();
    test::addFloat(b, AttributeOwner::Detail, "scale", 1, {2});
    geo::Detail& c = make();
    test::addFloat(c, AttributeOwner::Detail, "scale", 1, {3});
    geo::Detail& target = make();
    merge(target, {&a, &b, &c});
    // a lacks the attribute, so the search goes on to b; the 3 of c comes too late.
    EXPECT_EQ(target.findAttribute(AttributeOwner::Detail, "scale")->getAsDouble(0, 0), 2);
    // The target still holds 2 from the first merge. It is not among the sources now, so that
    // value must not count.
    merge(target, {&c, &b});
    EXPECT_EQ(target.findAttribute(AttributeOwner::Detail, "scale")->getAsDouble(0, 0), 3);
}

TEST_F(MergeTest, StringsMeetingNumbersKeepTheEarliestKind) {
    geo::Detail target(&strings);
    {
        // The sources end with this block, before the checks, so the target must not depend on
        // them for its strings.
        geo::Detail a(&strings);
        test::addPoints(a, {{0, 0, 0}, {0, 0, 0}});
        geo::Attribute* name = a.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
        test::setString(*name, 0, "left");
        test::setString(*name, 1, "right");
        geo::Detail b(&strings);
        test::addPoints(b, {{0, 0, 0}});
        test::addFloat(b, AttributeOwner::Point, "name", 1, {4});
        geo::Detail c(&strings);
        test::addPoints(c, {{0, 0, 0}});
        test::setString(*c.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr), 0,
                        "top");
        const geo::Detail* sources[] = {&a, &b, &c};
        mergeDetails(target, sources, 3);
    }
    const geo::Attribute* name = target.findAttribute(AttributeOwner::Point, "name");
    ASSERT_EQ(name->storage, Storage::String);
    EXPECT_EQ(test::stringValue(*name, 0), "left");
    EXPECT_EQ(test::stringValue(*name, 1), "right");
    // The first source decides that the attribute holds strings. The number 4 of b is not turned
    // into text, while the string of c is taken over again after it.
    EXPECT_EQ(test::stringValue(*name, 2), "");
    EXPECT_EQ(test::stringValue(*name, 3), "top");
}

TEST_F(MergeTest, OrderedGroupsAppendInTheLaterSourcesOrder) {
    geo::Detail& a = make();
    test::addPoints(a, std::vector<V3>(4));
    geo::ElementGroup* ga = a.addGroup(AttributeOwner::Point, "picked", true, false);
    ga->add(3);
    ga->add(1);
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(5));
    geo::ElementGroup* gb = b.addGroup(AttributeOwner::Point, "picked", true, false);
    gb->add(4);
    gb->add(0);
    gb->add(2);
    // Taking 0 out again leaves 4, 2. The removed member must not come back in the merged order.
    gb->remove(0);
    geo::ElementGroup* plain = b.addGroup(AttributeOwner::Point, "plain", false, false);
    plain->add(3);
    plain->add(1);
    geo::ElementGroup* orderedOnlyFirst = a.addGroup(AttributeOwner::Point, "first", true, false);
    orderedOnlyFirst->add(2);
    // The group is ordered in a but not in b, where all five points are members.
    b.addGroup(AttributeOwner::Point, "first", false, false)->setRange(0, 5, true);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    auto order = [](const geo::ElementGroup* g) {
        std::vector<int64_t> out;
        for (int64_t e : g->order) {
            // Negative entries name no element and are passed over, so the result lists the
            // members in order.
            if (e >= 0) {
                out.push_back(e);
            }
        }
        return out;
    };
    // a gives 3, 1. The members 4, 2 of b are shifted by the four points of a to 8, 6 and keep the
    // order in which they were added.
    EXPECT_EQ(order(target.groupTables[0].find("picked")), (std::vector<int64_t>{3, 1, 8, 6}));
    const geo::ElementGroup* p = target.groupTables[0].find("plain");
    EXPECT_FALSE(p->ordered);
    for (int64_t e = 0; e < 9; ++e) {
        // b alone has this group, so its members 3 and 1 appear as 7 and 5.
        EXPECT_EQ(p->contains(e), e == 5 || e == 7) << e;
    }
    // The group stays ordered as in a. The unordered members of b have no order of their own and
    // follow by rising index.
    EXPECT_EQ(order(target.groupTables[0].find("first")), (std::vector<int64_t>{2, 4, 5, 6, 7, 8}));
}

TEST_F(MergeTest, UnorderedGroupBitsCrossUnalignedPages) {
    geo::Detail& a = make();
    // The block of b starts at 1500, inside a page, so its bits cannot be taken over page by page
    // but must be shifted.
    test::addPoints(a, std::vector<V3>(1500));
    a.addGroup(AttributeOwner::Point, "g", false, false)->add(7);
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(3000));
    geo::ElementGroup* g = b.addGroup(AttributeOwner::Point, "g", false, false);
    for (int64_t e = 0; e < 3000; e += 3) {
        g->add(e);
    }
    b.addGroup(AttributeOwner::Point, "all", false, true)->setRange(0, 3000, true);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    geo::ElementGroup* merged = target.groupTables[0].find("g");
    for (int64_t e = 0; e < 4500; ++e) {
        ASSERT_EQ(merged->contains(e), e == 7 || (e >= 1500 && (e - 1500) % 3 == 0)) << e;
    }
    // b has 3000 / 3 = 1000 members, and point 7 of a makes one more.
    EXPECT_EQ(merged->memberCount(), 1001);
    geo::ElementGroup* all = target.groupTables[0].find("all");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->internal);
    EXPECT_EQ(all->memberCount(), 3000);
    // 1499 is the last point of a, which has no group "all". These checks catch a shift that is
    // off by one at either end of the block.
    EXPECT_FALSE(all->contains(1499));
    EXPECT_TRUE(all->contains(1500));
    EXPECT_TRUE(all->contains(4499));
    // The merged group has gained members, but the group of a must still have its one.
    EXPECT_EQ(a.groupTables[0].find("g")->memberCount(), 1);
}

TEST_F(MergeTest, InvalidGroupNamesOfLaterSourcesAreDropped) {
    geo::Detail& a = make();
    test::addPoints(a, std::vector<V3>(2));
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(2));
    // A leading digit, a hyphen and a space each make a name invalid.
    for (const char* bad : {"1st", "a-b", "with space"}) {
        b.groupTables[2].create(bad, AttributeOwner::Primitive, 0, false, false);
    }
    b.groupTables[2].create("ok_2", AttributeOwner::Primitive, 0, false, false);
    // Edge groups follow the same naming rule and are filtered as well.
    b.edgeGroups.create("9lives", false);
    b.edgeGroups.create("seam", false);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    ASSERT_EQ(target.groupTables[2].live.size(), 1u);
    EXPECT_NE(target.groupTables[2].find("ok_2"), nullptr);
    ASSERT_EQ(target.edgeGroups.live.size(), 1u);
    EXPECT_NE(target.edgeGroups.find("seam"), nullptr);
}

TEST_F(MergeTest, EdgeGroupsUniteWithOffsetPoints) {
    geo::Detail& a = make();
    // Six points per source shift the edges of the first b by 6 and those of the second b by 12.
    test::addPoints(a, std::vector<V3>(6));
    a.edgeGroups.create("seam", false)->add(0, 1);
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(6));
    geo::EdgeGroup* e = b.edgeGroups.create("seam", true);
    e->add(2, 3);
    e->add(4, 5);
    // The removed edge must stay out of the merged group, where it would be 8-9.
    e->remove(2, 3);
    // The ends are given in reverse. The edge is looked up as 6-7 below, so direction must not
    // matter.
    e->add(1, 0);
    geo::EdgeGroup* dup = b.edgeGroups.create("other", true);
    dup->add(1, 2);
    geo::Detail& target = make();
    merge(target, {&a, &b, &b});
    const geo::EdgeGroup* seam = target.edgeGroups.find("seam");
    // The flag comes from the first source that has the group; b marks its own as internal without
    // effect.
    EXPECT_FALSE(seam->internal());
    EXPECT_TRUE(seam->contains(0, 1));
    EXPECT_TRUE(seam->contains(10, 11));
    EXPECT_TRUE(seam->contains(6, 7));
    EXPECT_TRUE(seam->contains(16, 17));
    EXPECT_FALSE(seam->contains(8, 9));
    // One edge from a, then 10-11 and 6-7 from the first b, and 16-17 and 12-13 from the second.
    EXPECT_EQ(seam->count(), 5);
    const geo::EdgeGroup* other = target.edgeGroups.find("other");
    EXPECT_TRUE(other->internal());
    EXPECT_EQ(other->count(), 2);
    // Edge 1-2 of b shifted by 6, asked for with its ends swapped.
    EXPECT_TRUE(other->contains(8, 7));
}

TEST_F(MergeTest, SourcesWithoutNormalsGetAngleWeightedPointNormals) {
    geo::Detail& cube = make();
    test::addCube(cube);
    // No values are given, so the cube points read the default (0, 0, 1). Real cube normals would
    // differ, which shows that a source with its own N is left alone.
    test::addFloat(cube, AttributeOwner::Point, "N", 3, {}, {0, 0, 1}, Storage::Float, 4);
    geo::Detail& grid = make();
    test::addGrid(grid, 3, 3, 5, 5);
    geo::Detail& masked = make();
    test::addGrid(masked, 2, 2);
    test::addFloat(masked, AttributeOwner::Detail, "N", 1, {0});
    geo::Detail& target = make();
    merge(target, {&cube, &grid, &masked});
    geo::normals::NormalScratch scratch;
    TrackedVector<float> expected;
    // The same routine run on the grid alone gives the reference, so the values can be compared
    // exactly.
    geo::normals::computePointNormals(grid, geo::normals::kWeightAngle, expected, scratch);
    const geo::Attribute* n = target.findAttribute(AttributeOwner::Point, "N");
    for (int64_t p = 0; p < 8; ++p) {
        EXPECT_EQ(test::tupleOf(*n, p), (std::vector<double>{0, 0, 1}));
    }
    for (int64_t p = 0; p < 9; ++p) {
        for (int c = 0; c < 3; ++c) {
            // The points of the grid follow the eight of the cube, hence the offset 8.
            EXPECT_EQ(n->getAsDouble(8 + p, c), expected[static_cast<size_t>(3 * p + c)]);
        }
    }
    // Rules out that both sides agree on a zero vector: the flat grid must point to +z.
    EXPECT_EQ(n->getAsDouble(8, 2), 1);
    // Points 17 to 20 are the four of the last source, after 8 of the cube and 9 of the 3 x 3
    // grid.
    for (int64_t p = 17; p < 21; ++p) {
        EXPECT_EQ(test::tupleOf(*n, p), (std::vector<double>{0, 0, 1}));
    }
}

TEST_F(MergeTest, VertexNormalsFillWhenNoPointNormalExists) {
    geo::Detail& grid = make();
    test::addGrid(grid, 2, 2);
    geo::Detail& cube = make();
    test::addCube(cube);
    // The one N among the sources sits on vertices, so the grid must get normals there, in the
    // Double storage of this attribute.
    test::addFloat(cube, AttributeOwner::Vertex, "N", 3, {}, {}, Storage::Double);
    geo::Detail& target = make();
    merge(target, {&grid, &cube});
    const geo::Attribute* n = target.findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_EQ(n->storage, Storage::Double);
    for (int64_t v = 0; v < 4; ++v) {
        EXPECT_EQ(test::tupleOf(*n, v), (std::vector<double>{0, 0, 1}));
    }
    // Vertex 4 is the first of the cube. Its N is zero but present, so it must be kept and not
    // computed anew.
    EXPECT_EQ(test::tupleOf(*n, 4), (std::vector<double>{0, 0, 0}));
}

TEST_F(MergeTest, StringNormalsAreNotFilled) {
    geo::Detail& grid = make();
    test::addGrid(grid, 2, 2);
    geo::Detail& other = make();
    // The name and the three components fit a normal, but strings cannot take computed values, so
    // the grid must not get any.
    other.addAttribute(AttributeOwner::Point, "N", Storage::String, 3, 0, nullptr);
    geo::Detail& target = make();
    merge(target, {&grid, &other});
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "N")->storage, Storage::String);
    EXPECT_EQ(target.findAttribute(AttributeOwner::Vertex, "N"), nullptr);
}

TEST_F(MergeTest, CurvesKeepTheirKindOrderAndKnots) {
    geo::Detail& a = make();
    test::addGrid(a, 2, 2);
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(4));
    b.setVertexAndPrimitiveCounts(4, 1);
    for (int64_t v = 0; v < 4; ++v) {
        b.setVertexPoint(v, v);
    }
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // An open curve of kind 1 with 4 vertices and order 4, which needs 4 + 4 = 8 knots.
    b.setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
    geo::Detail& target = make();
    merge(target, {&a, &b});
    EXPECT_EQ(target.primitiveKind(0), 0);
    EXPECT_EQ(target.primitiveKind(1), 1);
    EXPECT_EQ(target.primitiveOrder(1), 4);
    EXPECT_EQ(target.primKnotCount.get(1, 0), 8);
    // Knot 4 is the first 1 in the list. Reading it through the start of the curve shows that the
    // start points at its own knots.
    EXPECT_EQ(target.knots.get(target.primKnotStart.get(1, 0) + 4, 0), 1);
    EXPECT_EQ(target.primitiveInfo(1).start, 4);
    // Vertex 7 is vertex 3 of the curve, and its point 3 is shifted by the four points of the
    // grid.
    EXPECT_EQ(target.vertexPoint.get(7, 0), 7);
}

TEST_F(MergeTest, ValuesCrossUnalignedPagesAndLeaveSharedSourcePagesAlone) {
    geo::Detail& a = make();
    test::addPoints(a, std::vector<V3>(1500));
    geo::Attribute* wa = test::addFloat(a, AttributeOwner::Point, "w", 1, {}, {0.5});
    for (int64_t p = 0; p < 1500; ++p) {
        wa->setFromDouble(p, 0, static_cast<double>(p));
    }
    geo::Detail& b = make();
    test::addPoints(b, std::vector<V3>(2600));
    geo::Attribute* wb = test::addFloat(b, AttributeOwner::Point, "w", 1, {}, {0.5}, Storage::Int);
    for (int64_t p = 0; p < 2600; ++p) {
        // Values name their point, negated for b, so a wrong offset or a mix-up of the sources
        // shows at once. Storage::Int also forces a conversion on the way.
        wb->setFromDouble(p, 0, -static_cast<double>(p));
    }
    geo::Detail& target = make();
    merge(target, {&a, &b});
    const geo::Attribute* w = target.findAttribute(AttributeOwner::Point, "w");
    for (int64_t p = 0; p < 4100; ++p) {
        // Point 1501, for example, is point 1 of b and reads -1.
        ASSERT_EQ(w->getAsDouble(p, 0), p < 1500 ? p : -(p - 1500)) << p;
    }
    for (int64_t p = 1024; p < 1500; ++p) {
        // In the target these points share a page with the first values of b. If that page were
        // still shared with a while b is written, the values of a would change here.
        ASSERT_EQ(wa->getAsDouble(p, 0), p);
    }
    EXPECT_EQ(a.pointCount(), 1500);
}

TEST_F(MergeTest, TheTargetMayBeTheFirstSource) {
    geo::Detail& target = make();
    test::addCube(target);
    geo::Detail& b = make();
    test::addGrid(b, 2, 2);
    test::addFloat(b, AttributeOwner::Detail, "scale", 1, {4});
    test::addFloat(b, AttributeOwner::Point, "N", 3, {}, {1, 0, 0}, Storage::Float, 4);
    // The target is read as the first source and written as the result, so its cube must survive
    // as the first block.
    merge(target, {&target, &b});
    // The cube has 8 points and 6 primitives; the grid adds 4 and 1.
    EXPECT_EQ(target.pointCount(), 12);
    EXPECT_EQ(target.primitiveCount(), 7);
    EXPECT_EQ(target.findAttribute(AttributeOwner::Detail, "scale")->getAsDouble(0, 0), 4);
    // The target has changed by now, so a fresh cube serves as the reference for the normals that
    // its points must have received.
    geo::Detail cube(&strings);
    test::addCube(cube);
    geo::normals::NormalScratch scratch;
    TrackedVector<float> expected;
    geo::normals::computePointNormals(cube, geo::normals::kWeightAngle, expected, scratch);
    const geo::Attribute* n = target.findAttribute(AttributeOwner::Point, "N");
    for (int64_t p = 0; p < 8; ++p) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(n->getAsDouble(p, c), expected[static_cast<size_t>(3 * p + c)]);
        }
    }
    // The grid has its own N and keeps it: a computed normal would be (0, 0, 1).
    EXPECT_EQ(test::tupleOf(*n, 8), (std::vector<double>{1, 0, 0}));
}

TEST_F(MergeTest, ElementTotalsStopAtTheIntegerLimit) {
    // The largest signed 32-bit number, 2^31 - 1.
    constexpr int64_t kLimit = 2147483647;
    geo::Detail& big = make();
    // Leaves room for exactly three more points.
    big.setPointCount(kLimit - 3);
    geo::Detail& three = make();
    test::addPoints(three, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    geo::Detail& four = make();
    test::addPoints(four, std::vector<V3>(4));
    geo::Detail& target = make();
    merge(target, {&big, &three});
    // A total equal to the limit is still allowed.
    EXPECT_EQ(target.pointCount(), kLimit);
    EXPECT_EQ(test::pointPosition(target, kLimit - 1), (V3{7, 8, 9}));
    try {
        merge(target, {&big, &three, &four});
        // Reached when nothing was thrown; without it, a merge that wrongly succeeds would pass.
        FAIL() << "expected a cook error";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "Too many elements.");
    }
    // The failed merge must leave the count of the fitting one before it.
    EXPECT_EQ(target.pointCount(), kLimit);
}

// A whole merge that fails changes nothing of the target; one that succeeds
// replaces it.
TEST_F(MergeTest, AFailedWholeMergeLeavesTheTargetAsItWas) {
    constexpr int64_t kLimit = 2147483647;
    geo::Detail& big = make();
    big.setPointCount(kLimit - 3);
    geo::Detail& four = make();
    test::addPoints(four, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}});
    geo::Detail& target = make();
    test::addCube(target);
    target.addGroup(AttributeOwner::Point, "kept", false, false)->add(2);
    const int64_t points = target.pointCount();
    const int64_t primitives = target.primitiveCount();
    // The four points fit and come first; with big the total is one over the limit. A merge that
    // filled the target as it went could already have replaced the cube.
    const geo::Detail* sources[] = {&four, &big};
    try {
        mergeDetailsWhole(target, sources, 2);
        FAIL() << "expected a cook error";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "Too many elements.");
    }
    EXPECT_EQ(target.pointCount(), points);
    EXPECT_EQ(target.primitiveCount(), primitives);
    // Counts alone could agree by chance, so the group is checked too.
    EXPECT_NE(target.groupTables[0].find("kept"), nullptr);
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "N"), nullptr);

    geo::Detail& three = make();
    test::addPoints(three, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}});
    const geo::Detail* fitting[] = {&four, &three};
    mergeDetailsWhole(target, fitting, 2);
    // The target is not among the sources, so the cube and its group are gone and just 4 + 3
    // points remain.
    EXPECT_EQ(target.pointCount(), 7);
    EXPECT_EQ(target.primitiveCount(), 0);
    EXPECT_EQ(test::pointPosition(target, 6), (V3{1, 0, 0}));
    EXPECT_EQ(target.groupTables[0].find("kept"), nullptr);
}

}  // namespace
}  // namespace zv
