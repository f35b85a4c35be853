/*
 * Cuts the source geometry down to what lies in one site's cell, or only counts what the
 * primitives taken whole would add to it. Both entry points turn the neighbour list into sorted
 * planes, margins and a cell box, gather candidates from the primitive tree and let takesPrimitive
 * decide on each. The build then copies the taken primitives, renumbers their points and cuts
 * plane by plane in the scratch before writing out a compact piece. Successive sites share the
 * scratch, so the point slots must be back at -1 and the bit arrays at zero when a site ends.
 */
#include "geo/fracture/cell_build.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zv::geo::fracture {

namespace {

// Positive on the neighbour's side of the plane. The normal has unit length, so the result
// compares directly with the tolerance and the margins.
double signedDistance(const CutPlane& plane, const double* p) {
    return plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] - plane.offset;
}

const double* positionOf(const CellInputs& in, int64_t point) {
    return in.positions + 3 * point;
}

// Steps shared by the cut and the count: the bisector planes nearest
// first and the box of the cell within the fracture box. False when the
// site makes no piece.
bool setUpCell(int32_t site, const TrackedVector<int32_t>& neighbours, const CellInputs& in, CellScratch& s) {
    s.steps.add(1 + static_cast<int64_t>(neighbours.size()));
    // Past this point there is at least one plane, which takesPrimitive relies on when it reads
    // sortedPlanes.front().
    if (neighbours.empty()) {
        return false;
    }
    const double* p = in.sites + 3 * static_cast<int64_t>(site);
    s.planes.clear();
    s.order.clear();
    for (const int32_t j : neighbours) {
        const double* q = in.sites + 3 * static_cast<int64_t>(j);
        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        const double squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // The two sites must lie apart: a length of zero would turn the normal into NaN.
        const double length = std::sqrt(squared);
        CutPlane plane{{d[0] / length, d[1] / length, d[2] / length}, 0, j};
        // The plane passes through the midpoint, pulled back towards the site by cutOffset. With
        // sites at x = 0 and x = 4 and a cutOffset of 0.1 the offset is 2 - 0.1 = 1.9; seen from
        // the other site the plane lies at x = 2.1, which leaves a gap of 0.2.
        plane.offset = plane.normal[0] * 0.5 * (p[0] + q[0]) + plane.normal[1] * 0.5 * (p[1] + q[1]) +
                       plane.normal[2] * 0.5 * (p[2] + q[2]) - in.cutOffset;
        s.order.push_back({squared, static_cast<int32_t>(s.planes.size())});
        s.planes.push_back(plane);
    }
    sortKeyIndex(s.order);
    s.sortedPlanes.clear();
    for (const KeyIndex& k : s.order) {
        s.sortedPlanes.push_back(s.planes[static_cast<size_t>(k.index)]);
    }
    double box[6];
    for (int k = 0; k < 3; ++k) {
        box[k] = in.box[k] - in.tolerance;
        box[k + 3] = in.box[k + 3] + in.tolerance;
    }
    // Well past the cut's tolerance and the rounding of a distance.
    s.margins.clear();
    // Margins share their index with sortedPlanes. With a tolerance of 1e-6, an offset of 10 and a
    // reach of 90 the margin is 2e-6 + 1e-10, so a point beyond it can't pass the tests that allow
    // one tolerance.
    for (const CutPlane& plane : s.sortedPlanes) {
        s.margins.push_back(2 * in.tolerance + 1e-12 * (std::fabs(plane.offset) + in.tree->reach));
    }
    s.cell.initBox(box);
    for (const CutPlane& plane : s.sortedPlanes) {
        if (s.cell.empty()) {
            break;
        }
        s.cell.clip(plane, in.length * 1e-9);
    }
    if (s.cell.empty()) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        s.cellBox[k] = INFINITY;
        s.cellBox[k + 3] = -INFINITY;
    }
    for (const CellPoint& c : s.cell.points()) {
        const double xyz[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            s.cellBox[k] = std::min(s.cellBox[k], xyz[k]);
            s.cellBox[k + 3] = std::max(s.cellBox[k + 3], xyz[k]);
        }
    }
    // Grown because the plane tests also accept points up to one tolerance outside.
    for (int k = 0; k < 3; ++k) {
        s.cellBox[k] -= in.tolerance;
        s.cellBox[k + 3] += in.tolerance;
    }
    return true;
}

