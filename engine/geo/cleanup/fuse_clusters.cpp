/*
 * Collects points that fuse together with a union-find in parent, then lists the sets as numbered
 * clusters. Call resetUnion first, joinPoints for each pair, and buildFuseClusters last with the
 * same count; destination must already hold that many entries.
 */
#include "geo/cleanup/fuse_clusters.h"

#include <numeric>

namespace zv::geo::cleanup {

void resetUnion(FuseScratch& s, int32_t n) {
    s.parent.resize(static_cast<size_t>(n));
    std::iota(s.parent.begin(), s.parent.end(), 0);
}

int32_t findRoot(FuseScratch& s, int32_t a) {
    while (s.parent[static_cast<size_t>(a)] != a) {
        // Each step links a point to its grandparent, which shortens later searches: with parents
        // 0, 0, 1, 2, a search from 3 relinks 3 to 1.
        int32_t& p = s.parent[static_cast<size_t>(a)];
        p = s.parent[static_cast<size_t>(p)];
        a = p;
    }
    return a;
}

void joinPoints(FuseScratch& s, int32_t a, int32_t b) {
    const int32_t ra = findRoot(s, a);
    const int32_t rb = findRoot(s, b);
    // The lower root wins, so a root is the lowest point of its set.
    if (ra < rb) {
        s.parent[static_cast<size_t>(rb)] = ra;
    } else if (rb < ra) {
        s.parent[static_cast<size_t>(ra)] = rb;
    }
}

void buildFuseClusters(FuseScratch& s, int32_t n) {
    const auto count = static_cast<size_t>(n);
    s.rootSize.assign(count, 0);
    s.rootCluster.assign(count, -1);
    for (int32_t p = 0; p < n; ++p) {
        ++s.rootSize[static_cast<size_t>(findRoot(s, p))];
    }
    s.clusterIndex.assign(count, -1);
    s.clusterOffsets.assign(1, 0);
    int32_t clusters = 0;
    // Clusters are numbered by their lowest point. Sets 0, 3 and 2, 4 with 1 alone give the
    // indices 0, -1, 1, 0, 1 and the offsets 0, 2, 4.
    for (int32_t p = 0; p < n; ++p) {
        const int32_t root = findRoot(s, p);
        const int32_t size = s.rootSize[static_cast<size_t>(root)];
        if (size < 2) {
            continue;
        }
        int32_t& c = s.rootCluster[static_cast<size_t>(root)];
        if (c < 0) {
            c = clusters++;
            s.clusterOffsets.push_back(s.clusterOffsets.back() + size);
        }
        s.clusterIndex[static_cast<size_t>(p)] = c;
    }
    // Members by counting: each cluster's slots fill in ascending point order.
    s.clusterMembers.assign(static_cast<size_t>(s.clusterOffsets.back()), -1);
    // rootSize now counts the filled slots per cluster.
    s.rootSize.assign(static_cast<size_t>(clusters), 0);
    for (int32_t p = 0; p < n; ++p) {
        const int32_t c = s.clusterIndex[static_cast<size_t>(p)];
        if (c < 0) {
            continue;
        }
        const int32_t slot = s.clusterOffsets[static_cast<size_t>(c)] + s.rootSize[static_cast<size_t>(c)]++;
        s.clusterMembers[static_cast<size_t>(slot)] = p;
        // The lowest member fills the first slot before the others are read, so all of them get it
        // as destination.
        s.destination[static_cast<size_t>(p)] =
            s.clusterMembers[static_cast<size_t>(s.clusterOffsets[static_cast<size_t>(c)])];
    }
}

}  // namespace zv::geo::cleanup
