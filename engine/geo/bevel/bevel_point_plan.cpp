/*
 * Decides which points a bevel writes first and gives each its output index: input points that
 * stay come at the front, then the offset points, sector by sector, in the order in which walks
 * along the selected edges reach them. planOutputPoints takes a PointPlanner through its steps
 * once, in a fixed order, since each step reads tables that earlier ones left in the shared
 * BevelScratch. The walks are serial; ordering and numbering run in parallel and settle ties by
 * the lowest position, so thread timing doesn't change the result. outputBounds stands apart and
 * derives its limits from the corners, offset points and selection alone.
 */
#include "geo/bevel/bevel_point_plan.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "geo/bevel/bevel_block_scan.h"

namespace zv::geo::bevel {

namespace {

constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max();
// Larger than the positions filed in the first-use tables, so the first lowerTo on a slot replaces
// it; a sector that still holds it was reached by no loop.
constexpr int32_t kUnused = std::numeric_limits<int32_t>::max();

// An atomic minimum: a failed exchange reloads current, so the loop ends once the slot holds value
// or something smaller. Relaxed order is enough because the slots are read only after the parallel
// loop that lowers them has finished.
void lowerTo(int32_t& slot, int32_t value) {
    std::atomic_ref<int32_t> at(slot);
    int32_t current = at.load(std::memory_order_relaxed);
    while (value < current && !at.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

int64_t add(int64_t a, int64_t b) {
    return a > kSaturated - b ? kSaturated : a + b;
}

// Dividing the limit detects the overflow before it happens, and testing a first keeps that
// division defined. Here and in add the arguments must not be negative.
int64_t mul(int64_t a, int64_t b) {
    return a != 0 && b > kSaturated / a ? kSaturated : a * b;
}

// The saturating sum of term(i) over every index below n, in parallel; the
// sum of non-negative terms saturates alike in any order.
template <class Term>
int64_t saturatingSum(size_t n, const Term& term) {
    return tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, n, 8192), int64_t{0},
        [&](const tbb::blocked_range<size_t>& r, int64_t sum) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                sum = add(sum, term(i));
            }
            return sum;
        },
        add);
}

}  // namespace

int64_t cornerPatchPointRoom(int32_t offsetPoints, int32_t divisions) {
    if (offsetPoints < 3 || divisions < 2) {
        return 0;
    }
    // The rings 2, 4, ..., 2m up to the divisions take w (d - ring) points
    // each, the innermost ring of an even count one point.
    const int64_t d = divisions;
    // Summing d - 2j for j from 1 to m gives m * d - m * (m + 1). With 3 offset points, d = 4
    // gives m = 2, a sum of 2 and 3 * 2 + 1 = 7 points; d = 5 gives a sum of 4 and 12 points.
    const int64_t m = d / 2;
    const int64_t ringSum = m * d - m * (m + 1);
    return add(mul(offsetPoints, ringSum), d % 2 == 0 ? 1 : 0);
}

namespace {

// Extra room for the patch points of the corners of three or more offset points.
int64_t patchPointRoom(const BevelScratch& s, int32_t d) {
    return saturatingSum(s.corners.size(),
                         [&](size_t k) { return cornerPatchPointRoom(s.corners[k].offsetPointCount, d); });
}

class PointPlanner {
public:
    PointPlanner(const Detail& in, const PointPlanParms& parms, BevelScratch& s)
        : in_(in), parms_(parms), s_(s) {}

    void keepPoints();
    void listInputPoints();
    void walkLoops();
    void orderLoops();
    void numberSectors();

private:
    int64_t pointOf(int32_t h) const { return in_.vertexPoint.get(h, 0); }
    int32_t twinOf(int32_t h) const { return s_.twinHalfEdge[static_cast<size_t>(h)]; }
    void appendPoint(int32_t source, const math::Vec3d& at, uint8_t moved, uint8_t noGroups);
    // An edge's half-edges are filed under the lower of the two.
    int32_t edgeKey(int32_t h) const {
        const int32_t t = twinOf(h);
        return t < 0 ? h : std::min(h, t);
    }
    void numberSector(size_t sector);
    void walkChain(int32_t start);
    int32_t loopStart(const int32_t* chain, int32_t length) const;

