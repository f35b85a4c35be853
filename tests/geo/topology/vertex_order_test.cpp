/*
 * Checks that reversing or shifting the vertices within primitives gives the same detail by two
 * routes. One plans the order with planVertexOrder and rebuilds everything with buildSubset; the
 * other gets one source per vertex slot from vertexOrderSources and moves the slots with
 * permuteVertices. buildMixed makes the input and differences lists each mismatch between the
 * results. A second test gives both planners primitives that overlap, and compares their sources
 * with a list worked out in primitive order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/build_subset.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/topology/reverse_plan.h"

namespace zv::geo::topology {
namespace {

// Polygons and polylines of 0 to 5 vertices over several pages of vertices,
// with vertex values of every kind, point and primitive data, groups and
// edge groups (one of them with a name that no edge group may carry).
void buildMixed(Detail& d, bool tiled) {
    const int64_t prims = 3000;
    int64_t vertices = 0;
    for (int64_t p = 0; p < prims; ++p) {
        // Each six primitives add 0 + 1 + 2 + 3 + 4 + 5 = 15 vertices, so 3000 primitives hold
        // 7500.
        vertices += p % 6;
    }
    // Without tiling, seven slots at the front belong to no primitive. The first primitive then
    // starts at vertex 7, so slot numbers and running counts no longer agree.
    const int64_t spare = tiled ? 0 : 7;
    d.setPointCount(500);
    d.setVertexAndPrimitiveCounts(vertices + spare, prims);
    Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, nullptr);
    Attribute* id = d.addAttribute(AttributeOwner::Vertex, "id", Storage::Int64, 1, 0, nullptr);
    Attribute* tag = d.addAttribute(AttributeOwner::Vertex, "tag", Storage::String, 1, 0, nullptr);
    const int32_t texts[] = {tag->addString("left"), tag->addString("right"), tag->addString("top")};
    ElementGroup* odd = d.addGroup(AttributeOwner::Vertex, "odd", false, false);
    int64_t v = spare;
    for (int64_t p = 0; p < prims; ++p) {
        const int32_t n = static_cast<int32_t>(p % 6);
        // Every fourth primitive is open, since closed and open runs are reversed by different
        // rules.
        d.setPrimitive(p, v, n, p % 4 != 1);
        for (int32_t j = 0; j < n; ++j, ++v) {
            // 7 and 500 share no factor, so a point comes back only after 500 vertices. The
            // vertices of one primitive therefore have different points, and any move within it
            // shows in the vertex points.
            d.setVertexPoint(v, (7 * v) % 500);
            for (int c = 0; c < 3; ++c) {
                uv->setFromDouble(v, c, 0.5 * static_cast<double>(v) + c);
            }
            id->setFromDouble(v, 0, static_cast<double>(v));
            // Text values are kept as the numbers that addString returned, so the number is
            // written straight to the pages.
            std::get<PageAttribute<int>>(tag->values).set(v, 0, texts[v % 3]);
            if (v % 2 == 1) {
                odd->add(v);
            }
        }
    }
    for (int64_t s = 0; s < spare; ++s) {
        // The spare slots get points and negative ids of their own, so a route that drops or moves
        // them is noticed.
        d.setVertexPoint(s, s);
        id->setFromDouble(s, 0, -1.0 - static_cast<double>(s));
    }
    d.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr)->setFromDouble(3, 0, 2.5);
    d.addAttribute(AttributeOwner::Primitive, "k", Storage::Int, 1, 0, nullptr)->setFromDouble(9, 0, 4);
    d.addGroup(AttributeOwner::Point, "corner", false, false)->add(12);
    d.addGroup(AttributeOwner::Primitive, "some", false, false)->add(5);
    EdgeGroup* seam = d.edgeGroups.create("seam", false);
    seam->add(1, 2);
    // An edge from a point to itself, and below it one to point 900 when there are only 500
    // points: both routes must treat these odd edges alike.
    seam->add(3, 3);
    seam->add(4, 900);
    d.edgeGroups.create("1bad", false)->add(5, 6);
}

// Gives one text per mismatch and an empty list when the details agree, so a failing test prints
// where they differ. Only the attributes, groups and edge groups named in here are compared; data
// added to buildMixed under a new name has to be added here as well.
std::vector<std::string> differences(const Detail& a, const Detail& b) {
    std::vector<std::string> out;
    if (a.pointCount() != b.pointCount() || a.vertexCount() != b.vertexCount() ||
        a.primitiveCount() != b.primitiveCount()) {
        out.push_back("counts");
        // The loops below use the counts of a to read both details, so unequal counts must end the
        // comparison here.
        return out;
    }
    for (int64_t v = 0; v < a.vertexCount(); ++v) {
        if (a.vertexPoint.get(v, 0) != b.vertexPoint.get(v, 0)) {
            out.push_back("vertex point " + std::to_string(v));
        }
    }
    for (int64_t p = 0; p < a.primitiveCount(); ++p) {
        const PrimitiveInfo x = a.primitiveInfo(p);
        const PrimitiveInfo y = b.primitiveInfo(p);
        if (x.start != y.start || x.vertexCount != y.vertexCount || x.closed != y.closed) {
            out.push_back("primitive " + std::to_string(p));
        }
    }
    const AttributeOwner owners[] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                     AttributeOwner::Primitive};
    const char* const names[] = {"P", "w", "uv", "id", "tag", "k"};
    for (const AttributeOwner owner : owners) {
        const int64_t n = owner == AttributeOwner::Point    ? a.pointCount()
                          : owner == AttributeOwner::Vertex ? a.vertexCount()
                                                            : a.primitiveCount();
        for (const char* name : names) {
            const Attribute* x = a.findAttribute(owner, name);
            const Attribute* y = b.findAttribute(owner, name);
            if (!x || !y) {
                // At least one of the two is null at this point, so they differ only if exactly
                // one exists. An attribute absent from both, such as "uv" on points, is no
                // mismatch.
                if (x != y) {
                    out.push_back(std::string("presence of ") + name);
                }
                continue;
            }
            for (int64_t e = 0; e < n; ++e) {
                for (int64_t c = 0; c < x->tupleSize; ++c) {
                    if (x->getAsDouble(e, c) != y->getAsDouble(e, c)) {
                        out.push_back(std::string(name) + " " + std::to_string(e));
                    }
                }
            }
        }
    }
    const struct {
        int table;
        const char* name;
        int64_t count;
    } groups[] = {
        {0, "corner", a.pointCount()}, {1, "odd", a.vertexCount()}, {2, "some", a.primitiveCount()}};
    for (const auto& g : groups) {
        const ElementGroup* x = a.groupTables[g.table].find(g.name);
        const ElementGroup* y = b.groupTables[g.table].find(g.name);
        // Unlike an attribute, a group is reported even when both details lack it, because
        // buildMixed always makes these three.
        if (!x || !y) {
            out.push_back(std::string("group ") + g.name);
            continue;
        }
        for (int64_t e = 0; e < g.count; ++e) {
            if (x->contains(e) != y->contains(e)) {
                out.push_back(std::string(g.name) + " " + std::to_string(e));
            }
        }
    }
    const auto edges = [](const Detail& d, const char* name) {
        std::vector<std::pair<int64_t, int64_t>> list;
        if (const EdgeGroup* g = d.edgeGroups.find(name)) {
            g->forEachEdge([&](int64_t x, int64_t y) { list.emplace_back(x, y); });
        } else {
            // No real edge has this pair, so an absent group differs from one that is present but
            // empty.
            list.emplace_back(-1, -1);
        }
        return list;
    };
    for (const char* name : {"seam", "1bad"}) {
        if (edges(a, name) != edges(b, name)) {
            out.push_back(std::string("edge group ") + name);
        }
    }
    return out;
}

// Moving the vertex slots alone gives what the full subset build of the
// same order gives, over several pages, with and without a selection, with
// the primitives tiling the vertices or leaving some out.
TEST(VertexOrderSources, PermutingVerticesEqualsTheSubsetBuild) {
    StringsTable strings;
    const struct {
        VertexOrder order;
        int64_t offset;
    } orders[] = {{VertexOrder::Reverse, 0}, {VertexOrder::Shift, 2}, {VertexOrder::Shift, -3}};
    for (const bool tiled : {true, false}) {
        Detail in(&strings);
        buildMixed(in, tiled);
        ElementGroup half(nullptr, {}, AttributeOwner::Primitive, in.primitiveCount(), false, false);
        // The even primitives have 0, 2 or 4 vertices and are all closed, so this selection alone
        // never reaches an open primitive; the runs without a selection do.
        for (int64_t p = 0; p < in.primitiveCount(); p += 2) {
            half.add(p);
        }
        for (const auto& o : orders) {
            for (const ElementGroup* selected :
                 {static_cast<const ElementGroup*>(nullptr), static_cast<const ElementGroup*>(&half)}) {
                SCOPED_TRACE(testing::Message()
                             << "tiled " << tiled << ", order " << static_cast<int>(o.order) << ", offset "
                             << o.offset << ", selection " << (selected != nullptr));
                SubsetPlan plan;
                planVertexOrder(in, selected, o.order, o.offset, plan);
                Detail expected(&strings);
                buildSubset(expected, in, plan);
                UnfilledVector<int32_t> sources;
                vertexOrderSources(in, selected, o.order, o.offset, sources);
                Detail actual(&strings);
                // permuteVertices gets only a pointer, so the sources must hold an entry for each
                // vertex of the input, spare slots included.
                permuteVertices(actual, in, sources.data());
                EXPECT_EQ(differences(actual, expected), std::vector<std::string>{});
                // Two routes that both did nothing would agree, so the order must also be seen to
                // move vertices. The smallest case is the reversal of the selected half: closed
                // runs of 2 stay as they are, and the 500 runs of 4 move two slots each, which
                // makes 1000.
                int64_t moved = 0;
                for (int64_t v = 0; v < in.vertexCount(); ++v) {
                    moved += actual.vertexPoint.get(v, 0) != in.vertexPoint.get(v, 0);
                }
                EXPECT_GT(moved, 500);
            }
        }
    }
}

// Malformed primitives whose vertex slots overlap, spread over many pages:
// each slot ends up as the last primitive that holds it reverses it, every
// run alike.
TEST(VertexOrderSources, OverlappingPrimitivesFollowThePrimitiveOrder) {
    StringsTable strings;
    Detail in(&strings);
    const int64_t prims = 8192;
    const int64_t vertices = 24;
    in.setPointCount(vertices);
    in.setVertexAndPrimitiveCounts(vertices, prims);
    for (int64_t v = 0; v < vertices; ++v) {
        in.setVertexPoint(v, v);
    }
    // Starts as the identity, which stays in force for slots that no primitive holds, here 20 to
    // 23.
    std::vector<int32_t> expected(static_cast<size_t>(vertices));
    for (int64_t v = 0; v < vertices; ++v) {
        expected[static_cast<size_t>(v)] = static_cast<int32_t>(v);
    }
    for (int64_t p = 0; p < prims; ++p) {
        // The starts are 0, 5, 10 and 15 and the lengths 3 to 5, so primitives overlap when they
        // share a start and the highest slot used is 19.
        const int64_t start = (p * 5) % 20;
        const int32_t n = static_cast<int32_t>(3 + p % 3);
        const bool closed = p % 2 == 1;
        in.setPrimitive(p, start, n, closed);
        for (int64_t j = 0; j < n; ++j) {
            // A closed run keeps its first vertex and reverses the rest, an open one reverses
            // whole: with n = 4 the sources are 0, 3, 2, 1 and 3, 2, 1, 0.
            const int64_t source = closed ? (j == 0 ? 0 : n - j) : n - 1 - j;
            // Later primitives overwrite earlier ones. The last, 8191, is closed with 4 vertices
            // from slot 15, so slots 15 to 18 take 15, 18, 17, 16. Slot 19 keeps what primitive
            // 8183 gave it, which is 16 again, so the sources need not be a permutation.
            expected[static_cast<size_t>(start + j)] = static_cast<int32_t>(start + source);
        }
    }
    // One matching run would not show that overlapping writes always settle in primitive order, so
    // both planners are run 20 times.
    for (int run = 0; run < 20; ++run) {
        SubsetPlan plan;
        planVertexOrder(in, nullptr, VertexOrder::Reverse, 0, plan);
        ASSERT_EQ(std::vector<int32_t>(plan.vertexSources.begin(), plan.vertexSources.end()), expected)
            << run;
        UnfilledVector<int32_t> sources;
        vertexOrderSources(in, nullptr, VertexOrder::Reverse, 0, sources);
        ASSERT_EQ(std::vector<int32_t>(sources.data(), sources.data() + vertices), expected) << run;
    }
}

}  // namespace
}  // namespace zv::geo::topology
