/*
 * Carries the source's edge groups over to the extruded output and fills the requested front,
 * back, side and seam groups. Source edges are matched to the selected polygons' corners through
 * buckets keyed by the lower point, and a flag on the first corner of an edge's chain tells
 * whether the edge survives without the back faces. Copying comes before the named groups: it
 * skips names the output already has, while a named request empties and refills a group of its
 * name.
 */
#include "geo/extrude/output_groups.h"

#include <algorithm>
#include <string>

#include "core/valid_name.h"
#include "geo/extrude/edge_chains.h"
#include "geo/extrude/group_requests.h"
#include "geo/extrude/seam_edges.h"

namespace zv::geo::extrude {

namespace {

// Bits of cornerFlags. kBoundary is only read here, while kKeptEdge is set here beside it, so the
// two must not overlap.
constexpr uint8_t kBoundary = 1;
// The corner's edge stays in the output although the back faces are dropped.
constexpr uint8_t kKeptEdge = 4;

// The first corner of the chain of the undirected edge {a, b} among the
// selected polygons' corners, or -1.
int32_t findEdgeChain(const CookScratch& s, int64_t a, int64_t b) {
    // Buckets are keyed by the lower point, so both directions of an edge meet in one bucket.
    // Testing high also covers the read at low + 1: with 11 starts, point 9 passes and point 10
    // gives -1.
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b);
    if (low < 0 || high + 1 >= static_cast<int64_t>(s.edgeBucketStart.size())) {
        return -1;
    }
    const auto highOf = [&](int32_t j) {
        return std::max(s.cornerPoint[static_cast<size_t>(j)], s.cornerNextPoint[static_cast<size_t>(j)]);
    };
    const auto begin = s.edgeBucketCorners.begin() + s.edgeBucketStart[static_cast<size_t>(low)];
    const auto end = s.edgeBucketCorners.begin() + s.edgeBucketStart[static_cast<size_t>(low) + 1];
    // Needs each bucket sorted by its corners' higher point. The first match must be the corner
    // that cornerChainStart names, or flags set through one would be missed through the other.
    const auto at = std::lower_bound(begin, end, high, [&](int32_t j, int64_t h) { return highOf(j) < h; });
    return at != end && highOf(*at) == high ? *at : -1;
}

// Marks the edges that remain without the back faces: the cluster
// boundaries and the edges shared with primitives that are not selected.
void markKeptEdges(const Detail& input, CookScratch& s) {
    const auto corners = static_cast<int32_t>(s.cornerFlags.size());
    for (int32_t j = 0; j < corners; ++j) {
        // The flag goes to the chain's first corner because that is the only one copyEdgeGroup
        // tests.
        if (s.cornerFlags[static_cast<size_t>(j)] & kBoundary) {
            s.cornerFlags[static_cast<size_t>(s.cornerChainStart[static_cast<size_t>(j)])] |= kKeptEdge;
        }
    }
    const int64_t prims = input.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        // Primitives past the end of the mask count as not selected.
        if (p < static_cast<int64_t>(s.selectedMask.size()) && s.selectedMask[static_cast<size_t>(p)]) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        const int32_t m = info.vertexCount;
        // An open primitive has one edge fewer than vertices. In a closed one of 4 vertices, k = 3
        // joins vertex 3 back to vertex 0 through the modulo.
        const int32_t edges = m - 1 + (info.closed ? 1 : 0);
        for (int32_t k = 0; k < edges; ++k) {
            const int32_t h = findEdgeChain(s, input.vertexPoint.get(info.start + k, 0),
                                            input.vertexPoint.get(info.start + (k + 1) % m, 0));
            if (h >= 0) {
                s.cornerFlags[static_cast<size_t>(h)] |= kKeptEdge;
            }
        }
    }
}

// Points beyond the table count as dropped, like those marked negative.
int64_t newIndexOf(const CookScratch& s, int64_t point) {
    return point < static_cast<int64_t>(s.pointNewIndex.size()) ? s.pointNewIndex[static_cast<size_t>(point)]
                                                                : -1;
}

// Wraps within the polygon: with corners 8 to 11, corner 11 gives (11 - 8 + 1) % 4 + 8 = 8.
int32_t nextInPolygon(const CookScratch& s, int32_t j) {
    const auto face = static_cast<size_t>(s.cornerFace[static_cast<size_t>(j)]);
    const int32_t start = s.faceCornerStart[face];
    return (j - start + 1) % (s.faceCornerStart[face + 1] - start) + start;
}