bool overlapsCell(const CellInputs& in, const CellScratch& s, int64_t k) {
    const double* b = in.primitiveBoxes + 6 * k;
    for (int a = 0; a < 3; ++a) {
        // The negated comparisons make a NaN bound, or a minimum above its maximum, count as no
        // overlap. Boxes that merely touch do overlap.
        if (!(b[a] <= b[a + 3]) || !(b[a] <= s.cellBox[a + 3]) || !(b[a + 3] >= s.cellBox[a])) {
            return false;
        }
    }
    return true;
}

bool insideEveryPlane(const CellInputs& in, const CellScratch& s, int64_t point) {
    for (const CutPlane& plane : s.sortedPlanes) {
        if (!(signedDistance(plane, positionOf(in, point)) <= in.tolerance)) {
            return false;
        }
    }
    return true;
}

// Whether the cell takes primitive k (first vertex start, count vertices).
bool takesPrimitive(const CellInputs& in, const CellScratch& s, int64_t k, int64_t start, int32_t count) {
    // With interior faces on, a closed polygon skips the box test: even outside the cell it can
    // decide whether a plane cuts the piece, and so whether that plane gets interior faces.
    const bool whole = in.openFlags[k] != 0;
    if ((whole || !in.interiorFaces) && !overlapsCell(in, s, k)) {
        return false;
    }
    if (count < 1) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int64_t point = in.vertexPoints[start + i];
        // A whole primitive needs one vertex inside all planes, so one with vertices in two cells
        // is taken by both. A closed polygon needs only a vertex on the near side of the nearest
        // plane, as the cuts settle the rest.
        if (whole ? insideEveryPlane(in, s, point)
                  : signedDistance(s.sortedPlanes.front(), positionOf(in, point)) <= in.tolerance) {
            return true;
        }
    }
    return false;
}

// -1 when every vertex of primitive k lies below -margin from the plane, 1
// when every one lies above margin, else 0.
int verticesSide(const CellInputs& in, int64_t k, const CutPlane& plane, double margin) {
    const int64_t start = in.firstVertices[k];
    const int32_t count = in.vertexCounts[k];
    int below = 0;
    int above = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double d = signedDistance(plane, positionOf(in, in.vertexPoints[start + i]));
        // A distance within the margin, or NaN, counts for neither side and makes the result 0.
        // With a margin of 0.1, distances of 0.5, 0.2 and 0.05 give above = 2 of 3, hence 0.
        below += d < -margin ? 1 : 0;
        above += d > margin ? 1 : 0;
    }
    if (count > 0 && below == count) {
        return -1;
    }
    return count > 0 && above == count ? 1 : 0;
}

// Puts the candidates, each listed once, in ascending order through one bit
// per primitive.
void sortCandidates(const CellInputs& in, CellScratch& s) {
    const auto words = static_cast<size_t>((in.part->primitiveCount() + 63) / 64);
    // Refilled only when the part's size changes; otherwise the words are already zero, because
    // the loop below clears each one after reading it.
    if (s.candidateBits.size() != words) {
        s.candidateBits.assign(words, 0);
    }
    for (const int32_t k : s.candidates) {
        // Primitive 130 sets bit 2 of word 2, since 130 = 2 * 64 + 2.
        s.candidateBits[static_cast<size_t>(k) >> 6] |= uint64_t{1} << (k & 63);
    }
    s.candidates.clear();
    for (size_t w = 0; w < words; ++w) {
        // Each round reads the lowest set bit and then clears it, so the indices come out
        // ascending whatever order the tree walk gave.
        for (uint64_t bits = s.candidateBits[w]; bits != 0; bits &= bits - 1) {
            s.candidates.push_back(static_cast<int32_t>(64 * w) + std::countr_zero(bits));
        }
        s.candidateBits[w] = 0;
    }
}