    const Detail& in_;
    const PointPlanParms& parms_;
    BevelScratch& s_;
};

// A point stays if it has no corner, or if some vertex at it lies in no sector and so still needs
// the input point. The second pass only sets flags, so one such vertex is enough to keep a point
// that its other vertices would let go.
void PointPlanner::keepPoints() {
    const auto points = static_cast<size_t>(in_.pointCount());
    s_.pointKept.assign(points, 0);
    for (size_t p = 0; p < points; ++p) {
        s_.pointKept[p] = s_.pointFirstCorner[p] < 0 ? 1 : 0;
    }
    for (int32_t v = 0; v < static_cast<int32_t>(in_.vertexCount()); ++v) {
        if (s_.halfEdgePrim[static_cast<size_t>(v)] < 0 || s_.halfEdgeSector[static_cast<size_t>(v)] < 0) {
            s_.pointKept[static_cast<size_t>(pointOf(v))] = 1;
        }
    }
    s_.pointMerged.assign(points, 0);
    if (!parms_.middleSample) {
        return;
    }
    for (BevelCorner& c : s_.corners) {
        const auto p = static_cast<size_t>(c.point);
        // The first corner with several offset points takes over an input point that would
        // otherwise go. Later corners at the same point are passed over, so no point becomes the
        // middle of two corners.
        if (c.offsetPointCount > 1 && !s_.pointKept[p] && !s_.pointMerged[p]) {
            s_.pointMerged[p] = 1;
            c.mergedPoint = -2;  // resolved once the input points are numbered
        }
    }
}

void PointPlanner::appendPoint(int32_t source, const math::Vec3d& at, uint8_t moved, uint8_t noGroups) {
    s_.pointSource.push_back(source);
    s_.pointPosition.push_back(
        {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)});
    s_.pointMoved.push_back(moved);
    s_.pointNoGroups.push_back(noGroups);
}

// Gives the kept and merged points consecutive indices from 0 in input order and leaves -1 for the
// rest: of four points with point 1 dropped, the indices are 0, -1, 1, 2. A merged point enters at
// its input position but is already marked as moved.
void PointPlanner::listInputPoints() {
    const auto points = static_cast<int32_t>(in_.pointCount());
    s_.pointOutput.assign(static_cast<size_t>(points), -1);
    s_.pointSource.clear();
    s_.pointPosition.clear();
    s_.pointMoved.clear();
    s_.pointNoGroups.clear();
    const int64_t room =
        add(add(mul(static_cast<int64_t>(s_.offsetPointCorner.size()), parms_.divisions), points),
            patchPointRoom(s_, parms_.divisions));
    const auto reserve = static_cast<size_t>(std::min<int64_t>(room, std::numeric_limits<int32_t>::max()));
    s_.pointSource.reserve(reserve);
    s_.pointPosition.reserve(reserve);
    s_.pointMoved.reserve(reserve);
    s_.pointNoGroups.reserve(reserve);
    for (int32_t p = 0; p < points; ++p) {
        const auto i = static_cast<size_t>(p);
        if (s_.pointKept[i] || s_.pointMerged[i]) {
            s_.pointOutput[i] = static_cast<int32_t>(s_.pointSource.size());
            appendPoint(p, s_.positions[i], s_.pointMerged[i], 0);
        }
    }
    // The marker -2 can become an index only now, because a merged point's number depends on how
    // many points before it stay.
    for (BevelCorner& c : s_.corners) {
        if (c.mergedPoint == -2) {
            c.mergedPoint = s_.pointOutput[static_cast<size_t>(c.point)];
        }
    }
}

