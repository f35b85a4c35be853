/*
 * Checks how links are joined, cut and marked dirty on small graphs built by index. Linking writes
 * both ends, the source's downstream list and the dependent's upstream list. Marking starts at one
 * link, follows the downstream lists, sets each reached link's flag and raises its version by one
 * per call. On a fresh graph one marking therefore leaves versions of 0 or 1, which the tests use
 * to tell unreached links from reached ones and to catch double visits.
 */
#include "nodes/dirty_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace zv {
namespace {

// A graph of links built from an edge list; deque keeps link addresses stable.
struct Graph {
    explicit Graph(size_t n) : links(n) {}
    // The link at from becomes the upstream side, so marking it reaches to and not the other way
    // round.
    void edge(size_t from, size_t to) { linkDirtyLinks(links[from], links[to]); }
    // Copies the counters into plain integers, so that one comparison covers the whole graph and a
    // failure prints all versions.
    std::vector<uint64_t> versions() const {
        std::vector<uint64_t> v;
        for (const auto& l : links) {
            v.push_back(l.version.load());
        }
        return v;
    }
    std::deque<DirtyLink> links;
};

// One marking on a fresh graph. expectedVersions has one entry per link, and since nothing is
// marked twice it also gives the expected dirty flags: 1 means reached, 0 means untouched.
struct MarkCase {
    const char* name;
    size_t nodes;
    std::vector<std::pair<size_t, size_t>> edges;
    size_t start;
    std::vector<uint64_t> expectedVersions;
};

class DirtyMarking : public testing::TestWithParam<MarkCase> {};

TEST_P(DirtyMarking, MarksEachReachableLinkOnce) {
    const MarkCase& c = GetParam();
    Graph g(c.nodes);
    for (auto [a, b] : c.edges) {
        g.edge(a, b);
    }
    dirtyDownstream(g.links[c.start]);
    EXPECT_EQ(g.versions(), c.expectedVersions);
    for (size_t i = 0; i < c.nodes; ++i) {
        EXPECT_EQ(g.links[i].dirty, c.expectedVersions[i] == 1) << i;
    }
}

// UpstreamUntouched starts at 1 in the chain 0, 1, 2, so link 0 keeps version 0. In
// CycleBehindChain link 3 leads back to 1, which was already counted in this call and must stay at
// 1. DuplicateEdge lists the same dependent twice, yet it is raised once.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DirtyMarking,
    testing::Values(MarkCase{"Lonely", 1, {}, 0, {1}},
                    MarkCase{"Diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0, {1, 1, 1, 1}},
                    MarkCase{"Cycle", 2, {{0, 1}, {1, 0}}, 0, {1, 1}},
                    MarkCase{"SelfLoop", 1, {{0, 0}}, 0, {1}},
                    MarkCase{"UpstreamUntouched", 3, {{0, 1}, {1, 2}}, 1, {0, 1, 1}},
                    MarkCase{"DuplicateEdge", 2, {{0, 1}, {0, 1}}, 0, {1, 1}},
                    MarkCase{"CycleBehindChain", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 1}}, 0, {1, 1, 1, 1}}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST(DirtyLink, StartsCleanAndEmpty) {
    DirtyLink link;
    EXPECT_EQ(link.version.load(), 0u);
    EXPECT_FALSE(link.dirty);
    EXPECT_TRUE(link.upstream.empty());
    EXPECT_TRUE(link.downstream.empty());
}

// A flag that is already set must not stop the walk, or the second call would leave links 1 and 2
// at version 1. The flag alone cannot serve as the visited mark.
TEST(DirtyLink, SecondMarkingWalksThroughDirtyLinks) {
    Graph g(3);
    g.edge(0, 1);
    g.edge(1, 2);
    dirtyDownstream(g.links[0]);
    dirtyDownstream(g.links[0]);
    EXPECT_EQ(g.versions(), (std::vector<uint64_t>{2, 2, 2}));
}

TEST(DirtyLink, ClearedFlagIsSetAgainWithoutResettingVersion) {
    Graph g(2);
    g.edge(0, 1);
    dirtyDownstream(g.links[0]);
    // Stands in for a consumer that has brought both links up to date. The version keeps counting
    // across this, so the second marking gives 2 rather than 1.
    g.links[0].dirty = g.links[1].dirty = false;
    dirtyDownstream(g.links[0]);
    EXPECT_TRUE(g.links[1].dirty);
    EXPECT_EQ(g.links[1].version.load(), 2u);
}

// Layers of `width` links, every link joined to every link of the next layer:
// width^(layers-1) paths reach the last layer, each link must still be marked once.
TEST(DirtyLink, WideDiamondLatticeMarksEveryLinkOnce) {
    // Makes 1 + 9 * 6 = 55 links and 6 + 8 * 36 = 294 edges, but 6^8 = 1679616 paths to each link
    // of the last layer. A walk that followed every path would show up in both versions and run
    // time.
    constexpr size_t kLayers = 9, kWidth = 6;
    Graph g(1 + kLayers * kWidth);
    for (size_t w = 0; w < kWidth; ++w) {
        g.edge(0, 1 + w);
    }
    for (size_t layer = 0; layer + 1 < kLayers; ++layer) {
        for (size_t a = 0; a < kWidth; ++a) {
            for (size_t b = 0; b < kWidth; ++b) {
                // Link 0 is the start, so layer n begins at 1 + n * 6. For layer 0, a = 2 and b =
                // 3 this joins link 3 to link 10.
                g.edge(1 + layer * kWidth + a, 1 + (layer + 1) * kWidth + b);
            }
        }
    }
    dirtyDownstream(g.links[0]);
    for (size_t i = 0; i < g.links.size(); ++i) {
        EXPECT_EQ(g.links[i].version.load(), 1u) << i;
        EXPECT_TRUE(g.links[i].dirty) << i;
    }
}

// A walk that recursed once per link would need about 300000 nested calls here. Checking the last
// link is enough, since it can be reached only through all the others.
TEST(DirtyLink, LongChainNeedsNoDeepCallStack) {
    constexpr size_t kLength = 300000;
    Graph g(kLength);
    for (size_t i = 0; i + 1 < kLength; ++i) {
        g.edge(i, i + 1);
    }
    dirtyDownstream(g.links[0]);
    EXPECT_EQ(g.links.back().version.load(), 1u);
    EXPECT_TRUE(g.links.back().dirty);
}

TEST(DirtyLink, LinkRecordsBothSidesInOrder) {
    Graph g(3);
    g.edge(0, 2);
    g.edge(1, 2);
    g.edge(0, 1);
    // Lists keep the order in which edges were made, not index order: link 0 was joined to 2
    // before 1, so its downstream list starts with 2.
    EXPECT_EQ(g.links[2].upstream, (TrackedVector<DirtyLink*>{&g.links[0], &g.links[1]}));
    EXPECT_EQ(g.links[0].downstream, (TrackedVector<DirtyLink*>{&g.links[2], &g.links[1]}));
    EXPECT_EQ(g.links[1].upstream, (TrackedVector<DirtyLink*>{&g.links[0]}));
    EXPECT_EQ(g.links[0].version.load(), 0u) << "linking marks nothing";
}

TEST(DirtyLink, UnlinkRemovesEveryOccurrenceAndKeepsOrder) {
    Graph g(4);
    g.edge(0, 3);
    g.edge(1, 3);
    g.edge(0, 3);
    g.edge(2, 3);
    g.edge(0, 1);
    // The dependent comes first and the source second. Link 3's upstream goes from 0, 1, 0, 2 to
    // 1, 2, and link 0's downstream from 3, 3, 1 to 1.
    unlinkDirtyLinks(g.links[3], &g.links[0]);
    EXPECT_EQ(g.links[3].upstream, (TrackedVector<DirtyLink*>{&g.links[1], &g.links[2]}));
    EXPECT_EQ(g.links[0].downstream, (TrackedVector<DirtyLink*>{&g.links[1]}));
    dirtyDownstream(g.links[0]);
    EXPECT_EQ(g.links[3].version.load(), 1u) << "still reached through link 1";
    EXPECT_EQ(g.links[3].version.load(), g.links[1].version.load());
}

TEST(DirtyLink, UnlinkWithoutEdgeOrSourceChangesNothing) {
    Graph g(3);
    g.edge(0, 1);
    g.edge(1, 2);
    unlinkDirtyLinks(g.links[1], nullptr);
    // Link 0 reaches 2 only through 1. An indirect path is no edge, so there is nothing to remove
    // and both real edges stay.
    unlinkDirtyLinks(g.links[2], &g.links[0]);
    EXPECT_EQ(g.links[1].upstream, (TrackedVector<DirtyLink*>{&g.links[0]}));
    EXPECT_EQ(g.links[1].downstream, (TrackedVector<DirtyLink*>{&g.links[2]}));
    EXPECT_EQ(g.links[0].downstream, (TrackedVector<DirtyLink*>{&g.links[1]}));
    EXPECT_EQ(g.links[2].upstream, (TrackedVector<DirtyLink*>{&g.links[1]}));
}

TEST(DirtyLink, UnlinkedDependentIsNoLongerReached) {
    Graph g(2);
    g.edge(0, 1);
    unlinkDirtyLinks(g.links[1], &g.links[0]);
    dirtyDownstream(g.links[0]);
    EXPECT_EQ(g.versions(), (std::vector<uint64_t>{1, 0}));
    EXPECT_FALSE(g.links[1].dirty);
}

}  // namespace
}  // namespace zv
