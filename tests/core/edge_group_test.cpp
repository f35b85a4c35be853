/*
 * Checks an edge group, which keeps undirected edges in insertion order in a list and finds them
 * through an open-addressed index of list positions. A free index slot holds -1, and collisions
 * move on to the next slot, wrapping at the end. A removed edge stays in the list as a dead entry
 * until compaction renumbers the positions. The helpers expose the raw list, the live edges and a
 * second copy of the hash, so tests can aim edges at chosen slots; larger tests compare the group
 * with a simple model or with one-by-one adds.
 */
#include "core/edge_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "memory_live_bytes.h"

namespace zv::geo {
namespace {

using Edges = std::vector<std::pair<int64_t, int64_t>>;

class EdgeGroupTest : public LiveBytesTest {};

// Copies the raw list with dead entries included as {-1, -1}, so a test can tell a marked entry
// from a compacted one.
Edges entriesOf(const EdgeGroup& g) {
    Edges out;
    for (const EdgeGroup::Edge& e : g.edges()) {
        out.emplace_back(e.a, e.b);
    }
    return out;
}

// Goes through forEachEdge, which passes over dead entries, so the result is the same before and
// after a compaction.
Edges liveEdgesOf(const EdgeGroup& g) {
    Edges out;
    g.forEachEdge([&](int64_t a, int64_t b) { out.emplace_back(a, b); });
    return out;
}

// The edge hash as the index layout depends on it: the pair mixed as
// (lo * golden) ^ hi, then the SplitMix64 finaliser.
uint64_t referenceHash(int64_t a, int64_t b) {
    // Taking min and max first makes (7, 3) and (3, 7) hash alike, and unsigned arithmetic lets
    // the products wrap without undefined behaviour.
    uint64_t x = static_cast<uint64_t>(std::min(a, b)) * 0x9e3779b97f4a7c15ull;
    x ^= static_cast<uint64_t>(std::max(a, b));
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Edges (0, b) whose home slot among `slots` slots is `home`.
Edges edgesWithHome(uint64_t home, uint64_t slots, std::size_t n) {
    Edges out;
    for (int64_t b = 1; out.size() < n; ++b) {
        // The mask works only for a power of two: 8 slots give mask 7, the low three bits. A home
        // at or above slots would never match and the search would not end.
        if ((referenceHash(0, b) & (slots - 1)) == home) {
            out.emplace_back(0, b);
        }
    }
    return out;
}

TEST_F(EdgeGroupTest, HashIsTheSymmetricMixedPair) {
    for (auto [a, b] : Edges{{0, 1}, {1, 0}, {7, 3}, {123456789, 42}, {5, 1LL << 40}}) {
        EXPECT_EQ(EdgeGroup::hash(a, b), referenceHash(a, b));
        EXPECT_EQ(EdgeGroup::hash(a, b), EdgeGroup::hash(b, a));
    }
}

TEST_F(EdgeGroupTest, SlotsForStaysBelowSeventyPercent) {
    // The result is the smallest power of two from 8 up with 10 * n < 7 * slots. Five edges fit in
    // 8 slots (50 < 56), six do not (60), so they take 16; 100 edges miss 128 slots (1000 against
    // 896) and take 256.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{0, 8},   {1, 8},   {5, 8},    {6, 16},
                                                            {10, 16}, {11, 16}, {12, 32},  {22, 32},
                                                            {23, 64}, {44, 64}, {100, 256}};
    for (auto [n, slots] : cases) {
        EXPECT_EQ(EdgeGroup::slotsFor(n), slots) << n;
    }
}

TEST_F(EdgeGroupTest, RejectsDegenerateAndNegativeEdges) {
    EdgeGroup g(nullptr, "", false);
    const int64_t id = g.dataId();
    for (auto [a, b] : Edges{{3, 3}, {-1, 4}, {4, -1}, {-2, -2}}) {
        EXPECT_FALSE(g.add(a, b)) << a << "," << b;
        EXPECT_FALSE(g.contains(a, b));
        EXPECT_FALSE(g.remove(a, b));
    }
    // A refused edge is no change: the data id stays, and not even the first index slots are
    // allocated.
    EXPECT_EQ(g.dataId(), id);
    EXPECT_EQ(g.count(), 0);
    EXPECT_TRUE(g.edges().empty());
    EXPECT_TRUE(g.index().empty());
}

TEST_F(EdgeGroupTest, AnEdgeIsAnUnorderedPairStoredAsGiven) {
    EdgeGroup g(nullptr, "", false);
    EXPECT_TRUE(g.add(1, 2));
    const int64_t id = g.dataId();
    EXPECT_FALSE(g.add(2, 1));
    EXPECT_FALSE(g.add(1, 2));
    EXPECT_EQ(g.dataId(), id);
    EXPECT_TRUE(g.contains(2, 1));
    EXPECT_TRUE(g.contains(1, 2));
    EXPECT_FALSE(g.contains(1, 3));
    // Lookups ignore direction, but the list keeps the orientation of the first successful add.
    EXPECT_EQ(entriesOf(g), (Edges{{1, 2}}));
    EXPECT_EQ(g.count(), 1);
}

TEST_F(EdgeGroupTest, IndexGrowsBeforeSeventyPercent) {
    EdgeGroup g(nullptr, "", false);
    g.add(0, 1);
    EXPECT_EQ(g.index().size(), 8u);
    for (int64_t i = 2; i <= 5; ++i) {
        g.add(0, i);
    }
    EXPECT_EQ(g.index().size(), 8u);
    g.add(0, 6);  // the sixth live edge
    EXPECT_EQ(g.index().size(), 16u);
    // Looking the edges up reversed after the growth shows that each was placed again under the
    // wider mask.
    for (int64_t i = 1; i <= 6; ++i) {
        EXPECT_TRUE(g.contains(i, 0)) << i;
    }

    EdgeGroup r(nullptr, "", false);
    r.reserve(100);
    EXPECT_EQ(r.index().size(), 256u);
    EXPECT_GE(r.edges().capacity(), 100u);
    // A smaller reserve never shrinks the index.
    r.reserve(10);
    EXPECT_EQ(r.index().size(), 256u);
}

TEST_F(EdgeGroupTest, RemoveLeavesDeadEntriesUntilTheyAreHalf) {
    EdgeGroup g(nullptr, "", false);
    g.add(1, 2);
    g.add(3, 4);
    g.add(5, 6);
    const int64_t id = g.dataId();
    EXPECT_TRUE(g.remove(2, 1));
    EXPECT_NE(g.dataId(), id);
    // One dead entry of three is less than half, so the list keeps its length and later edges keep
    // their positions.
    EXPECT_EQ(entriesOf(g), (Edges{{-1, -1}, {3, 4}, {5, 6}}));
    EXPECT_EQ(g.removed(), 1);
    EXPECT_EQ(g.count(), 2);
    EXPECT_FALSE(g.remove(1, 2));
    EXPECT_FALSE(g.contains(1, 2));

    // Now two of three entries are dead, which is over half, so the list compacts and (5, 6) moves
    // from position 2 to 0.
    EXPECT_TRUE(g.remove(3, 4));
    EXPECT_EQ(entriesOf(g), (Edges{{5, 6}}));
    EXPECT_EQ(g.removed(), 0);
    EXPECT_EQ(g.count(), 1);
    // The compaction renumbered the index slot of (5, 6) in place.
    const uint64_t home = referenceHash(5, 6) & 7;
    // Probes as a lookup would, from the home slot onwards, until it meets position 0. Meeting -1
    // first would mean the edge can no longer be found.
    uint64_t slot = home;
    while (g.index()[slot] != 0) {
        ASSERT_NE(g.index()[slot], -1);
        slot = (slot + 1) & 7;
    }
    // One live edge leaves seven of eight slots free: removal frees index slots fully and leaves
    // no markers in them.
    EXPECT_EQ(std::count(g.index().begin(), g.index().end(), -1), 7);
    EXPECT_TRUE(g.contains(6, 5));
}

TEST_F(EdgeGroupTest, RemovingInsideAProbeChainKeepsTheRestReachable) {
    // Four edges with the same home slot 6 of 8: the chain wraps past slot 7.
    const Edges chain = edgesWithHome(6, 8, 4);
    for (std::size_t victim = 0; victim < chain.size(); ++victim) {
        EdgeGroup g(nullptr, "", false);
        for (auto [a, b] : chain) {
            ASSERT_TRUE(g.add(a, b));
        }
        ASSERT_EQ(g.index().size(), 8u);
        // Inserted in order, the edges take slots 6, 7, 0 and 1, so slot 7 holds position 1 and
        // slot 0 holds position 2. Each of them is the victim once, so gaps open on both sides of
        // the wrap.
        ASSERT_EQ(g.index()[7], 1);
        ASSERT_EQ(g.index()[0], 2);
        ASSERT_TRUE(g.remove(chain[victim].first, chain[victim].second));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(g.contains(chain[i].first, chain[i].second), i != victim) << victim << " " << i;
        }
        EXPECT_EQ(std::count(g.index().begin(), g.index().end(), -1), 8 - 3);
    }
}

TEST_F(EdgeGroupTest, RandomEditsMatchAnOrderedModel) {
    std::mt19937_64 rng(99);
    EdgeGroup g(nullptr, "", false);
    std::map<std::pair<int64_t, int64_t>, int64_t> when;   // key {lo, hi} -> insertion stamp
    std::map<int64_t, std::pair<int64_t, int64_t>> order;  // stamp -> edge as given
    int64_t stamp = 0;
    for (int step = 0; step < 20000; ++step) {
        // Sixty points give only 1770 different edges, so 20000 steps keep hitting edges already
        // present, edges already removed and pairs with equal ends.
        const int64_t a = static_cast<int64_t>(rng() % 60);
        const int64_t b = static_cast<int64_t>(rng() % 60);
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        const bool present = when.count(key) != 0;
        if (rng() % 3 == 0) {
            ASSERT_EQ(g.remove(a, b), present);
            if (present) {
                // Forgetting the stamp means that an edge added again later gets a new one and
                // moves to the end, as it does in the group's list.
                order.erase(when[key]);
                when.erase(key);
            }
        } else {
            ASSERT_EQ(g.add(a, b), !present && a != b);
            if (!present && a != b) {
                when[key] = stamp;
                order[stamp++] = {a, b};
            }
        }
        ASSERT_EQ(g.count(), static_cast<int64_t>(when.size()));
        // After every step at most half of the list may be dead and the index must be under 70
        // percent full; an index with no slots is allowed for a group that has not stored anything
        // yet.
        ASSERT_LE(2 * g.removed(), static_cast<int64_t>(g.edges().size()));
        ASSERT_TRUE(g.index().empty() || 10 * g.count() < 7 * static_cast<int64_t>(g.index().size()));
    }
    Edges expected;
    for (const auto& [s, e] : order) {
        expected.push_back(e);
    }
    EXPECT_EQ(liveEdgesOf(g), expected);
    for (int64_t a = 0; a < 60; ++a) {
        for (int64_t b = 0; b < 60; ++b) {
            ASSERT_EQ(g.contains(a, b), when.count({std::min(a, b), std::max(a, b)}) != 0) << a << "," << b;
        }
    }
}

TEST_F(EdgeGroupTest, DropPointsFromKillsTouchingEdgesAndCompacts) {
    EdgeGroup g(nullptr, "", false);
    g.add(1, 2);
    g.add(9, 10);
    g.add(11, 3);
    const int64_t id = g.dataId();
    // An edge goes if either end is 10 or more: (9, 10) falls by its second point and (11, 3) by
    // its first.
    g.dropPointsFrom(10);
    EXPECT_EQ(entriesOf(g), (Edges{{1, 2}}));
    EXPECT_EQ(g.count(), 1);
    EXPECT_EQ(g.removed(), 0);
    EXPECT_NE(g.dataId(), id);
    EXPECT_TRUE(g.contains(2, 1));
    EXPECT_FALSE(g.contains(9, 10));
    EXPECT_TRUE(g.add(9, 10));

    const int64_t before = g.dataId();
    // No edge reaches point 100, so nothing changes and the data id must stay.
    g.dropPointsFrom(100);
    EXPECT_EQ(g.dataId(), before);
    EXPECT_EQ(g.count(), 2);
}

TEST_F(EdgeGroupTest, CompactWithoutRebuildKeepsEveryEdgeFindable) {
    EdgeGroup g(nullptr, "", false);
    for (int64_t i = 1; i <= 20; ++i) {
        g.add(i, i + 100);
    }
    // Removes 1, 4, up to 19, seven of twenty edges. That is under half, so no compaction runs by
    // itself and the dead entries are still there for compact to handle.
    for (int64_t i = 1; i <= 20; i += 3) {
        g.remove(i, i + 100);
    }
    ASSERT_GT(g.removed(), 0);
    const auto slots = g.index().size();
    for (bool rebuild : {false, true}) {
        EdgeGroup c(g);
        c.compact(rebuild);
        EXPECT_EQ(c.removed(), 0);
        // The 13 live edges still need 32 slots, since 130 is not below 7 * 16 = 112, so the size
        // is the same whether positions are renumbered or the index is rebuilt.
        EXPECT_EQ(c.index().size(), slots);
        EXPECT_EQ(entriesOf(c), liveEdgesOf(g));
        for (int64_t i = 1; i <= 20; ++i) {
            EXPECT_EQ(c.contains(i + 100, i), (i - 1) % 3 != 0) << i << " rebuild " << rebuild;
        }
    }
}

TEST_F(EdgeGroupTest, ClearEmptiesButKeepsTheIndexSize) {
    EdgeGroup g(nullptr, "", false);
    const int64_t id = g.dataId();
    // Clearing a group that is already empty is no change and keeps the data id.
    g.clear();
    EXPECT_EQ(g.dataId(), id);
    for (int64_t i = 1; i <= 10; ++i) {
        g.add(0, i);
    }
    const int64_t filled = g.dataId();
    g.clear();
    EXPECT_NE(g.dataId(), filled);
    EXPECT_EQ(g.count(), 0);
    EXPECT_TRUE(g.edges().empty());
    EXPECT_EQ(g.index().size(), 16u);
    EXPECT_EQ(std::count(g.index().begin(), g.index().end(), -1), 16);
    EXPECT_FALSE(g.contains(0, 1));
    EXPECT_TRUE(g.add(0, 1));
}

TEST_F(EdgeGroupTest, ClearingALargeGroupEmptiesEverySlot) {
    EdgeGroup g(nullptr, "", false);
    for (int64_t i = 1; i <= 100000; ++i) {
        g.add(0, i);
    }
    const std::size_t slots = g.index().size();
    // 100000 edges do not fit in 131072 slots (1000000 against 917504), so the index has 262144,
    // and clear has to reset all of them.
    ASSERT_GT(slots, std::size_t{1} << 17);
    g.clear();
    EXPECT_EQ(g.index().size(), slots);
    EXPECT_EQ(std::count(g.index().begin(), g.index().end(), -1), static_cast<std::ptrdiff_t>(slots));
    EXPECT_FALSE(g.contains(0, 77777));
    EXPECT_TRUE(g.add(0, 77777));
}

TEST_F(EdgeGroupTest, AddAllEqualsAddingOneAfterTheOther) {
    std::mt19937 rng(7);
    // The range starts at -1 to mix in negative edges, and equal draws give degenerate ones.
    // Points 0 to 300 form 45150 different edges, so 60000 draws must also repeat some or be
    // refused.
    std::uniform_int_distribution<int64_t> point(-1, 300);
    Edges many;
    for (int i = 0; i < 60000; ++i) {
        many.emplace_back(point(rng), point(rng));
    }
    Edges distinct;
    for (int64_t i = 0; i < 60000; ++i) {
        // Builds a path whose edges alternate in direction: (0, 1), (2, 1), (2, 3), and so on,
        // with no edge twice.
        distinct.emplace_back(i % 2 == 0 ? i : i + 1, i % 2 == 0 ? i + 1 : i);
    }
    std::uniform_int_distribution<int64_t> wide(0, 2000);
    Edges spread;
    for (int i = 0; i < 200000; ++i) {
        spread.emplace_back(wide(rng), wide(rng));
    }
    // A run homed at the last slot wraps onto edges homed at the front.
    const auto slots = static_cast<uint64_t>(EdgeGroup::slotsFor(40));
    // slotsFor(40) is 64, and the 35 edges of this list need 64 slots as well, so the homes picked
    // here hold in the final index.
    Edges wrapping = edgesWithHome(slots - 1, slots, 24);
    for (const auto& e : edgesWithHome(0, slots, 6)) {
        wrapping.insert(wrapping.begin() + 3, e);
    }
    for (const auto& e : edgesWithHome(2, slots, 4)) {
        wrapping.push_back(e);
    }
    // Index 5 lies among the edges inserted at 3 to 8, so the repeat is of an edge homed at slot
    // 0, inside the wrapped run.
    wrapping.push_back(wrapping[5]);
    struct Case {
        const char* what;
        Edges edges;
        Edges before;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"repeats in both orientations, degenerate and negative",
         {{1, 2}, {2, 1}, {3, 3}, {-1, 4}, {4, 5}, {1, 2}, {5, 4}, {0, 9}},
         {}},
        {"many with repeats", many, {}},
        {"many, none dropped", distinct, {}},
        {"many with repeats over several stretches", spread, {}},
        {"a run wrapping past the last slot", wrapping, {}},
        {"into a group holding edges", {{1, 2}, {7, 8}, {2, 1}}, {{2, 1}, {5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeGroup one(nullptr, {}, false);
        EdgeGroup all(nullptr, {}, false);
        std::vector<EdgeGroup::Edge> list;
        // Both groups get the earlier edges one at a time, so the two differ only in how the
        // tested list goes in.
        for (const auto& [a, b] : c.before) {
            one.add(a, b);
            all.add(a, b);
        }
        for (const auto& [a, b] : c.edges) {
            one.add(a, b);
            list.push_back({a, b});
        }
        all.addAll(list.data(), static_cast<int64_t>(list.size()));
        EXPECT_EQ(entriesOf(all), entriesOf(one));
        EXPECT_EQ(all.count(), one.count());
        EXPECT_EQ(all.removed(), 0);
        for (const auto& [a, b] : c.edges) {
            EXPECT_EQ(all.contains(a, b), one.contains(a, b));
        }
        // Each live edge sits in exactly one slot that finds it.
        int64_t slots = 0;
        // An edge written to two slots would still be found by contains; counting the used slots
        // exposes it.
        for (const int64_t pos : all.index()) {
            slots += pos >= 0;
        }
        EXPECT_EQ(slots, all.count());
        // entriesOf returns a copy, so the compactions that these removals set off do not disturb
        // the loop.
        for (const auto& [a, b] : entriesOf(all)) {
            EXPECT_TRUE(all.remove(a, b));
        }
        EXPECT_EQ(all.count(), 0);
    }
}

TEST_F(EdgeGroupTest, NameIsHeldAsAReference) {
    StringsTable strings;
    {
        EdgeGroup g(&strings, "seam", true);
        EXPECT_TRUE(g.internal());
        EXPECT_EQ(g.nameId(), strings.find("seam"));
        EXPECT_NE(g.nameId(), -1);
        g.add(1, 4);
        {
            EdgeGroup copy(g);
            EXPECT_EQ(copy.nameId(), g.nameId());
            EXPECT_EQ(copy.dataId(), g.dataId());
            EXPECT_TRUE(copy.internal());
            EXPECT_EQ(entriesOf(copy), entriesOf(g));
            EXPECT_EQ(copy.index(), g.index());
            copy.add(2, 3);
            EXPECT_FALSE(g.contains(2, 3));
        }
        // The copy took a reference of its own and gave back just that one, so the name is still
        // held by the first group.
        EXPECT_EQ(strings.find("seam"), g.nameId());
        EdgeGroup unnamed(&strings, "", false);
        EXPECT_EQ(unnamed.nameId(), -1);
    }
    EXPECT_EQ(strings.find("seam"), -1);
    EXPECT_EQ(strings.size(), 0);
}

}  // namespace
}  // namespace zv::geo