// Every primitive that may reach the piece, ascending. A closed polygon
// inside the planes before p and wholly beyond p passes them untouched and
// is dropped at p, so it changes nothing but whether p applies: one taken
// polygon is kept for each such plane, the others are left out.
void gatherCandidates(const CellInputs& in, CellScratch& s) {
    const PrimitiveTree& tree = *in.tree;
    const auto planes = static_cast<int32_t>(s.sortedPlanes.size());
    s.candidates.clear();
    s.witnessed.assign(s.sortedPlanes.size(), 0);
    // Keeps k as the one polygon for this plane and returns true if it did. Plane 0 needs none,
    // because takesPrimitive refuses a closed polygon lying wholly beyond it.
    const auto rejectOne = [&](int32_t k, int32_t plane) {
        if (plane == 0 || s.witnessed[static_cast<size_t>(plane)] || in.openFlags[k]) {
            return false;
        }
        if (!takesPrimitive(in, s, k, in.firstVertices[k], in.vertexCounts[k])) {
            return false;
        }
        s.candidates.push_back(k);
        s.witnessed[static_cast<size_t>(plane)] = 1;
        return true;
    };
    // A single primitive whose box is undecided is settled by its vertices.
    const auto keep = [&](int32_t first, int32_t count, int32_t plane) {
        // Several primitives at once, or one with no plane left to test, go in unexamined;
        // takesPrimitive still checks them later.
        if (count > 1 || plane == planes) {
            s.candidates.insert(s.candidates.end(), tree.order.begin() + first,
                                tree.order.begin() + first + count);
            return;
        }
        const int32_t k = tree.order[static_cast<size_t>(first)];
        // Planes before this one are already settled. A primitive wholly below a plane moves on to
        // the next, one wholly above is dropped or kept for that plane, and a straddling one
        // becomes a candidate.
        for (int32_t p = plane; p < planes; ++p) {
            const int side = verticesSide(in, k, s.sortedPlanes[static_cast<size_t>(p)],
                                          s.margins[static_cast<size_t>(p)]);
            if (side > 0) {
                rejectOne(k, p);
                return;
            }
            if (side == 0) {
                break;
            }
        }
        s.candidates.push_back(k);
    };
    const auto reject = [&](int32_t first, int32_t count, int32_t plane) {
        for (int32_t i = first; i < first + count; ++i) {
            // Stops at the first polygon kept for the plane, or at once when the plane needs none.
            if (rejectOne(tree.order[static_cast<size_t>(i)], plane) || plane == 0 ||
                s.witnessed[static_cast<size_t>(plane)]) {
                return;
            }
        }
    };
    // The cell box is withheld when interior faces are wanted, for the same reason that
    // takesPrimitive skips its box test then.
    walkPrimitiveTree(tree, s.sortedPlanes.data(), s.margins.data(), planes,
                      in.interiorFaces ? nullptr : s.cellBox, s.walkStack, keep, reject);
    // Loose primitives are added without any test here, so callers must run takesPrimitive on
    // every candidate.
    s.candidates.insert(s.candidates.end(), tree.loose.begin(), tree.loose.end());
    s.steps.add(static_cast<int64_t>(s.candidates.size()));
    sortCandidates(in, s);
}

// Sizes the point slots to the part, all -1.
void prepareSlots(const CellInputs& in, CellScratch& s) {
    const auto points = static_cast<size_t>(in.part->pointCount());
    if (s.pointSlot.size() != points) {
        s.pointSlot.assign(points, -1);
    }
    s.usedPoints.clear();
}

// True when point is met for the first time since the slots were cleared.
bool markPoint(CellScratch& s, int64_t point) {
    int32_t& slot = s.pointSlot[static_cast<size_t>(point)];
    if (slot >= 0) {
        return false;
    }
    // Zero only marks the point as seen; makeInitialPoints later stores the real piece index.
    slot = 0;
    s.usedPoints.push_back(static_cast<int32_t>(point));
    return true;
}

