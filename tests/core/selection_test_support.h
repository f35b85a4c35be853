#pragma once

// Shared geometry and readers of the selection tests.
//
// The scene: ten points 0..9 and four primitives
//   0: closed polygon on points 0 1 2 3  (vertices 0..3)
//   1: open curve on points 4 5 6         (vertices 4..6)
//   2: closed polygon on points 2 3 7     (vertices 7..9), sharing edge {2,3}
//   3: one vertex on point 8              (vertex 10)
// Point 9 belongs to no vertex.
// Point groups: grpA {1,3}; grpB ordered 7,3,5; other {0}; shared {9};
//   hidden (internal) {9}. Primitive groups: grpA {1}; prims {0,2}.
// Vertex groups: corner {0}; shared {5}. Edge groups: seamA (5,4);
//   seamB (1,2),(0,1); p5 (5,6); hiddenEdges (internal) (2,3).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/strings_table.h"

namespace zv::geo::selection_testing {

using Indices = std::vector<int64_t>;
using Edges = std::vector<std::pair<int64_t, int64_t>>;

inline Indices membersOf(const ElementGroup& g) {
    Indices members;
    g.bits.forEachSetBit(0, g.bits.size(), [&](int64_t i) { members.push_back(i); });
    return members;
}

// The order of an ordered group without its holes.
inline Indices orderOf(const ElementGroup& g) {
    Indices order;
    for (const int64_t e : g.order) {
        if (e >= 0) {
            order.push_back(e);
        }
    }
    return order;
}

// Order and member bits describe the same set, with positions in step.
inline void expectOrderMatchesBits(const ElementGroup& g) {
    ASSERT_TRUE(g.ordered);
    Indices sorted = orderOf(g);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, membersOf(g));
    for (std::size_t k = 0; k < g.order.size(); ++k) {
        if (g.order[k] >= 0) {
            EXPECT_EQ(g.positions.get(g.order[k], 0), static_cast<long long>(k));
        }
    }
}

inline Edges edgesOf(const EdgeGroup& g) {
    Edges edges;
    g.forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(a, b); });
    return edges;
}

// Appends one primitive on the given points.
inline void addPrimitive(Detail& d, std::initializer_list<int64_t> points, bool closed) {
    const int64_t start = d.vertexCount();
    const int64_t p = d.primitiveCount();
    d.setVertexAndPrimitiveCounts(start + static_cast<int64_t>(points.size()), p + 1);
    int64_t v = start;
    for (const int64_t point : points) {
        d.setVertexPoint(v++, point);
    }
    d.setPrimitive(p, start, static_cast<int32_t>(points.size()), closed);
}

inline void addGroup(Detail& d, AttributeOwner owner, std::string_view name,
                     std::initializer_list<int64_t> members, bool ordered = false, bool internal = false) {
    ElementGroup* g = d.addGroup(owner, name, ordered, internal);
    ASSERT_NE(g, nullptr) << name;
    for (const int64_t i : members) {
        g->add(i);
    }
}

inline void addEdgeGroup(Detail& d, std::string_view name, const Edges& edges, bool internal = false) {
    EdgeGroup* g = d.edgeGroups.create(name, internal);
    for (const auto& [a, b] : edges) {
        g->add(a, b);
    }
}

inline void buildScene(Detail& d) {
    d.setPointCount(10);
    addPrimitive(d, {0, 1, 2, 3}, true);
    addPrimitive(d, {4, 5, 6}, false);
    addPrimitive(d, {2, 3, 7}, true);
    addPrimitive(d, {8}, false);
    addGroup(d, AttributeOwner::Point, "grpA", {1, 3});
    addGroup(d, AttributeOwner::Point, "grpB", {7, 3, 5}, true);
    addGroup(d, AttributeOwner::Point, "other", {0});
    addGroup(d, AttributeOwner::Point, "shared", {9});
    addGroup(d, AttributeOwner::Point, "hidden", {9}, false, true);
    addGroup(d, AttributeOwner::Primitive, "grpA", {1});
    addGroup(d, AttributeOwner::Primitive, "prims", {0, 2});
    addGroup(d, AttributeOwner::Vertex, "corner", {0});
    addGroup(d, AttributeOwner::Vertex, "shared", {5});
    addEdgeGroup(d, "seamA", {{5, 4}});
    addEdgeGroup(d, "seamB", {{1, 2}, {0, 1}});
    addEdgeGroup(d, "p5", {{5, 6}});
    addEdgeGroup(d, "hiddenEdges", {{2, 3}}, true);
}

// A strings table and the scene on it.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() { buildScene(detail); }

    StringsTable strings;
    Detail detail{&strings};
};

}  // namespace zv::geo::selection_testing