// Picks the position from which a chain lists its half-edges. A turn is an entry that is the twin
// of the one before it, where the walk doubles back over the same edge. Without turns the start is
// position 1; otherwise the search for a turn begins at the smallest half-edge, which is the same
// one wherever the walk round a closed chain began.
int32_t PointPlanner::loopStart(const int32_t* chain, int32_t length) const {
    if (length < 3) {
        return 0;
    }
    const auto entry = [&](int32_t i) {
        // The double modulo wraps both ways: with length 5, the -1 that turns(0) asks for gives 4,
        // and 6 gives 1.
        return chain[((i % length) + length) % length];
    };
    const auto turns = [&](int32_t i) {
        return entry(i) == twinOf(entry(i - 1));
    };
    bool anyTurn = false;
    for (int32_t i = 0; i < length && !anyTurn; ++i) {
        anyTurn = turns(i);
    }
    if (!anyTurn) {
        return 1;
    }
    const auto smallest = static_cast<int32_t>(std::min_element(chain, chain + length) - chain);
    const int32_t h = entry(smallest);
    const int32_t prim = s_.halfEdgePrim[static_cast<size_t>(h)];
    // The smallest half-edge's own turn is passed over when it isn't its primitive's first vertex
    // and the next entry lies in the same primitive. The loop's bound is inclusive, so a turn
    // skipped here is still found after a full round.
    const bool skip = turns(smallest) && in_.primitiveInfo(prim).start != h &&
                      s_.halfEdgePrim[static_cast<size_t>(entry(smallest + 1))] == prim;
    for (int32_t x = skip ? 1 : 0; x <= length; ++x) {
        if (turns(smallest + x)) {
            return (smallest + x) % length;
        }
    }
    return 1;
}

// Follows loopNext until it ends or meets a half-edge already in a chain, so no half-edge is
// listed twice and a cycle of links ends too. Chain c then spans loopChainStart[c] up to
// loopChainStart[c + 1].
void PointPlanner::walkChain(int32_t start) {
    for (int32_t h = start;;) {
        s_.loopChain.push_back(h);
        s_.loopVisited[static_cast<size_t>(h)] = 1;
        const int32_t out = s_.loopNext[static_cast<size_t>(h)];
        if (out < 0 || s_.loopVisited[static_cast<size_t>(out)]) {
            break;
        }
        h = out;
    }
    s_.loopChainStart.push_back(static_cast<int32_t>(s_.loopChain.size()));
}

void PointPlanner::walkLoops() {
    const auto halfEdges = static_cast<int32_t>(s_.edgeSelected.size());
    s_.loopChain.clear();
    s_.loopChainStart.assign(1, 0);
    s_.loopVisited.assign(static_cast<size_t>(halfEdges), 0);
    // The single 0 in loopChainStart makes orderLoops find zero chains, and numberSectors then
    // takes every sector in its own order.
    if (parms_.pointBevel) {
        return;
    }
    // A chain steps from a half-edge to the closing half-edge of the sector
    // its next half-edge opens.
    s_.loopNext.resize(static_cast<size_t>(halfEdges));
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, static_cast<size_t>(halfEdges), 8192),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t h = r.begin(); h < r.end(); ++h) {
                const int32_t next = s_.nextHalfEdge[h];
                const int32_t sector = next < 0 ? -1 : s_.halfEdgeSector[static_cast<size_t>(next)];
                s_.loopNext[h] = sector < 0 ? -1 : s_.sectors[static_cast<size_t>(sector)].outHalfEdge;
            }
        });
    for (int32_t h = 0; h < halfEdges; ++h) {
        // Lists an edge once, under its lower half-edge; a missing twin is -1 and fails the test.
        if (s_.edgeSelected[static_cast<size_t>(h)] && h < twinOf(h)) {
            s_.selectedEdgeList.push_back(h);
        }
    }
    for (const int32_t e : s_.selectedEdgeList) {
        if (!s_.edgeSelected[static_cast<size_t>(e)]) {
            continue;
        }
        for (const int32_t h : {e, twinOf(e)}) {
            if (!s_.loopVisited[static_cast<size_t>(h)]) {
                walkChain(h);
            }
        }
    }
}

