#pragma once

// The per-element tests of the group-creating selection filters: keep inside
// a box or ellipsoid, keep by normal direction, include by edges (angles,
// lengths, unshared edges, edge depth) and keep by random chance; and the
// page-parallel filling of a pass set from such a test.

#include <algorithm>
#include <bit>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/groups/group_create_settings.h"
#include "geo/groups/topology.h"

namespace zv::geo::groups {

bool insideRegion(const GroupCreateSettings& s, const math::Vec3<double>& p);
// Point, vertex or primitive e inside the region (positions built).
bool regionPasses(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e);
// The edge {a, b} inside the region.
bool edgeInRegion(const GroupCreateSettings& s, const Topology& t, int64_t a, int64_t b);

// Point or primitive e by its normal (the tables of its class built).
bool normalPasses(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e);
// The edge {a, b} by the sum of its point normals.
bool edgeNormalPasses(const GroupCreateSettings& s, const Topology& t, int64_t a, int64_t b);

bool edgeQualifies(const GroupCreateSettings& s, const Topology& t, const Topology::Edge& e, GroupClass c);
// Point or primitive e by its edges (edge table, point-edge lists for points).
bool elementQualifiesByEdges(GroupClass c, const GroupCreateSettings& s, const Topology& t, int64_t e);

// The random key of element e of owner: the bits of its seed attribute value
// as a double when one applies, else e.
inline uint64_t randomKey(const Attribute* seed, int64_t e) {
    return seed ? std::bit_cast<uint64_t>(seed->getAsDouble(e, 0)) : static_cast<uint64_t>(e);
}
uint64_t edgeRandomKey(int64_t a, int64_t b);
// Whether the splitmix hash of the key and seed falls below percent.
inline bool randomPasses(const GroupCreateSettings& s, uint64_t key) {
    uint64_t h = key * 0x9e3779b97f4a7c15ull;
    h ^= std::bit_cast<uint64_t>(s.seed);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    const double u = static_cast<double>((h >> 11) ^ (h >> 42)) * 0x1.0p-53;
    return s.percent > u * 100.0;
}
// The seed attribute of owner that the settings name, or null.
const Attribute* seedAttribute(const Detail& d, AttributeOwner owner, const GroupCreateSettings& s);

// Fills the edge depth of the point class into t.depth; false when the start
// point pattern fails, with its message in error.
bool computeEdgeDepth(const GroupCreateSettings& s, Topology& t, PatternScratch* scratch,
                      TrackedString& error);

// pass: unordered, n elements of owner, exactly those for which test(e) holds.
template <class Test>
void fillPassSet(ElementGroup& pass, AttributeOwner owner, int64_t n, Test&& test) {
    pass.owner = owner;
    pass.setOrdered(false);
    pass.bits.reset(n);
    if (n <= 0) {
        return;
    }
    pass.bits.markChanged();
    const int64_t pages = (n + BitArray::kPageBits - 1) / BitArray::kPageBits;
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, pages, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t page = r.begin(); page < r.end(); ++page) {
                const int64_t first = page * BitArray::kPageBits;
                const int64_t count = std::min(n - first, BitArray::kPageBits);
                uint64_t words[BitArray::kPageWords] = {};
                for (int64_t w = 0; w * 64 < count; ++w) {
                    const int64_t base = first + w * 64;
                    const int64_t bits = std::min<int64_t>(count - w * 64, 64);
                    uint64_t word = 0;
                    for (int64_t b = 0; b < bits; ++b) {
                        word |= uint64_t{test(base + b)} << b;
                    }
                    words[w] = word;
                }
                pass.bits.setPage(page, words, count);
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::groups
