#pragma once

// The per-element tests of the group-creating selection filters: keep inside
// a box or ellipsoid, keep by normal direction, include by edges (angles,
// lengths, unshared edges, edge depth) and keep by random chance; and the
// page-parallel filling of a pass set from such a test.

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
uint64_t randomKey(const Attribute* seed, int64_t e);
uint64_t edgeRandomKey(int64_t a, int64_t b);
bool randomPasses(const GroupCreateSettings& s, uint64_t key);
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
                for (int64_t i = 0; i < count; ++i) {
                    if (test(first + i)) {
                        words[i >> 6] |= uint64_t{1} << (i & 63);
                    }
                }
                pass.bits.setPage(page, words, count);
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::groups