void copyEdgeGroup(EdgeGroup& group, const EdgeGroup& source, const FaceSettings& fs, const CookScratch& s,
                   const FaceExtrudeCounts& counts) {
    source.forEachEdge([&](int64_t a, int64_t b) {
        const int64_t na = newIndexOf(s, a);
        const int64_t nb = newIndexOf(s, b);
        if (na < 0 || nb < 0) {
            return;
        }
        // With the back faces on, two surviving end points are enough. Without them, an edge
        // between selected polygons of one cluster can lose its faces while both points remain, so
        // the flag decides; h < 0 means no selected polygon uses the edge.
        const int32_t h = fs.outputBack ? -1 : findEdgeChain(s, a, b);
        if (h < 0 || (s.cornerFlags[static_cast<size_t>(h)] & kKeptEdge)) {
            group.add(na, nb);
        }
    });
    const bool frontPoints = fs.outputFront || fs.outputSide;
    if (!fs.copyEdgeGroups || !frontPoints || s.cornerPoint.empty() || source.count() == 0) {
        return;
    }
    // Membership is tested on source points, but the copy joins front points, which are numbered
    // after the kept points. The next front point is therefore read from the next corner, not from
    // cornerNextPoint.
    const auto corners = static_cast<int32_t>(s.cornerPoint.size());
    for (int32_t h = 0; h < corners; ++h) {
        if (source.contains(s.cornerPoint[static_cast<size_t>(h)],
                            s.cornerNextPoint[static_cast<size_t>(h)])) {
            group.add(counts.keptPoints + s.cornerFrontPoint[static_cast<size_t>(h)],
                      counts.keptPoints + s.cornerFrontPoint[static_cast<size_t>(nextInPolygon(s, h))]);
        }
    }
}

// With back, the members are the back polygons (kept only with the back
// faces on) instead of [first, end).
void makePrimitiveRangeGroup(Detail& output, const GroupRequest& request, int64_t first, int64_t end,
                             bool back, const FaceSettings& fs, const CookScratch& s) {
    // The group is made before the other checks, so a back group requested without back faces
    // exists but is empty.
    ElementGroup* group = requestedPrimitiveGroup(output, request);
    if (!group) {
        return;
    }
    if (!back) {
        group->setRange(first, end, true);
    } else if (fs.outputBack) {
        // The faces ascend: each run of consecutive faces joins at once.
        const size_t n = s.facePrims.size();
        // Faces 3, 4, 5, 9 become the ranges [3, 6) and [9, 10). The numbers are used unmapped,
        // which relies on primitives keeping their source numbers while the back faces are output.
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && s.facePrims[j] == s.facePrims[j - 1] + 1) {
                ++j;
            }
            group->setRange(s.facePrims[i], int64_t{s.facePrims[j - 1]} + 1, true);
            i = j;
        }
    }
}

void makeSeamGroup(Detail& output, const GroupRequest& request, bool front, const FaceSettings& fs,
                   const CookScratch& s, const FaceExtrudeCounts& counts) {
    EdgeGroup* group = requestedEdgeGroup(output, request);
    if (!group) {
        return;
    }
    // Without front points there is no front seam, and the group stays empty.
    if (front && !(fs.outputFront || fs.outputSide)) {
        return;
    }
    forEachLoopSeamEdge(s, counts.keptPoints, front, [&](int64_t a, int64_t b) { group->add(a, b); });
}

}  // namespace

void copyFaceEdgeGroups(Detail& output, const Detail& input, const FaceSettings& fs, CookScratch& s,
                        const FaceExtrudeCounts& counts) {
    const StringsTable* strings = input.edgeGroups.strings;
    if (!strings || input.edgeGroups.live.empty()) {
        return;
    }
    // The chains must exist before the marking looks edges up in them. With the back faces on,
    // copyEdgeGroup reads neither.
    if (!fs.outputBack) {
        ensureEdgeChains(input, s);
        markKeptEdges(input, s);
    }
    std::string name;
    for (const TrackedPtr<EdgeGroup>& source : input.edgeGroups.live) {
        // Of several source groups with one name, the first is copied and the rest are skipped.
        if (!strings->get(source->nameId(), name) || !isValidName(name) || output.edgeGroups.find(name)) {
            continue;
        }
        copyEdgeGroup(*output.edgeGroups.create(name, source->internal()), *source, fs, s, counts);
    }
}

void makeFaceOutputGroups(Detail& output, const FaceSettings& fs, const CookScratch& s,
                          const FaceExtrudeCounts& counts) {
    // The output lists kept, front, then side primitives. With bounds 10, 14 and 30, the front is
    // [10, 14) and the side [14, 30).
    const int64_t frontEnd = counts.keptAndFrontPrims();
    makePrimitiveRangeGroup(output, fs.frontGroup, counts.keptPrims, frontEnd, false, fs, s);
    makePrimitiveRangeGroup(output, fs.backGroup, 0, 0, true, fs, s);
    makePrimitiveRangeGroup(output, fs.sideGroup, frontEnd, counts.primitives(), false, fs, s);
    makeSeamGroup(output, fs.frontSeamGroup, true, fs, s, counts);
    makeSeamGroup(output, fs.backSeamGroup, false, fs, s, counts);
}

}  // namespace zv::geo::extrude
