/*
 * Labels primitives by connected pieces in texture space. Each vertex is first assigned to an
 * island, a group of vertices whose values nearly agree, found through a hash of grid cells. The
 * included primitives then link the islands of their vertices in a forest, and each takes the
 * number of its island's root. Islands are built from the vertices of all primitives, while the
 * group limits only the linking and the labels written.
 */
#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/groups/connectivity.h"
#include "geo/groups/connectivity_forest.h"

namespace zv::geo::groups {

namespace {

// Serves as both the grid spacing and the largest difference per component that still matches. The
// neighbour search relies on the two being equal.
constexpr double kCellSize = 1.5e-05;

// floor(value / cell) as a 64-bit integer, saturating; NaN gives 0.
int64_t cellOf(double value) {
    const double c = std::floor(value / kCellSize);
    if (std::isnan(c)) {
        return 0;
    }
    // Casting a double outside the 64-bit range is undefined, and a large finite float divided by
    // the cell size can get there, so the limits are returned instead.
    if (c >= 9.2233720368547758e18) {
        return INT64_MAX;
    }
    if (c <= -9.2233720368547758e18) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(c);
}

int64_t cellKey(const int64_t* c) {
    uint64_t h = 0x14650fb0739d0383ull;
    for (int j = 0; j < 3; ++j) {
        h = (h ^ static_cast<uint64_t>(c[j])) * 0x100000001b3ull;
    }
    const auto key = static_cast<int64_t>(h);
    // kEmpty cannot serve as a key in the map, so a hash that lands on it is moved to 0. Different
    // cells may share a key; that costs extra comparisons but no false match, because the values
    // themselves are compared.
    return key == IndexHashMap::kEmpty ? 0 : key;
}

struct UvReader {
    const Attribute& uv;
    int k;

    void read(int64_t v, double* out) const {
        for (int j = 0; j < k; ++j) {
            // Narrowing to float makes attributes stored in double compare at single precision.
            out[j] = static_cast<float>(uv.getAsDouble(v, j));
        }
    }
};

}  // namespace

void labelUvPieces(const Detail& d, const Attribute& uv, ConnectivityScratch& s, bool allPrims,
                   const CookStop& stop) {
    const UvReader reader{uv, static_cast<int>(std::min<int64_t>(uv.tupleSize, 3))};
    const int k = reader.k;
    s.vertexIsland.assign(static_cast<std::size_t>(d.vertexCount()), -1);
    s.islandVertex.clear();
    s.nextInCell.clear();
    s.cellIndex.clear();
    const int64_t prims = d.primitiveCount();
    double value[3] = {0, 0, 0};
    double other[3] = {0, 0, 0};
    // The islands of a crowded cell are compared again for every vertex in
    // it: each vertex counts the islands it compares.
    StopCounter compared(stop, kStopStretch);
    for (int64_t prim = 0; prim < prims; ++prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            int64_t islands = 1;
            const int64_t v = info.start + i;
            reader.read(v, value);
            const bool finite = std::all_of(value, value + k, [](double x) { return std::isfinite(x); });
            int64_t cell[3] = {0, 0, 0};
            for (int j = 0; j < k; ++j) {
                cell[j] = cellOf(value[j]);
            }
            int32_t chosen = -1;
            if (finite) {
                // Values within one cell size lie at most one cell apart: 0.00001 is in cell 0 and
                // 0.00002 in cell 1, yet they match. Unused components stay in cell 0, so the
                // search covers 3, 9 or 27 cells for one, two or three components.
                const int r1 = k >= 2 ? 1 : 0;
                const int r2 = k >= 3 ? 1 : 0;
                for (int d0 = -1; d0 <= 1; ++d0) {
                    for (int d1 = -r1; d1 <= r1; ++d1) {
                        for (int d2 = -r2; d2 <= r2; ++d2) {
                            const int64_t near[3] = {
                                static_cast<int64_t>(static_cast<uint64_t>(cell[0]) + d0),
                                static_cast<int64_t>(static_cast<uint64_t>(cell[1]) + d1),
                                static_cast<int64_t>(static_cast<uint64_t>(cell[2]) + d2)};
                            const std::optional<int64_t> first = s.cellIndex.find(cellKey(near));
                            for (int64_t island = first ? *first : -1; island >= 0;
                                 island = s.nextInCell[island]) {
                                // The lowest matching island wins, whichever cell it is in. Chains
                                // are not sorted by number, so a higher island is skipped rather
                                // than ending the walk.
                                if (chosen >= 0 && island >= chosen) {
                                    continue;
                                }
                                ++islands;
                                // An island is represented by its first vertex alone. Later
                                // members do not widen it, so a row of close values does not drift
                                // into one island here.
                                reader.read(s.islandVertex[island], other);
                                bool match = true;
                                for (int j = 0; j < k && match; ++j) {
                                    match = std::fabs(value[j] - other[j]) <= kCellSize;
                                }
                                if (match) {
                                    chosen = static_cast<int32_t>(island);
                                }
                            }
                        }
                    }
                }
            }
            // A vertex with a non-finite component always gets an island of its own, and as it is
            // not entered in the index, no later vertex can match it.
            if (chosen < 0) {
                chosen = static_cast<int32_t>(s.islandVertex.size());
                s.islandVertex.push_back(static_cast<int32_t>(v));
                s.nextInCell.push_back(-1);
                if (finite) {
                    const int64_t key = cellKey(cell);
                    const std::optional<int64_t> first = s.cellIndex.find(key);
                    if (!first) {
                        s.cellIndex.insert(key, chosen);
                    } else {
                        // New islands go in right behind the head, so the map entry never changes:
                        // islands 0, 4 and 7 of one cell are chained 0, 7, 4.
                        s.nextInCell[chosen] = s.nextInCell[*first];
                        s.nextInCell[*first] = chosen;
                    }
                }
            }
            s.vertexIsland[v] = chosen;
            compared.add(islands);
        }
    }
    resetForest(s.parent, static_cast<int64_t>(s.islandVertex.size()));
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        if (!included(s.primitiveGroup, allPrims, prim)) {
            return;
        }
        const PrimitiveInfo info = d.primitiveInfo(prim);
        for (int32_t i = 1; i < info.vertexCount; ++i) {
            // Consecutive vertices are enough to tie the whole primitive together; a closing edge
            // would add nothing.
            linkRoots(s.parent, s.vertexIsland[info.start + i - 1], s.vertexIsland[info.start + i]);
        }
    });
    numberRoots(s.parent, s.rootNumber, [](int32_t) { return true; });
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        // After the linking, all vertices of an included primitive share a root, so the first one
        // speaks for it. A primitive without vertices keeps the label it had.
        if (info.vertexCount > 0 && included(s.primitiveGroup, allPrims, prim)) {
            s.labels[prim] = s.rootNumber[findRoot(s.parent, s.vertexIsland[info.start])];
        }
    });
}

}  // namespace zv::geo::groups