// Resets only the points that were marked, so the cost follows the piece and not the whole part.
// It works only while usedPoints still lists all of them.
void clearSlots(CellScratch& s) {
    for (const int32_t point : s.usedPoints) {
        s.pointSlot[static_cast<size_t>(point)] = -1;
    }
    s.usedPoints.clear();
}

// Vertices leave here holding point numbers of the part; makeInitialPoints must run before
// anything reads them as piece points.
void selectPrimitives(const CellInputs& in, CellScratch& s, CellPiece& piece) {
    prepareSlots(in, s);
    gatherCandidates(in, s);
    for (const int32_t k : s.candidates) {
        const int64_t start = in.firstVertices[k];
        const int32_t count = in.vertexCounts[k];
        s.steps.add(count);
        if (!takesPrimitive(in, s, k, start, count)) {
            continue;
        }
        PiecePrimitive prim;
        prim.firstVertex = static_cast<int32_t>(piece.vertices.size());
        prim.vertexCount = count;
        prim.sourcePrimitive = static_cast<int32_t>(k);
        prim.neighbourSite = -1;
        // A primitive that is not whole is a closed polygon.
        prim.closed = !in.openFlags[k] || in.part->primitiveInfo(k).closed ? 1 : 0;
        prim.interior = 0;
        prim.whole = in.openFlags[k];
        prim.interiorSourceList = -1;
        piece.primitives.push_back(prim);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t vertex = start + i;
            const int32_t point = in.vertexPoints[vertex];
            piece.vertices.push_back({point, singleEntry(static_cast<int32_t>(vertex))});
            markPoint(s, point);
        }
    }
}

// Puts the used points in ascending order through one bit per point.
void sortUsedPoints(const CellInputs& in, CellScratch& s) {
    const auto words = static_cast<size_t>((in.part->pointCount() + 63) / 64);
    if (s.pointBits.size() != words) {
        s.pointBits.assign(words, 0);
    }
    for (const int32_t point : s.usedPoints) {
        s.pointBits[static_cast<size_t>(point) >> 6] |= uint64_t{1} << (point & 63);
    }
    s.usedPoints.clear();
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = s.pointBits[w]; bits != 0; bits &= bits - 1) {
            s.usedPoints.push_back(static_cast<int32_t>(64 * w) + std::countr_zero(bits));
        }
        s.pointBits[w] = 0;
    }
}

void makeInitialPoints(const CellInputs& in, CellScratch& s, CellPiece& piece) {
    sortUsedPoints(in, s);
    for (const int32_t point : s.usedPoints) {
        s.pointSlot[static_cast<size_t>(point)] = static_cast<int32_t>(piece.points.size());
        PiecePoint p;
        const double* x = positionOf(in, point);
        p.position[0] = x[0];
        p.position[1] = x[1];
        p.position[2] = x[2];
        p.sources = singleEntry(point);
        piece.points.push_back(p);
    }
    // Needs the slots still filled, so clearing comes last. If points 9, 2 and 7 are used, they
    // sort to 2, 7, 9 with slots 0, 1, 2, and a vertex naming 9 now names 2.
    for (PieceVertex& v : piece.vertices) {
        v.point = s.pointSlot[static_cast<size_t>(v.point)];
    }
    clearSlots(s);
}

// Compacts the piece once most of its vertices are out of use, so that
// later planes measure fewer points; the order of what remains is kept.
void compactWhenSparse(CellPiece& work, CellScratch& s) {
    size_t used = 0;
    for (const PiecePrimitive& prim : work.primitives) {
        used += static_cast<size_t>(prim.vertexCount);
    }
    // With 100 stored vertices, 50 in use leave the piece alone and 49 compact it.
    if (2 * used >= work.vertices.size()) {
        return;
    }
    compactPiece(work, s.cut.keptIndex, s.cut.compacted);
    work.points.swap(s.cut.compacted.points);
    work.vertices.swap(s.cut.compacted.vertices);
    work.primitives.swap(s.cut.compacted.primitives);
}

}  // namespace

