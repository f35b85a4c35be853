/*
 * Checks buildSubset, which makes an output Detail from an input Detail and a SubsetPlan, along
 * with appendWholePrimitive, which extends a plan, and permuteVertices. A test fills the input
 * with buildInput, then makes a plan from the input's counts or by hand, then builds and compares
 * values, groups, edges, topology and knots. Some tests also look at the page slots, to tell pages
 * shared with the input from copied ones. Input and output use one strings table, so string ids
 * mean the same in both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "detail_test_support.h"
#include "support/stop_requests.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

template <class Store>
int64_t pageCount(const Store& store) {
    return store.table() ? store.table()->pageCount() : 0;
}

// Whether output page k holds exactly the slot of input page k + shift, for
// every page of the output below its size.
template <class Store>
bool sharesPages(const Store& out, const Store& in, int64_t shift = 0) {
    // Rounds up, so a partly filled last page is compared too. Slots past the output's size are
    // not looked at.
    const int64_t pages = (out.size() + kPageMask) >> kPageShift;
    for (int64_t k = 0; k < pages; ++k) {
        const PageSlot& a = out.slot(k);
        const PageSlot& b = in.slot(k + shift);
        if (a.word != b.word || a.refCount != b.refCount) {
            return false;
        }
    }
    return true;
}

// Walks the bits upwards, so the result is ascending even for an ordered group; the order itself
// has to be read from g.order.
std::vector<int64_t> members(const ElementGroup& g) {
    std::vector<int64_t> out;
    g.bits.forEachSetBit(0, g.bits.size(), [&](int64_t i) { out.push_back(i); });
    return out;
}

class SubsetBuildTest : public ContainerTest {
protected:
    Detail input{&strings};
    Detail output{&strings};
    // pointSources gives the input point of each output point, and pointMap the reverse, with -1
    // for a dropped point. vertexSources names input vertices, while vertexPoints already names
    // output points. The sources decide which values are carried; edge groups go by the map.
    SubsetPlan plan;

    // Points along a line, one quad per four points (vertex v on point v),
    // attributes and groups of every owner, and two edge groups.
    void buildInput(int64_t points) {
        // Callers pass multiples of 4; any remainder would leave vertices that belong to no
        // primitive.
        const int64_t prims = points / 4;
        input.setPointCount(points);
        input.setVertexAndPrimitiveCounts(points, prims);
        Attribute* p = input.P();
        // Differs from zero, so a point without a source shows whether it got the attribute's
        // default or just cleared memory.
        const double wDefault = -1.0;
        Attribute* w = input.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, &wDefault);
        Attribute* id = input.addAttribute(AttributeOwner::Point, "id", Storage::Int64, 1, 0, nullptr);
        Attribute* name = input.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
        Attribute* uv = input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
        Attribute* primId =
            input.addAttribute(AttributeOwner::Primitive, "prim_id", Storage::Int, 1, 0, nullptr);
        Attribute* scale =
            input.addAttribute(AttributeOwner::Detail, "scale", Storage::Double, 1, 0, nullptr);
        scale->setFromDouble(0, 0, 2.5);
        const int32_t odd = name->addString("odd");
        // No point refers to this text. It tests that the output takes references to all the ids
        // of the attribute, not just to those in use.
        name->addString("unused");
        ElementGroup* even = input.addGroup(AttributeOwner::Point, "even", false, false);
        ElementGroup* corners = input.addGroup(AttributeOwner::Vertex, "corners", false, false);
        ElementGroup* firstHalf = input.addGroup(AttributeOwner::Primitive, "first_half", false, true);
        for (int64_t i = 0; i < points; ++i) {
            p->setFromDouble(i, 0, static_cast<double>(i));
            p->setFromDouble(i, 1, static_cast<double>(2 * i));
            w->setFromDouble(i, 0, 0.5 * static_cast<double>(i));
            id->setFromDouble(i, 0, static_cast<double>(i));
            // Odd points get the string and even points join the group, so the value of one source
            // point tells which of the two to expect.
            if (i % 2 == 1) {
                std::get<0>(name->values).set(i, 0, odd);
            } else {
                even->add(i);
            }
            uv->setFromDouble(i, 0, static_cast<double>(i));
            uv->setFromDouble(i, 1, 1.0);
            input.setVertexPoint(i, i);
            if (i % 4 == 0) {
                corners->add(i);
            }
        }
        for (int64_t q = 0; q < prims; ++q) {
            // Primitives 0, 3, 6 and so on are open, the others closed.
            input.setPrimitive(q, 4 * q, 4, q % 3 != 0);
            primId->setFromDouble(q, 0, static_cast<double>(q));
            // With 3 primitives this takes 0 and 1, since 2 * 2 is not below 3.
            if (2 * q < prims) {
                firstHalf->add(q);
            }
        }
        // Internal, so that the tests can see the flag carried. The edge (3, 4) joins two quads
        // and is no side of either; the group accepts it all the same.
        EdgeGroup* seam = input.edgeGroups.create("seam", true);
        seam->add(0, 1);
        seam->add(1, 2);
        seam->add(2, 3);
        seam->add(3, 4);
    }

    // Every element kept in place.
    void identityPlan() {
        // The plan is a member used again by later cases, so old entries must go before new ones
        // are appended.
        plan.clear();
        for (int64_t i = 0; i < input.pointCount(); ++i) {
            plan.pointSources.push_back(static_cast<int32_t>(i));
            plan.pointMap.push_back(static_cast<int32_t>(i));
        }
        for (int64_t v = 0; v < input.vertexCount(); ++v) {
            plan.vertexSources.push_back(static_cast<int32_t>(v));
            // Input point numbers serve as output numbers only because the point map here is the
            // identity.
            plan.vertexPoints.push_back(static_cast<int32_t>(input.vertexPoint.get(v, 0)));
        }
        for (int64_t q = 0; q < input.primitiveCount(); ++q) {
            const PrimitiveInfo info = input.primitiveInfo(q);
            // A knotStart of -1 lets a curve keep the knots of its source; 0 or more points into
            // plan.knots instead.
            plan.primitives.push_back(SubsetPrimitive{static_cast<int32_t>(q),
                                                      static_cast<int32_t>(info.start), info.vertexCount,
                                                      info.closed, -1, 0});
        }
    }

    // The points listed, in that order, with no vertices or primitives.
    void pointPlan(const std::vector<int32_t>& sources) {
        plan.clear();
        plan.pointSources.assign(sources.begin(), sources.end());
        plan.pointMap.assign(static_cast<std::size_t>(input.pointCount()), -1);
        // Runs backwards so that the first output point made from a repeated source wins. For
        // sources 3, 1, 1, -1, 0, 2 input point 1 is first mapped to 2 and then to 1, and the map
        // begins 4, 1, 5, 0. Testing o before lowering it also makes an empty list work with an
        // unsigned index.
        for (std::size_t o = sources.size(); o-- > 0;) {
            // A source of -1 stands for a new point that comes from no input point, so it has no
            // place in the map.
            if (sources[o] >= 0) {
                plan.pointMap[static_cast<std::size_t>(sources[o])] = static_cast<int32_t>(o);
            }
        }
    }

    Attribute& out(AttributeOwner owner, const char* name) {
        Attribute* a = output.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    Attribute& in(AttributeOwner owner, const char* name) { return *input.findAttribute(owner, name); }
};

// Says whether a table made from this many points is expected to share its pages and data id with
// the input, or to hold copies.
struct IdentityCase {
    int64_t points;
    bool shared;
};

TEST_F(SubsetBuildTest, IdentityPlanReproducesTheInputSharingPagesWhereTablesAreLarge) {
    const IdentityCase cases[] = {{8192, true}, {400, false}};
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.points);
        // Both details are members, so the second case would otherwise start on top of the first.
        input.clear();
        output.clear();
        buildInput(c.points);
        identityPlan();
        Signature before;
        input.signature(before);
        buildSubset(output, input, plan);

        ASSERT_EQ(output.pointCount(), c.points);
        ASSERT_EQ(output.vertexCount(), c.points);
        ASSERT_EQ(output.primitiveCount(), c.points / 4);
        const struct {
            AttributeOwner owner;
            const char* name;
        } attributes[] = {{AttributeOwner::Point, "P"},   {AttributeOwner::Point, "w"},
                          {AttributeOwner::Point, "id"},  {AttributeOwner::Point, "name"},
                          {AttributeOwner::Vertex, "uv"}, {AttributeOwner::Primitive, "prim_id"}};
        for (const auto& a : attributes) {
            const Attribute& o = out(a.owner, a.name);
            const Attribute& i = in(a.owner, a.name);
            EXPECT_EQ(o.dataId() == i.dataId(), c.shared) << a.name;
            // Visits the output's store and takes the same alternative from the input, so a change
            // of storage type would fail here too.
            std::visit(
                [&](const auto& store) {
                    using Store = std::decay_t<decltype(store)>;
                    const Store& source = std::get<Store>(i.values);
                    EXPECT_EQ(sharesPages(store, source), c.shared) << a.name;
                    for (int64_t e = 0; e < store.size(); e += 37) {
                        ASSERT_EQ(store.get(e, 0), source.get(e, 0)) << a.name << " " << e;
                    }
                },
                o.values);
        }
        const struct {
            const PageAttribute<long long>& out;
            const PageAttribute<long long>& in;
            const char* name;
        } tables[] = {{output.vertexPoint, input.vertexPoint, "vertexPoint"},
                      {output.primStart, input.primStart, "primStart"},
                      {output.primVertexCount, input.primVertexCount, "primVertexCount"},
                      {output.primClosed, input.primClosed, "primClosed"}};
        for (const auto& t : tables) {
            EXPECT_EQ(t.out.dataId() == t.in.dataId(), c.shared) << t.name;
            EXPECT_EQ(sharesPages(t.out, t.in), c.shared) << t.name;
            for (int64_t e = 0; e < t.out.size(); e += 11) {
                ASSERT_EQ(t.out.get(e, 0), t.in.get(e, 0)) << t.name << " " << e;
            }
        }
        // The tables 0, 1 and 2 hold point, vertex and primitive groups, and buildInput puts one
        // group in each.
        for (std::size_t o = 0; o < 3; ++o) {
            const ElementGroup& g = *output.groupTables[o].live[0];
            EXPECT_EQ(members(g), members(*input.groupTables[o].live[0]));
        }
        EXPECT_TRUE(output.groupTables[2].live[0]->internal);
        Signature after;
        input.signature(after);
        EXPECT_EQ(after, before) << "the input is only read";
    }
}

TEST_F(SubsetBuildTest, WritingTheOutputLeavesTheInputUnchanged) {
    buildInput(4096);
    // Output points 0, 1 and 2 come from 5, 4 and 3. The writes below therefore hit the copies of
    // w at 5 (2.5), of membership at 4 (even) and of P at 3 (y = 6), and the last checks read just
    // those input elements.
    pointPlan({5, 4, 3});
    buildSubset(output, input, plan);
    Signature before;
    input.signature(before);
    out(AttributeOwner::Point, "w").setFromDouble(0, 0, 99.0);
    output.P()->setFromDouble(2, 1, -7.0);
    ElementGroup* even = output.groupTables[0].find("even");
    ASSERT_TRUE(even->contains(1));
    even->remove(1);
    Signature after;
    input.signature(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(in(AttributeOwner::Point, "w").getAsDouble(5, 0), 2.5);
    EXPECT_EQ(input.P()->getAsDouble(3, 1), 6.0);
    EXPECT_TRUE(input.groupTables[0].find("even")->contains(4));
}

TEST_F(SubsetBuildTest, ReorderedAndRepeatedPointsCarryValuesAndGroups) {
    buildInput(16);
    ElementGroup* ordered = input.addGroup(AttributeOwner::Point, "ord", true, false);
    ordered->add(1);
    ordered->add(3);
    ordered->add(0);
    // One list covers a changed order, a source used twice, and a point with no source.
    const std::vector<int32_t> sources = {3, 1, 1, -1, 0, 2};
    pointPlan(sources);
    buildSubset(output, input, plan);

    ASSERT_EQ(output.pointCount(), 6);
    const Attribute& w = out(AttributeOwner::Point, "w");
    const Attribute& id = out(AttributeOwner::Point, "id");
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const double s = sources[i];
        const auto e = static_cast<int64_t>(i);
        // Without a source: the defaults, -1 for "w" and zeros elsewhere.
        EXPECT_EQ(w.getAsDouble(e, 0), s < 0 ? -1.0 : 0.5 * s) << i;
        EXPECT_EQ(id.getAsDouble(e, 0), s < 0 ? 0.0 : s) << i;
        EXPECT_EQ(output.P()->getAsDouble(e, 1), s < 0 ? 0.0 : 2 * s) << i;
    }

    // Output 4 comes from point 0 and output 5 from point 2. Output 3 has no source and so joins
    // no group.
    EXPECT_EQ(members(*output.groupTables[0].find("even")), (std::vector<int64_t>{4, 5}));
    const ElementGroup* ord = output.groupTables[0].find("ord");
    ASSERT_NE(ord, nullptr);
    ASSERT_TRUE(ord->ordered);
    // Source order 1, 3, 0: output points 1 and 2 (from 1), 0 (from 3), 4 (from 0).
    EXPECT_EQ(ord->order, (TrackedVector<int64_t>{1, 2, 0, 4}));

    const Attribute& name = out(AttributeOwner::Point, "name");
    const Attribute& sourceName = in(AttributeOwner::Point, "name");
    // Output 0 comes from point 3, which has "odd", and output 5 from point 2, which was never
    // given a string. The ids can be compared directly because the strings table is shared.
    EXPECT_EQ(std::get<0>(name.values).get(0, 0), std::get<0>(sourceName.values).get(3, 0));
    EXPECT_EQ(std::get<0>(name.values).get(5, 0), std::get<0>(sourceName.values).get(2, 0));
    EXPECT_EQ(name.stringIds, sourceName.stringIds) << "every referenced id, used or not";
    // find takes no reference, so the id can be watched without being kept alive. Clearing the
    // input and then the output shows who still holds it.
    const int32_t unused = strings.find("unused");
    input.clear();
    EXPECT_TRUE(strings.isValid(unused)) << "the output holds its own reference";
    output.clear();
    EXPECT_FALSE(strings.isValid(unused));
}

// Groups whose bits end before their class does, one of them with no bits
// at all: the elements past the end are no members, also for an ordered
// group.
TEST_F(SubsetBuildTest, GroupsShorterThanTheirClassCarryOnlyTheirBits) {
    buildInput(8192);
    input.addGroup(AttributeOwner::Point, "bare", false, false)->bits = BitArray();
    ElementGroup* ordered = input.addGroup(AttributeOwner::Point, "ord", true, false);
    for (const int64_t p : {7, 3, 5000}) {
        ordered->add(p);
    }
    for (ElementGroup* g : {input.groupTables[0].find("even"), ordered, input.groupTables[1].find("corners"),
                            input.groupTables[2].find("first_half")}) {
        ASSERT_NE(g, nullptr);
        // Cuts only the bits. The order list of "ord" still names 5000, which is no longer a
        // member and must not reach the output.
        g->bits.resize(10);
    }
    identityPlan();
    buildSubset(output, input, plan);
    const auto group = [&](AttributeOwner owner, const char* name) -> const ElementGroup& {
        const ElementGroup* g = output.groupTables[static_cast<std::size_t>(owner)].find(name);
        EXPECT_NE(g, nullptr) << name;
        return *g;
    };
    EXPECT_EQ(members(group(AttributeOwner::Point, "bare")), std::vector<int64_t>{});
    EXPECT_EQ(members(group(AttributeOwner::Point, "even")), (std::vector<int64_t>{0, 2, 4, 6, 8}));
    EXPECT_EQ(members(group(AttributeOwner::Point, "ord")), (std::vector<int64_t>{3, 7}));
    // The output's bits cover all its points again, although the input's stopped at 10.
    EXPECT_EQ(group(AttributeOwner::Point, "ord").bits.size(), 8192);
    EXPECT_EQ(members(group(AttributeOwner::Vertex, "corners")), (std::vector<int64_t>{0, 4, 8}));
    EXPECT_EQ(members(group(AttributeOwner::Primitive, "first_half")),
              (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SubsetBuildTest, EmptyPlanKeepsEveryItemEmpty) {
    buildInput(64);
    // The name starts with a digit, and a group with such a name is not carried over.
    input.edgeGroups.create("9bad", false)->add(0, 1);
    pointPlan({});
    buildSubset(output, input, plan);
    EXPECT_EQ(output.pointCount(), 0);
    EXPECT_EQ(output.vertexCount(), 0);
    EXPECT_EQ(output.primitiveCount(), 0);
    EXPECT_EQ(std::get<2>(out(AttributeOwner::Point, "w").values).size(), 0);
    EXPECT_EQ(std::get<2>(out(AttributeOwner::Vertex, "uv").values).size(), 0);
    // The detail attribute does not depend on the number of points, so its value survives an empty
    // plan.
    EXPECT_EQ(out(AttributeOwner::Detail, "scale").getAsDouble(0, 0), 2.5);
    for (std::size_t o = 0; o < 3; ++o) {
        ASSERT_EQ(output.groupTables[o].live.size(), 1u) << o;
        EXPECT_EQ(output.groupTables[o].live[0]->bits.size(), 0);
    }
    ASSERT_EQ(output.edgeGroups.live.size(), 1u) << "only the validly named edge group";
    EXPECT_EQ(output.edgeGroups.live[0]->count(), 0);
    EXPECT_TRUE(output.edgeGroups.live[0]->internal());
}

TEST_F(SubsetBuildTest, EdgeGroupsFollowThePointMap) {
    buildInput(16);
    // A second group of the same name, not internal and with another edge. Its flag and its edge
    // would show if it replaced or joined the first.
    EdgeGroup* twin = input.edgeGroups.create("seam", false);
    twin->add(8, 9);
    input.edgeGroups.create("bad-name", false)->add(0, 1);
    EdgeGroup* far = input.edgeGroups.create("far", false);
    far->add(1, 500);  // edge groups do not check their points
    far->add(2, 3);
    // Points 0 and 1 merge into output point 0, point 3 is dropped.
    pointPlan({0, 2, 4});
    // The map now sends 0 and 1 to 0, 2 to 1, 3 to -1 and 4 to 2. pointSources still lists three
    // points, so the merge is known to the map alone.
    plan.pointMap[1] = 0;
    buildSubset(output, input, plan);

    ASSERT_EQ(output.edgeGroups.live.size(), 2u);
    const EdgeGroup* seam = output.edgeGroups.find("seam");
    ASSERT_NE(seam, nullptr);
    EXPECT_TRUE(seam->internal()) << "built from the first group of that name";
    std::vector<std::pair<int64_t, int64_t>> edges;
    seam->forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(a, b); });
    // (0, 1) meets itself, (1, 2) becomes (0, 1), (2, 3) and (3, 4) lose point 3.
    EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}}));
    const EdgeGroup* farOut = output.edgeGroups.find("far");
    ASSERT_NE(farOut, nullptr);
    // Edge (1, 500) ends at a point beyond the map and (2, 3) at a dropped one. The group itself
    // stays, empty.
    EXPECT_EQ(farOut->count(), 0);
}

// Carrying a large edge group looks at the current stop every so many
// edges; a stop that never comes changes nothing.
TEST_F(SubsetBuildTest, CarriedEdgeGroupsLookAtTheCurrentStop) {
    // The chain has 3 * kRecordsPerLook edges, enough for several looks, and its last point still
    // lies within the input.
    const int64_t points = 3 * kRecordsPerLook + 4;
    buildInput(points);
    EdgeGroup* chain = input.edgeGroups.create("chain", false);
    for (int64_t p = 0; p < 3 * kRecordsPerLook; ++p) {
        chain->add(p, p + 1);
    }
    std::vector<int32_t> reversed(static_cast<size_t>(points));
    for (int32_t v = 0; v < points; ++v) {
        // Reverses the vertices inside each quad: 4, 5, 6, 7 become 7, 6, 5, 4. This permutation
        // is its own inverse, so it does not matter whether an entry names the old or the new
        // place.
        reversed[static_cast<size_t>(v)] = (v / 4) * 4 + 3 - v % 4;
    }
    // Run before any stop scope is opened, as the result to compare with.
    permuteVertices(output, input, reversed.data());
    const int64_t whole = output.edgeGroups.find("chain")->count();
    ASSERT_EQ(whole, 3 * kRecordsPerLook);
    for (const int64_t polls : {0, 1}) {
        const test::StopAfterPolls stop(polls);
        // permuteVertices takes no stop as an argument; it finds the one that this scope makes
        // current.
        const CookStopScope scope(stop.stop());
        // Each interrupted run gets its own Detail, so whatever it leaves half built cannot reach
        // the next run or the reference result.
        Detail stopped(&strings);
        EXPECT_TRUE(test::stopsInterrupted([&] { permuteVertices(stopped, input, reversed.data()); }))
            << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    const CookStopScope scope(never.stop());
    Detail again(&strings);
    permuteVertices(again, input, reversed.data());
    std::vector<std::pair<int64_t, int64_t>> a;
    std::vector<std::pair<int64_t, int64_t>> b;
    output.edgeGroups.find("chain")->forEachEdge([&](int64_t x, int64_t y) { a.emplace_back(x, y); });
    again.edgeGroups.find("chain")->forEachEdge([&](int64_t x, int64_t y) { b.emplace_back(x, y); });
    EXPECT_EQ(a, b);
}

TEST_F(SubsetBuildTest, DeletingTheFirstPageOfPointsSharesEveryFollowingPage) {
    buildInput(5000);
    std::vector<int32_t> kept;
    // Dropping exactly one page of 1024 points puts output point k at input point k + 1024, at the
    // same offset within its page. Output page k can then be input page k + 1 itself, hence the
    // shift of 1 below. Any other first point that is no multiple of 1024 would break this.
    for (int32_t i = 1024; i < 5000; ++i) {
        kept.push_back(i);
    }
    pointPlan(kept);
    buildSubset(output, input, plan);
    ASSERT_EQ(output.pointCount(), 5000 - 1024);
    EXPECT_TRUE(sharesPages(std::get<2>(output.P()->values), std::get<2>(input.P()->values), 1));
    EXPECT_TRUE(sharesPages(std::get<2>(out(AttributeOwner::Point, "w").values),
                            std::get<2>(in(AttributeOwner::Point, "w").values), 1));
    EXPECT_TRUE(sharesPages(std::get<1>(out(AttributeOwner::Point, "id").values),
                            std::get<1>(in(AttributeOwner::Point, "id").values), 1));
    EXPECT_EQ(output.P()->getAsDouble(0, 0), 1024.0);
    // The last output point, 3975, comes from input point 4999, whose y is twice its number.
    EXPECT_EQ(output.P()->getAsDouble(5000 - 1025, 1), 2 * 4999.0);
    // Half of the 3976 kept points are even.
    EXPECT_EQ(members(*output.groupTables[0].find("even")).size(), (5000u - 1024u) / 2);
}

TEST_F(SubsetBuildTest, DeletingAPrimitiveRenumbersTopology) {
    buildInput(12);  // three quads
    plan.clear();
    // Drops the first quad. Output vertices 0 to 7 take their values from input vertices 4 to 11
    // but are put on the points in reverse, which shows that vertexPoints counts and not the
    // source vertex's own point.
    plan.pointSources = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.pointMap = {-1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7};
    plan.vertexSources = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.vertexPoints = {7, 6, 5, 4, 3, 2, 1, 0};
    // Source 2 comes first but starts at vertex 4; source 1 follows, starts at 0, and is now open
    // with three vertices. Starts need not ascend, and count and closed flag come from the plan,
    // not from the source.
    plan.primitives = {SubsetPrimitive{2, 4, 4, true, -1, 0}, SubsetPrimitive{1, 0, 3, false, -1, 0}};
    buildSubset(output, input, plan);

    ASSERT_EQ(output.primitiveCount(), 2);
    EXPECT_EQ(out(AttributeOwner::Primitive, "prim_id").getAsDouble(0, 0), 2.0);
    EXPECT_EQ(out(AttributeOwner::Primitive, "prim_id").getAsDouble(1, 0), 1.0);
    const PrimitiveInfo first = output.primitiveInfo(0);
    EXPECT_EQ(first.start, 4);
    EXPECT_EQ(first.vertexCount, 4);
    EXPECT_TRUE(first.closed);
    const PrimitiveInfo second = output.primitiveInfo(1);
    EXPECT_EQ(second.start, 0);
    EXPECT_EQ(second.vertexCount, 3);
    EXPECT_FALSE(second.closed);
    EXPECT_EQ(output.vertexPoint.get(0, 0), 7);
    EXPECT_EQ(output.vertexPoint.get(7, 0), 0);
    EXPECT_EQ(out(AttributeOwner::Vertex, "uv").getAsDouble(0, 0), 4.0);
    // The input group held vertices 0, 4 and 8; 4 and 8 are now output vertices 0 and 4.
    EXPECT_EQ(members(*output.groupTables[1].find("corners")), (std::vector<int64_t>{0, 4}));
    // Primitives 0 and 1 of three were in the first half.
    EXPECT_EQ(members(*output.groupTables[2].find("first_half")), (std::vector<int64_t>{1}));
}

TEST_F(SubsetBuildTest, WholePrimitivesAppendAfterWhatThePlanHolds) {
    buildInput(12);  // three quads, the first open
    plan.clear();
    plan.pointSources = {8, 9, 10, 11, 0, 1, 2, 3};
    plan.pointMap = {4, 5, 6, 7, -1, -1, -1, -1, 0, 1, 2, 3};
    // The plan already holds one vertex, so the first appended primitive has to start at 1 and not
    // at 0.
    plan.vertexSources = {5};
    plan.vertexPoints = {0};
    // Primitive 2 has input points 8 to 11, which map to 0 to 3, and takes vertices 1 to 4.
    // Primitive 0 has points 0 to 3, which map to 4 to 7, and takes vertices 5 to 8. Each keeps
    // the closed flag of its source.
    appendWholePrimitive(plan, input, 2, plan.pointMap.data());
    appendWholePrimitive(plan, input, 0, plan.pointMap.data());

    ASSERT_EQ(plan.primitives.size(), 2u);
    EXPECT_EQ(plan.primitives[0].source, 2);
    EXPECT_EQ(plan.primitives[0].firstVertex, 1);
    EXPECT_EQ(plan.primitives[0].vertexCount, 4);
    EXPECT_TRUE(plan.primitives[0].closed);
    EXPECT_EQ(plan.primitives[1].source, 0);
    EXPECT_EQ(plan.primitives[1].firstVertex, 5);
    EXPECT_FALSE(plan.primitives[1].closed);
    EXPECT_EQ(plan.primitives[1].knotStart, -1);
    EXPECT_EQ(std::vector<int32_t>(plan.vertexSources.begin(), plan.vertexSources.end()),
              (std::vector<int32_t>{5, 8, 9, 10, 11, 0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int32_t>(plan.vertexPoints.begin(), plan.vertexPoints.end()),
              (std::vector<int32_t>{0, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SubsetBuildTest, KeepingLeadingPrimitivesSharesTopologyPages) {
    buildInput(8192);  // 2048 quads
    identityPlan();
    // Keeps the first 1500 quads and their 4 * 1500 = 6000 vertices. Neither count fills its last
    // page, yet sharesPages expects that page to be shared too: what lies beyond the new size is
    // simply not part of the output.
    plan.primitives.resize(1500);
    plan.vertexSources.resize(6000);
    plan.vertexPoints.resize(6000);
    buildSubset(output, input, plan);
    EXPECT_TRUE(sharesPages(output.vertexPoint, input.vertexPoint));
    EXPECT_TRUE(sharesPages(output.primStart, input.primStart));
    EXPECT_TRUE(sharesPages(output.primClosed, input.primClosed));
    EXPECT_EQ(output.primitiveInfo(1499).start, 4 * 1499);
}

TEST_F(SubsetBuildTest, CurvesKeepOrTakeKnotsCompactedInOutputOrder) {
    buildInput(16);  // four primitives
    const double nurbsKnots[] = {0, 0, 0, 1, 2, 2, 2};
    const double bezierKnots[] = {0, 0, 1, 1};
    const double droppedKnots[] = {5, 6};
    // Four vertices at order 3 take 4 + 3 = 7 knots.
    input.setCurvePrimitive(0, 1, 0, 4, false, 3, nurbsKnots, 7);
    input.setCurvePrimitive(1, 2, 4, 4, false, 4, bezierKnots, 4);
    input.setCurvePrimitive(3, 1, 12, 4, false, 2, droppedKnots, 2);
    identityPlan();
    // Drops primitive 3, so its knots 5 and 6 must not turn up in the output.
    plan.primitives.resize(3);
    // Primitive 1 takes all three of these in place of its own four knots. Primitive 0 keeps
    // knotStart -1 and with it the seven of its source.
    plan.knots = {9, 8, 7};
    plan.primitives[1].knotStart = 0;
    plan.primitives[1].knotCount = 3;
    plan.primitives[2].knotStart = 1;  // a polygon ignores knots
    plan.primitives[2].knotCount = 2;
    buildSubset(output, input, plan);

    ASSERT_TRUE(output.hasCurveData());
    EXPECT_EQ(output.primitiveKind(0), 1);
    EXPECT_EQ(output.primitiveOrder(0), 3);
    EXPECT_EQ(output.primitiveKind(1), 2);
    EXPECT_EQ(output.primitiveOrder(1), 4);
    EXPECT_EQ(output.primitiveKind(2), 0);
    // Knots are laid out in output order, so those of primitive 1 begin after the seven of
    // primitive 0, wherever they stood in the plan or the input.
    EXPECT_EQ(output.primKnotStart.get(1, 0), 7);
    EXPECT_EQ(output.primKnotCount.get(1, 0), 3);
    std::vector<double> knots;
    for (int64_t k = 0; k < output.knots.size(); ++k) {
        knots.push_back(output.knots.get(k, 0));
    }
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 1, 2, 2, 2, 9, 8, 7}));
    EXPECT_FALSE(output.primitiveInfo(0).closed);
    EXPECT_EQ(output.primitiveInfo(2).start, 8);
}

TEST_F(SubsetBuildTest, OutputKeepsItsRetiredItemsAndMayBeTheInput) {
    buildInput(16);
    Attribute* old = output.addAttribute(AttributeOwner::Point, "old", Storage::Float, 1, 0, nullptr);
    // remove moves the attribute to the retired list instead of destroying it. The build must
    // leave that very object there, which the pointer comparison checks.
    ASSERT_TRUE(output.attributeSets[0].remove("old"));
    pointPlan({1, 2});
    buildSubset(output, input, plan);
    ASSERT_EQ(output.attributeSets[0].retired.size(), 1u);
    EXPECT_EQ(output.attributeSets[0].retired[0].get(), old);
    EXPECT_TRUE(output.edgeGroups.retired.empty()) << "the copied edge group is retired and revived";

    // The plan must be ready before the build, since pointPlan sizes its map by the input's point
    // count, which the build then changes from 16 to 3.
    pointPlan({15, 3, 3});
    // With output and input the same object, everything must be read before it is replaced: point
    // 15 moves to 0, and 3 is used twice.
    buildSubset(input, input, plan);
    ASSERT_EQ(input.pointCount(), 3);
    EXPECT_EQ(input.P()->getAsDouble(0, 0), 15.0);
    EXPECT_EQ(input.P()->getAsDouble(2, 0), 3.0);
    EXPECT_EQ(members(*input.groupTables[0].find("even")), (std::vector<int64_t>{}));
    const EdgeGroup* seam = input.edgeGroups.find("seam");
    ASSERT_NE(seam, nullptr);
    // Of the points on the seam only 3 survives, so every edge loses at least one end and the
    // group stays without edges.
    EXPECT_EQ(seam->count(), 0);
}

}  // namespace
}  // namespace zv::geo
