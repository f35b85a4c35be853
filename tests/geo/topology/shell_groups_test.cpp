/*
 * Checks renaming and removing named edge, primitive and point groups on small details built by
 * hand. Groups go in through addEdges or addGroup, one topology call runs, and the tables are read
 * back through edgesOf, find and contains. Edge lists are compared whole, so a rename must keep
 * the edges, their order and the direction of each pair. The last test also passes stops, which
 * must interrupt a long rename or leave its result alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/topology/shell_groups.h"
#include "support/stop_requests.h"

namespace zv::geo::topology {
namespace {

using Edges = std::vector<std::pair<int64_t, int64_t>>;

// An absent group gives nullopt while a group without edges gives an empty list, so the cases can
// tell a lost group from an emptied one.
std::optional<Edges> edgesOf(const Detail& d, const char* name) {
    const EdgeGroup* g = d.edgeGroups.find(name);
    if (!g) {
        return std::nullopt;
    }
    Edges edges;
    g->forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(a, b); });
    return edges;
}

void addEdges(Detail& d, const char* name, const Edges& edges) {
    EdgeGroup* g = d.edgeGroups.create(name, false);
    for (const auto& [a, b] : edges) {
        g->add(a, b);
    }
}

TEST(RenameEdgeGroup, MovesTheEdgesOrKeepsThemWhereNothingIsRenamed) {
    struct Case {
        const char* oldName;
        const char* newName;
        // Tells whether "seam" is expected to survive. The "missing" row has false here although
        // its rename touches nothing; the check below makes up for that.
        bool oldKept;
        std::optional<Edges> renamed;
    };
    const Edges seam = {{2, 1}, {5, 7}, {0, 3}};
    // A new name that starts with a digit or holds a hyphen drops the edges altogether: neither
    // the old nor the new name is found afterwards. An empty new name, or the old name again,
    // leaves "seam" as it was.
    const Case cases[] = {
        {"seam", "front", false, seam},
        // The earlier group of the new name is replaced.
        {"seam", "other", false, seam},
        {"seam", "", true, std::nullopt},
        {"seam", "seam", true, seam},
        {"seam", "9front", false, std::nullopt},
        {"seam", "front-edge", false, std::nullopt},
        {"missing", "front", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldName) + " to " + c.newName);
        StringsTable strings;
        Detail d(&strings);
        d.setPointCount(8);
        addEdges(d, "seam", seam);
        addEdges(d, "other", {{4, 6}});
        renameEdgeGroup(d, c.oldName, c.newName);
        if (c.newName[0] != '\0') {
            EXPECT_EQ(edgesOf(d, c.newName), c.renamed) << c.newName;
        }
        EXPECT_EQ(edgesOf(d, "seam").has_value(), c.oldKept || std::string(c.oldName) == "missing");
        // "other" may change only in the row that renames onto it; in the rest its single edge
        // must stay.
        if (std::string(c.newName) != "other") {
            EXPECT_EQ(edgesOf(d, "other"), (Edges{{4, 6}}));
        }
    }
}

TEST(RenamePrimitiveGroup, ReplacesOnlyTheGroupOfItsKind) {
    StringsTable strings;
    Detail d(&strings);
    d.setVertexAndPrimitiveCounts(0, 3);
    d.setPointCount(3);
    d.addGroup(AttributeOwner::Primitive, "work", false, false)->add(1);
    d.addGroup(AttributeOwner::Primitive, "named", false, false)->add(0);
    d.addGroup(AttributeOwner::Point, "named", false, false)->add(2);
    // Primitive 1 comes from "work" and primitive 0 from the earlier "named", so finding 1 without
    // 0 shows a replacement and not a union.
    renamePrimitiveGroup(d, "work", "named");
    const GroupTable& prims = d.groupTables[static_cast<size_t>(AttributeOwner::Primitive)];
    ASSERT_NE(prims.find("named"), nullptr);
    EXPECT_FALSE(prims.find("named")->contains(0));
    EXPECT_TRUE(prims.find("named")->contains(1));
    EXPECT_EQ(prims.find("work"), nullptr);
    const GroupTable& points = d.groupTables[static_cast<size_t>(AttributeOwner::Point)];
    ASSERT_NE(points.find("named"), nullptr);
    EXPECT_TRUE(points.find("named")->contains(2));
}

TEST(RemoveGroupsNamed, RetiresEveryKind) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(2);
    d.setVertexAndPrimitiveCounts(0, 1);
    d.addGroup(AttributeOwner::Point, "a", false, false);
    d.addGroup(AttributeOwner::Primitive, "a", false, false);
    d.addGroup(AttributeOwner::Primitive, "keep", false, false);
    addEdges(d, "a", {{0, 1}});
    // No group is called "b", so the list also covers a name that matches nothing.
    const char* const names[] = {"a", "b"};
    removeGroupsNamed(d, names, 2);
    EXPECT_EQ(d.groupTables[0].find("a"), nullptr);
    EXPECT_EQ(d.groupTables[2].find("a"), nullptr);
    EXPECT_NE(d.groupTables[2].find("keep"), nullptr);
    EXPECT_EQ(d.edgeGroups.find("a"), nullptr);
}

TEST(RenameEdgeGroup, StopsWithinALargeGroupAndOtherwiseRenamesAsBefore) {
    StringsTable strings;
    Edges edges;
    for (int64_t k = 0; k < 20000; ++k) {
        edges.emplace_back(k, k + 1);
    }
    for (const int64_t polls : {0, 3}) {
        // Each poll count gets a new detail, so an interrupted rename leaves nothing behind for
        // the next one.
        Detail d(&strings);
        addEdges(d, "a", edges);
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { renameEdgeGroup(d, "a", "b", asked.stop()); })) << polls;
    }
    Detail d(&strings);
    addEdges(d, "a", edges);
    // A count of 2^40 is far above the 20,000 edges, so this rename runs to its end with a stop
    // attached.
    const zv::test::StopAfterPolls never(int64_t{1} << 40);
    renameEdgeGroup(d, "a", "b", never.stop());
    EXPECT_EQ(d.edgeGroups.find("a"), nullptr);
    EXPECT_EQ(edgesOf(d, "b"), edges);
}

}  // namespace
}  // namespace zv::geo::topology