void buildCellPiece(int32_t site, const TrackedVector<int32_t>& neighbours, const CellInputs& in,
                    CellScratch& s, CellPiece& piece) {
    CellPiece& work = s.work;
    work.clear();
    if (setUpCell(site, neighbours, in, s)) {
        selectPrimitives(in, s, work);
    }
    if (work.primitives.empty()) {
        clearSlots(s);
        work.clear();
    } else {
        makeInitialPoints(in, s, work);
        for (const CutPlane& plane : s.sortedPlanes) {
            s.steps.add(static_cast<int64_t>(work.vertices.size()));
            // The cut stands first in the condition so that it runs even without interior faces.
            // Those must be added before the next plane, whose cut reuses the same scratch.
            if (cutPieceInPlace(work, plane, in.tolerance, s.cut) && in.interiorFaces) {
                addInteriorFaces(work, plane, s.cut.onPlane.data(), s.cut.touching, s.interior,
                                 in.sourceLists);
            }
            if (work.primitives.empty()) {
                work.clear();
                break;
            }
            compactWhenSparse(work, s);
        }
    }
    // Also runs for an empty work piece, so that nothing of piece's former contents survives.
    compactPiece(work, s.cut.keptIndex, piece);
    piece.interiorSources.swap(work.interiorSources);
    piece.points.shrink_to_fit();
    piece.vertices.shrink_to_fit();
    piece.primitives.shrink_to_fit();
}

PieceSize wholePrimitiveShare(int32_t site, const TrackedVector<int32_t>& neighbours, const CellInputs& in,
                              CellScratch& s) {
    PieceSize size;
    if (!setUpCell(site, neighbours, in, s)) {
        return size;
    }
    prepareSlots(in, s);
    gatherCandidates(in, s);
    for (const int32_t k : s.candidates) {
        if (!in.openFlags[k]) {
            continue;
        }
        s.steps.add(in.vertexCounts[k]);
        const int64_t start = in.firstVertices[k];
        const int32_t count = in.vertexCounts[k];
        if (!takesPrimitive(in, s, k, start, count)) {
            continue;
        }
        size.primitives += 1;
        size.vertices += count;
        for (int32_t i = 0; i < count; ++i) {
            // A shared point counts once: two primitives of 3 vertices with one point in common
            // add 6 vertices but 5 points.
            if (markPoint(s, in.vertexPoints[start + i])) {
                size.points += 1;
            }
        }
    }
    clearSlots(s);
    return size;
}

CellInputs makeCellInputs(const Detail& part, const PreparedInput& prepared, const FractureScale& scale,
                          const double* sites, double cutOffset, bool interiorFaces) {
    // Apart from the copied box and numbers, this only borrows: part, prepared and sites must
    // outlive the result, and their arrays must not be reallocated meanwhile.
    CellInputs in;
    in.sites = sites;
    in.cutOffset = cutOffset;
    in.tolerance = scale.tolerance;
    in.length = scale.length;
    std::copy(scale.box, scale.box + 6, in.box);
    in.part = &part;
    in.positions = prepared.positions.data();
    in.primitiveBoxes = prepared.boxes.data();
    in.openFlags = prepared.openFlags.data();
    in.vertexPoints = prepared.vertexPoints.data();
    in.firstVertices = prepared.firstVertices.data();
    in.vertexCounts = prepared.vertexCounts.data();
    in.tree = &prepared.tree;
    in.interiorFaces = interiorFaces;
    in.sourceLists = false;
    for (const TrackedPtr<Attribute>& attribute : part.attributes(AttributeOwner::Primitive).live) {
        in.sourceLists =
            in.sourceLists || attribute->storage == Storage::Float || attribute->storage == Storage::Double;
    }
    return in;
}

}  // namespace zv::geo::fracture