// Each chain lists its sectors from its first one with unselected edges and
// its half-edges from its loop start, and files every position under its
// sector and its edge when it comes first.
void PointPlanner::orderLoops() {
    const size_t positions = s_.loopChain.size();
    s_.loopSectors.resize(positions);
    s_.loopHalfEdges.resize(positions);
    s_.sectorFirstUse.assign(s_.sectors.size(), kUnused);
    s_.edgeFirstUse.assign(s_.edgeSelected.size(), kUnused);
    const size_t chains = s_.loopChainStart.size() - 1;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, chains, 512), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t c = r.begin(); c < r.end(); ++c) {
            const int32_t base = s_.loopChainStart[c];
            const int32_t length = s_.loopChainStart[c + 1] - base;
            const int32_t* chain = s_.loopChain.data() + base;
            int32_t k0 = 0;
            for (int32_t i = 0; i < length; ++i) {
                const int32_t sector = s_.halfEdgeSector[static_cast<size_t>(chain[i])];
                if (s_.sectors[static_cast<size_t>(sector)].edgeCount >= 1) {
                    k0 = i;
                    break;
                }
            }
            for (int32_t l = 0; l < length; ++l) {
                const int32_t sector = s_.halfEdgeSector[static_cast<size_t>(chain[(k0 + l) % length])];
                s_.loopSectors[static_cast<size_t>(base + l)] = sector;
                // Chains on different threads may reach the same sector, and one chain may reach
                // it twice; keeping the lowest position names the same first use whatever the
                // timing.
                lowerTo(s_.sectorFirstUse[static_cast<size_t>(sector)], base + l);
            }
            const int32_t e0 = loopStart(chain, length);
            for (int32_t n = 0; n < length; ++n) {
                const int32_t h = chain[(e0 + n) % length];
                s_.loopHalfEdges[static_cast<size_t>(base + n)] = h;
                lowerTo(s_.edgeFirstUse[static_cast<size_t>(edgeKey(h))], base + n);
            }
        }
    });
    // Both half-edges of an edge share a key, so only the earlier position counts. If
    // loopHalfEdges is 4, 9, 6 and 4 and 6 are twins, positions 0 and 1 count and loopEdges
    // becomes 4, 9.
    const auto listed = [&](size_t n) {
        return s_.edgeFirstUse[static_cast<size_t>(edgeKey(s_.loopHalfEdges[n]))] == static_cast<int32_t>(n)
                   ? 1
                   : 0;
    };
    s_.loopEdges.resize(static_cast<size_t>(sumBlocks(positions, s_.planBlockSums, listed)));
    placeBlocks(positions, s_.planBlockSums, listed, [&](size_t n, int64_t before) {
        if (listed(n)) {
            s_.loopEdges[static_cast<size_t>(before)] = s_.loopHalfEdges[n];
        }
    });
}

// Sectors take their output points in the order the loops first reach them,
// then the sectors no loop reaches in their own order.
void PointPlanner::numberSectors() {
    const auto inputPoints = static_cast<int64_t>(s_.pointSource.size());
    s_.sectorOutput.resize(s_.sectors.size());
    const auto pointsOf = [&](size_t sector) {
        return static_cast<int64_t>(s_.sectors[sector].offsetPointCount);
    };
    const size_t positions = s_.loopSectors.size();
    // A sector counts its points only at its first use, so repeats add nothing. With 10 input
    // points and loop sectors 2, 0, 2, where sector 2 has one point and sector 0 three, sector 2
    // starts at 10, sector 0 at 11 and the unreached sectors at 14.
    const auto reached = [&](size_t i) {
        const auto sector = static_cast<size_t>(s_.loopSectors[i]);
        return s_.sectorFirstUse[sector] == static_cast<int32_t>(i) ? pointsOf(sector) : 0;
    };
    const int64_t onLoops = inputPoints + sumBlocks(positions, s_.planBlockSums, reached);
    placeBlocks(positions, s_.planBlockSums, reached, [&](size_t i, int64_t before) {
        const auto sector = static_cast<size_t>(s_.loopSectors[i]);
        if (s_.sectorFirstUse[sector] == static_cast<int32_t>(i)) {
            s_.sectorOutput[sector] = static_cast<int32_t>(inputPoints + before);
        }
    });
    const auto unreached = [&](size_t sector) {
        return s_.sectorFirstUse[sector] == kUnused ? pointsOf(sector) : 0;
    };
    const int64_t total = onLoops + sumBlocks(s_.sectors.size(), s_.planBlockSums, unreached);
    placeBlocks(s_.sectors.size(), s_.planBlockSums, unreached, [&](size_t sector, int64_t before) {
        if (s_.sectorFirstUse[sector] == kUnused) {
            s_.sectorOutput[sector] = static_cast<int32_t>(onLoops + before);
        }
    });
    const auto points = static_cast<size_t>(total);
    // The lists get their full size before the parallel loop, so that each sector can write by
    // index into a range of its own.
    s_.pointSource.resize(points);
    s_.pointPosition.resize(points);
    s_.pointMoved.resize(points);
    s_.pointNoGroups.resize(points);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s_.sectors.size(), 2048),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t sector = r.begin(); sector < r.end(); ++sector) {
                              numberSector(sector);
                          }
                      });
}

