/*
 * Checks the plans for deleting points or primitives, which list the elements that stay and map
 * old point numbers to new ones. Random but repeatable meshes and selections are planned along
 * different paths: in parallel and serially, on constant and on data pages, in fresh and in stale
 * storage. The resulting plans must agree field by field. For primitives a slow, direct version of
 * the rule serves as a further reference. Each test builds a mesh, selects elements, plans into a
 * BlastScratch and then compares.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <tbb/task_arena.h>

#include "core/detail.h"
#include "core/page_slot.h"
#include "core/strings_table.h"
#include "geo/groups/blast_plan.h"

namespace zv::geo::groups {
namespace {

// A deterministic mesh over several pages: primitives of 0 to 5 vertices,
// some open, on random points, and points no primitive uses.
struct Mesh {
    int64_t points;
    int64_t prims;
    // The same seed gives the same mesh, so a failing case can be repeated.
    uint32_t seed;
    // Every primitive has this many vertices when above 0.
    int32_t fixedCount;
};

// The state advances through the reference and wraps modulo 2^32. Its low bits repeat after short
// periods, so the lowest eight are dropped and 24 bits are returned.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void build(Detail& d, const Mesh& m) {
    uint32_t state = m.seed;
    // The vertex counts are drawn first because the total has to be known before the mesh is sized
    // and filled.
    std::vector<int32_t> counts(static_cast<std::size_t>(m.prims));
    int64_t vertices = 0;
    for (int32_t& n : counts) {
        n = m.fixedCount > 0 ? m.fixedCount : static_cast<int32_t>(nextRandom(state) % 6);
        vertices += n;
    }
    d.setPointCount(m.points);
    d.setVertexAndPrimitiveCounts(vertices, m.prims);
    int64_t v = 0;
    for (int64_t p = 0; p < m.prims; ++p) {
        const int32_t n = counts[static_cast<std::size_t>(p)];
        // One primitive in five on average is open, namely when the draw is a multiple of 5.
        d.setPrimitive(p, v, n, nextRandom(state) % 5 != 0);
        // Points from the lower nine tenths: the rest stay loose.
        for (int32_t k = 0; k < n; ++k) {
            // With 9000 points the draws stay below 8100, so at least 900 points are loose. A mesh
            // needs two points or more, or the modulus becomes 0.
            d.setVertexPoint(v++, static_cast<int64_t>(nextRandom(state) % (m.points * 9 / 10)));
        }
    }
}

// Every stride-th element from offset, plus a run of whole pages.
void select(ElementGroup& g, int64_t count, int64_t stride, int64_t offset) {
    for (int64_t i = offset; i < count; i += stride) {
        g.add(i);
    }
    // The run covers elements 1024 to 3071, two pages of 1024. It is cut at the count, and a mesh
    // of 600 elements gets none of it.
    for (int64_t i = 1024; i < std::min<int64_t>(count, 3072); ++i) {
        g.add(i);
    }
}

void expectSamePlans(const SubsetPlan& a, const SubsetPlan& b) {
    EXPECT_EQ(a.pointSources, b.pointSources);
    EXPECT_EQ(a.pointMap, b.pointMap);
    // The sizes are asserted first so that the loop cannot read past the end of b. A failed ASSERT
    // leaves this helper only, not the calling test.
    ASSERT_EQ(a.primitives.size(), b.primitives.size());
    for (std::size_t i = 0; i < a.primitives.size(); ++i) {
        const SubsetPrimitive& x = a.primitives[i];
        const SubsetPrimitive& y = b.primitives[i];
        ASSERT_EQ(x.source, y.source) << i;
        ASSERT_EQ(x.firstVertex, y.firstVertex) << i;
        ASSERT_EQ(x.vertexCount, y.vertexCount) << i;
        ASSERT_EQ(x.closed, y.closed) << i;
        ASSERT_EQ(x.knotStart, y.knotStart) << i;
    }
    EXPECT_EQ(a.vertexSources, b.vertexSources);
    EXPECT_EQ(a.vertexPoints, b.vertexPoints);
}

// The plan of primitive deletion built one primitive at a time, straight
// from its rule.
SubsetPlan primitiveDeletionByDefinition(const Detail& d, const ElementGroup& selected, bool negate) {
    // A point can be used by kept and by deleted primitives at once, so the two facts are gathered
    // apart. A primitive is deleted when its selection differs from negate.
    std::vector<bool> onKept(static_cast<std::size_t>(d.pointCount()));
    std::vector<bool> onDeleted(onKept.size());
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const auto point = static_cast<std::size_t>(d.vertexPoint.get(info.start + k, 0));
            (selected.contains(p) != negate ? onDeleted : onKept)[point] = true;
        }
    }
    SubsetPlan plan;
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        const auto u = static_cast<std::size_t>(i);
        // A point on a kept primitive stays. One that no primitive uses stays in a plain deletion
        // but goes in a negated one, where only what the selected primitives use is left.
        const bool kept = onKept[u] || (!negate && !onDeleted[u]);
        // The new number is the count of points kept so far, so it must be read before the point
        // is appended. With points 0 and 2 of three kept, the map is 0, -1, 1 and the sources are
        // 0, 2.
        plan.pointMap.push_back(kept ? static_cast<int32_t>(plan.pointSources.size()) : -1);
        if (kept) {
            plan.pointSources.push_back(static_cast<int32_t>(i));
        }
    }
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        if (selected.contains(p) != negate) {
            continue;
        }
        const PrimitiveInfo info = d.primitiveInfo(p);
        // The current size of vertexSources is where this primitive's vertices will begin, so the
        // entry is made before they are appended.
        plan.primitives.push_back({static_cast<int32_t>(p), static_cast<int32_t>(plan.vertexSources.size()),
                                   info.vertexCount, info.closed, -1, 0});
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            plan.vertexSources.push_back(static_cast<int32_t>(info.start + k));
            // The map cannot give -1 here, because a point of a kept primitive was marked as kept
            // above.
            plan.vertexPoints.push_back(plan.pointMap[d.vertexPoint.get(info.start + k, 0)]);
        }
    }
    return plan;
}

struct Case {
    std::string name;
    Mesh mesh;
    int64_t stride;
    int64_t offset;
    bool negate;
};

// The sizes reach different page layouts: a page of 1024 vertices holds exactly 256 quads, while
// triangles do not divide it and so straddle its border.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"mixed sizes, every third", {9000, 7000, 7, 0}, 3, 1, false},
        {"mixed sizes, every third negated", {9000, 7000, 7, 0}, 3, 1, true},
        {"quads, every other", {5000, 6000, 11, 4}, 2, 1, false},
        {"quads, every other negated", {5000, 6000, 11, 4}, 2, 1, true},
        {"triangles across vertex pages", {3000, 5000, 13, 3}, 5, 0, false},
        {"sparse selection", {20000, 3000, 17, 0}, 97, 5, false},
        {"one page", {700, 600, 19, 0}, 4, 2, true},
    };
    return all;
}

class BlastPlanTest : public testing::Test {
public:
    StringsTable strings;
};

TEST_F(BlastPlanTest, PrimitiveDeletionFollowsItsRule) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Detail d(&strings);
        build(d, c.mesh);
        ElementGroup selected(&strings, "sel", AttributeOwner::Primitive, d.primitiveCount(), false, false);
        select(selected, d.primitiveCount(), c.stride, c.offset);
        BlastScratch s;
        planPrimitiveDeletion(d, s, selected.bits, c.negate);
        expectSamePlans(s.plan, primitiveDeletionByDefinition(d, selected, c.negate));
    }
}

// Point deletion runs over pages in parallel unless it fills holes; hole
// filling only adds hole edges, so both give the same plan.
TEST_F(BlastPlanTest, PointDeletionInParallelMatchesTheSerialWalk) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Detail d(&strings);
        build(d, c.mesh);
        ElementGroup selected(&strings, "sel", AttributeOwner::Point, d.pointCount(), false, false);
        select(selected, d.pointCount(), c.stride, c.offset);
        BlastScratch parallel;
        // The last argument asks for hole filling. False takes the parallel path, and true below
        // takes the serial one.
        planPointDeletion(d, parallel, selected, c.negate, false);
        BlastScratch serial;
        planPointDeletion(d, serial, selected, c.negate, true);
        // These two checks make sure that something is kept and something deleted, as two empty or
        // two untouched plans would agree without proving much.
        EXPECT_GT(parallel.plan.primitives.size(), 0u);
        EXPECT_LT(parallel.plan.pointSources.size(), static_cast<std::size_t>(d.pointCount()));
        expectSamePlans(parallel.plan, serial.plan);
    }
}

// Primitives of one vertex count and closed flag, the vertex points random;
// uniform stores the counts and flags as constant pages, otherwise every
// value is written one by one into data pages.
struct UniformMesh {
    std::string name;
    int64_t points;
    int64_t prims;
    int32_t vertexCount;
    bool closed;
    // A run of vertex pages all on point 0, stored constant; none when 0.
    int64_t constantVertexPages;
    // The stride, offset and negate flag work as in Case and choose the primitives to delete.
    int64_t stride;
    int64_t offset;
    bool negate;
};

void buildUniform(Detail& d, const UniformMesh& m, bool uniform) {
    // A fixed start makes the uniform and the data version of a mesh draw the same vertex points.
    uint32_t state = 29;
    const int64_t n = m.vertexCount;
    d.setPointCount(m.points);
    d.setVertexAndPrimitiveCounts(n * m.prims, m.prims);
    for (int64_t p = 0; p < m.prims; ++p) {
        d.setPrimitive(p, n * p, m.vertexCount, m.closed);
        for (int64_t k = 0; k < n; ++k) {
            d.setVertexPoint(n * p + k, static_cast<int64_t>(nextRandom(state) % m.points));
        }
    }
    // This applies to both versions of the mesh. With two pages it puts vertices 1024 to 3071 on
    // point 0, so the vertex pages there are constant while their neighbours are not.
    if (m.constantVertexPages > 0) {
        const long long zero = 0;
        d.vertexPoint.setRange(1024, 1024 * (1 + m.constantVertexPages), &zero);
    }
    // The values are the ones already written, so only the way they are stored changes. The range
    // writes come after the loop because its single writes fill data pages.
    if (uniform) {
        const long long count = n;
        const long long closed = m.closed ? 1 : 0;
        d.primVertexCount.setRange(0, m.prims, &count);
        d.primClosed.setRange(0, m.prims, &closed);
    }
}

// Pages of uniform primitives take their own loop; it plans what the loop
// over any primitives plans for the same values on data pages.
TEST_F(BlastPlanTest, UniformPagesPlanAsTheirDataPages) {
    const std::vector<UniformMesh> meshes{
        {"closed quads, every other", 5000, 6000, 4, true, 0, 2, 1, false},
        {"open quads, every third negated", 5000, 6000, 4, false, 0, 3, 0, true},
        {"triangles across vertex pages", 3000, 5000, 3, true, 0, 2, 0, false},
        {"open pentagons across vertex pages, negated", 4000, 3000, 5, false, 0, 7, 2, true},
        {"quads on constant vertex pages", 4000, 4100, 4, true, 2, 2, 1, false},
    };
    for (const UniformMesh& m : meshes) {
        SCOPED_TRACE(m.name);
        Detail uniform(&strings);
        buildUniform(uniform, m, true);
        Detail data(&strings);
        buildUniform(data, m, false);
        // If both meshes were stored alike, both plans would come from the same loop and the
        // comparison would show nothing. Only the first page is looked at.
        ASSERT_TRUE(isConstantSlot(uniform.primVertexCount.slot(0)));
        ASSERT_TRUE(isConstantSlot(uniform.primClosed.slot(0)));
        ASSERT_FALSE(isConstantSlot(data.primVertexCount.slot(0)));
        ElementGroup selected(&strings, "sel", AttributeOwner::Primitive, m.prims, false, false);
        select(selected, m.prims, m.stride, m.offset);
        BlastScratch fast;
        planPrimitiveDeletion(uniform, fast, selected.bits, m.negate);
        BlastScratch general;
        // The reference plan is made on a single thread, the other one on the default arena.
        tbb::task_arena(1).execute([&] { planPrimitiveDeletion(data, general, selected.bits, m.negate); });
        EXPECT_GT(fast.plan.primitives.size(), 0u);
        expectSamePlans(fast.plan, general.plan);
        // Agreement with the rule itself rules out that both loops share the same mistake.
        expectSamePlans(fast.plan, primitiveDeletionByDefinition(uniform, selected, m.negate));
    }
}

// Plan arrays grow without a fill: storage left by an earlier, larger plan.
void fillWithStaleValues(BlastScratch& s, std::size_t n) {
    s.plan.pointSources.assign(n, 0x5a5a5a5a);
    s.plan.pointMap.assign(n, 0x5a5a5a5a);
    s.plan.primitives.assign(n, SubsetPrimitive{7, 7, 7, false, 7, 7});
    s.plan.vertexSources.assign(n, 0x5a5a5a5a);
    s.plan.vertexPoints.assign(n, 0x5a5a5a5a);
    // These arrays are not part of the plan, so clearing the plan leaves them with n entries, all
    // of them non-zero. A planner that only resized them would read each stale entry as true.
    s.keepPoint.assign(n, 0x5a);
    s.pointOnKeptPrim.assign(n, 0x5a);
    s.pointOnDeletedPrim.assign(n, 0x5a);
    s.plan.clear();
}

// Picks the planner by the group's owner. Points are planned without hole filling, which is the
// parallel path.
void planDeletion(const Detail& d, BlastScratch& s, const ElementGroup& selected, bool negate) {
    if (selected.owner == AttributeOwner::Point) {
        planPointDeletion(d, s, selected, negate, false);
    } else {
        planPrimitiveDeletion(d, s, selected.bits, negate);
    }
}

struct Condition {
    std::string name;
    bool staleStorage;
    // Zero leaves the work on the default arena; a larger number limits it to that many threads.
    int threads;
};

// A plan in stale storage or on one thread equals the plan in a fresh
// scratch on every core.
TEST_F(BlastPlanTest, PlansDependOnNeitherStorageNorThreads) {
    const std::vector<Condition> conditions{{"stale storage", true, 0}, {"one thread", false, 1}};
    for (const Condition& condition : conditions) {
        for (const Case& c : cases()) {
            for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive}) {
                SCOPED_TRACE(condition.name + ", " + c.name +
                             (owner == AttributeOwner::Point ? ", points" : ", primitives"));
                Detail d(&strings);
                build(d, c.mesh);
                const int64_t count = owner == AttributeOwner::Point ? d.pointCount() : d.primitiveCount();
                ElementGroup selected(&strings, "sel", owner, count, false, false);
                select(selected, count, c.stride, c.offset);
                BlastScratch fresh;
                planDeletion(d, fresh, selected, c.negate);
                BlastScratch other;
                if (condition.staleStorage) {
                    // The stale arrays must be longer than any the plan needs. Quads with 24,000
                    // vertices and 5000 points get 100,096 entries.
                    fillWithStaleValues(other, static_cast<std::size_t>(4 * d.vertexCount() + 4096));
                }
                if (condition.threads > 0) {
                    // execute returns when the work is done, so the plan is complete before it is
                    // compared.
                    tbb::task_arena(condition.threads).execute([&] {
                        planDeletion(d, other, selected, c.negate);
                    });
                } else {
                    planDeletion(d, other, selected, c.negate);
                }
                expectSamePlans(other.plan, fresh.plan);
                // The flags are compared as well as the plan: they started with a stale length and
                // stale values, and both must have been replaced.
                EXPECT_EQ(other.keepPoint, fresh.keepPoint);
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::groups