// Gives the sector's offset points consecutive indices from its sectorOutput on and records them
// in offsetPointOutput, which must already have an entry for each offset point.
void PointPlanner::numberSector(size_t sector) {
    const CornerSector& cs = s_.sectors[sector];
    const BevelCorner& c = s_.corners[static_cast<size_t>(cs.corner)];
    const uint8_t noGroups = parms_.divisions == 1 && c.offsetPointCount > 2 ? 1 : 0;
    auto out = static_cast<size_t>(s_.sectorOutput[sector]);
    for (int32_t q = cs.firstOffsetPoint; q < cs.firstOffsetPoint + cs.offsetPointCount; ++q, ++out) {
        const math::Vec3d& at = s_.offsetPositions[static_cast<size_t>(q)];
        s_.offsetPointOutput[static_cast<size_t>(q)] = static_cast<int32_t>(out);
        s_.pointSource[out] = c.point;
        s_.pointPosition[out] = {static_cast<float>(at.x), static_cast<float>(at.y),
                                 static_cast<float>(at.z)};
        s_.pointMoved[out] = 1;
        s_.pointNoGroups[out] = noGroups;
    }
}

}  // namespace

void planOutputPoints(const Detail& in, const PointPlanParms& parms, BevelScratch& s) {
    PointPlanner planner(in, parms, s);
    planner.keepPoints();
    parms.stop.check();
    planner.listInputPoints();
    parms.stop.check();
    planner.walkLoops();
    parms.stop.check();
    planner.orderLoops();
    parms.stop.check();
    planner.numberSectors();
    if (parms.profile) {
        // Has to follow orderLoops, which fills loopEdges. Both half-edges of a loop edge lead to
        // the listed one; the others stay at -1.
        s.loopEdgeOf.assign(s.edgeSelected.size(), -1);
        for (const int32_t h : s.loopEdges) {
            s.loopEdgeOf[static_cast<size_t>(h)] = h;
            s.loopEdgeOf[static_cast<size_t>(s.twinHalfEdge[static_cast<size_t>(h)])] = h;
        }
    }
}

OutputBounds outputBounds(const Detail& in, int32_t divisions, const BevelScratch& s) {
    const int64_t n = divisions;
    const auto offsets = static_cast<int64_t>(s.offsetPointCorner.size());
    const auto corners = static_cast<int64_t>(s.corners.size());
    const int64_t bevelledEdges =
        saturatingSum(s.edgeSelected.size(), [&](size_t h) { return int64_t{s.edgeSelected[h]}; }) / 2;
    OutputBounds b;
    b.samples = mul(offsets, add(n, 1));
    // The same sum as the reservation in listInputPoints, so the two should change together.
    b.points = add(add(mul(offsets, n), in.pointCount()), patchPointRoom(s, divisions));
    // With 12 bevelled edges, 6 input primitives, 8 corners and 2 divisions this gives 12 * 2 + 6
    // + 8 * 5 = 70.
    b.polygons = add(add(mul(bevelledEdges, n), in.primitiveCount()), mul(corners, add(mul(n, n), 1)));
    // Rebuilt corners and strips take up to four vertices per fillet sample,
    // a ring patch four per polygon and its inner polygon one per offset point.
    const int64_t patchVertices = saturatingSum(s.corners.size(), [&](size_t k) {
        const int32_t w = s.corners[k].offsetPointCount;
        return w > 2 ? mul(4, mul(w, add(mul(n, n), 1))) : 0;
    });
    b.vertices = add(add(in.vertexCount(), mul(mul(offsets, 4), add(n, 1))), patchVertices);
    return b;
}

}  // namespace zv::geo::bevel
