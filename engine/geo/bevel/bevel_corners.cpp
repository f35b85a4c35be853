/*
 * Orders the half-edges leaving each touched point into fans, cuts each fan into sectors at its
 * selected edges and gives every sector its offset points. The half-edge maps in the scratch
 * record the sector and offset points each half-edge belongs to. Runs of points are built into
 * separate chunks with numbers local to the chunk; running totals then give each chunk its base,
 * and the join copies the lists and shifts the numbers. Adjacency, selection, positions and
 * polygon normals are read from the scratch, so they must be filled before the build.
 */
#include "geo/bevel/bevel_corners.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace zv::geo::bevel {

namespace {

// Builds the corners of one chunk. Lists go to out_, while the maps in s_ are shared with builders
// on other threads and may be written only for the current point and the half-edges in its fans.
class CornerBuilder {
public:
    CornerBuilder(const Detail& in, bool pointBevel, Sliding sliding, BevelScratch& s, CornerChunk& out)
        : in_(in), pointBevel_(pointBevel), sliding_(sliding), s_(s), out_(out) {}

    void buildPoint(int32_t p);

private:
    // Half-edges are numbered like vertices, so the vertex's point is the one the half-edge
    // leaves.
    int64_t pointOf(int32_t h) const { return in_.vertexPoint.get(h, 0); }
    // The index i counts from the start of the corner's fan; fanStart turns it into an index of
    // the chunk's list.
    int32_t entry(const BevelCorner& c, int32_t i) const {
        return out_.fanHalfEdges[static_cast<size_t>(c.fanStart + i)];
    }
    uint8_t entryKind(const BevelCorner& c, int32_t i) const {
        return out_.fanEntryKind[static_cast<size_t>(c.fanStart + i)];
    }

    // Appends the fan that h0 belongs to; false when it is dropped.
    bool gatherFan(int32_t p, int32_t h0, int32_t n, BevelCorner& c);
    void buildSector(BevelCorner& c, int32_t a);
    void mapSlidingSector(const BevelCorner& c, CornerSector& sector, int32_t a, int32_t stop);
    int32_t addOffsetPoint(int32_t corner, const CornerSector& sector);
    bool reflexCorner(int32_t g, int32_t p) const;

    const Detail& in_;
    const bool pointBevel_;
    const Sliding sliding_;
    BevelScratch& s_;
    CornerChunk& out_;
};

void CornerBuilder::buildPoint(int32_t p) {
    const int32_t begin = s_.pointHalfEdgeStart[static_cast<size_t>(p)];
    const int32_t end = s_.pointHalfEdgeStart[static_cast<size_t>(p) + 1];
    const int32_t n = end - begin;
    if (n == 0) {
        return;
    }
    // The previous half-edge is tested as well because it arrives at the point: on an open border,
    // a selected edge may have no half-edge leaving from here.
    bool touched = s_.pointSelected[static_cast<size_t>(p)] != 0;
    for (int32_t i = begin; i < end && !touched; ++i) {
        const int32_t h = s_.pointHalfEdges[static_cast<size_t>(i)];
        touched = s_.edgeSelected[static_cast<size_t>(h)] ||
                  s_.edgeSelected[static_cast<size_t>(s_.prevHalfEdge[static_cast<size_t>(h)])];
    }
    if (!touched) {
        return;
    }
    for (int32_t i = begin; i < end; ++i) {
        const int32_t h0 = s_.pointHalfEdges[static_cast<size_t>(i)];
        // An earlier fan of this point has taken the half-edge. Dropped fans leave their marks set
        // too, so they are not gathered again from another of their half-edges.
        if (s_.halfEdgeVisited[static_cast<size_t>(h0)]) {
            continue;
        }
        BevelCorner c{p, static_cast<int32_t>(out_.fanHalfEdges.size()), 0, 0, 0, 0, 0, -1, 0, 0};
        if (!gatherFan(p, h0, n, c)) {
            continue;
        }
        const auto index = static_cast<int32_t>(out_.corners.size());
        // Only the first corner is stored. A point where several fans meet gets its corners in one
        // call, so the others follow directly in the list.
        if (s_.pointFirstCorner[static_cast<size_t>(p)] < 0) {
            s_.pointFirstCorner[static_cast<size_t>(p)] = index;
        }
        c.firstSector = static_cast<int32_t>(out_.sectors.size());
        c.firstOffsetPoint = static_cast<int32_t>(out_.offsetPointCorner.size());
        if (pointBevel_) {
            buildSector(c, 0);
        } else {
            for (int32_t a = 0; a < c.fanCount;) {
                buildSector(c, a);
                // A sector's end is inclusive, so the next one starts one entry later.
                a = out_.sectors.back().end - c.fanStart + 1;
            }
        }
        c.sectorCount = static_cast<int32_t>(out_.sectors.size()) - c.firstSector;
        c.offsetPointCount = static_cast<int32_t>(out_.offsetPointCorner.size()) - c.firstOffsetPoint;
        out_.corners.push_back(c);
    }
}

// Walks back from h0 to find where the fan begins, then forward from there to append it. Both
// walks are bounded by the n half-edges of the point, so inconsistent twins cannot make them run
// forever.
bool CornerBuilder::gatherFan(int32_t p, int32_t h0, int32_t n, BevelCorner& c) {
    bool openBack = false;
    int32_t f = h0;
    for (int32_t k = 0; k <= n; ++k) {
        // The previous half-edge arrives at p, so its twin leaves p and is the entry before f.
        // Without such a twin, f is the first entry of an open fan.
        const int32_t t = s_.twinHalfEdge[static_cast<size_t>(s_.prevHalfEdge[static_cast<size_t>(f)])];
        if (t < 0 || pointOf(t) != p) {
            openBack = true;
            break;
        }
        if (t == h0) {
            break;
        }
        f = t;
    }
    bool open = openBack;
    for (int32_t h = f, count = 1;; ++count) {
        out_.fanHalfEdges.push_back(h);
        s_.halfEdgeVisited[static_cast<size_t>(h)] = 1;
        const int32_t t = s_.twinHalfEdge[static_cast<size_t>(h)];
        // The twin of h arrives at p, so the half-edge after it is the next entry of the fan.
        const int32_t g = t < 0 ? -1 : s_.nextHalfEdge[static_cast<size_t>(t)];
        if (g < 0) {
            open = true;
            break;
        }
        const bool atPoint = pointOf(g) == p;
        if (atPoint && !s_.halfEdgeVisited[static_cast<size_t>(g)] && count < n + 1) {
            h = g;
            continue;
        }
        if (count >= n + 1 && atPoint && !s_.halfEdgeVisited[static_cast<size_t>(g)]) {
            break;
        }
        // The fan is closed only when the forward walk returns to its own first entry; running
        // into any other visited half-edge, or leaving the point, makes it open.
        open = openBack || !(atPoint && g == f);
        break;
    }
    c.fanCount = static_cast<int32_t>(out_.fanHalfEdges.size()) - c.fanStart;
    int32_t firstSelected = -1;
    int32_t lastSelected = -1;
    for (int32_t i = 0; i < c.fanCount; ++i) {
        const int32_t h = entry(c, i);
        uint8_t kind = kEntryUnselected;
        // The gap of an open fan lies after its last entry. This kind wins over the selection, so
        // a selected last entry does not end a sector.
        if (open && i == c.fanCount - 1) {
            kind = kEntryBoundary;
        } else if (!pointBevel_ && s_.edgeSelected[static_cast<size_t>(h)]) {
            kind = kEntrySelected;
            lastSelected = i;
            firstSelected = firstSelected < 0 ? i : firstSelected;
        }
        out_.fanEntryKind.push_back(kind);
    }
    if (pointBevel_) {
        return true;
    }
    // This fan was the last one appended, so cutting the lists back to fanStart removes exactly
    // its entries.
    if (firstSelected < 0) {
        out_.fanHalfEdges.resize(static_cast<size_t>(c.fanStart));
        out_.fanEntryKind.resize(static_cast<size_t>(c.fanStart));
        return false;
    }
    // Rotates the fan so that its last entry is a selected one, and each sector then runs up to a
    // selected entry without crossing the end of the list. In an open fan of five with entries 1
    // and 3 selected, r is 4 and the order becomes 4, 0, 1, 2, 3. The sectors are 4, 0, 1 with the
    // gap inside the first, and 2, 3.
    const int32_t r = ((open ? lastSelected : firstSelected) + 1) % c.fanCount;
    std::rotate(out_.fanHalfEdges.begin() + c.fanStart, out_.fanHalfEdges.begin() + c.fanStart + r,
                out_.fanHalfEdges.end());
    std::rotate(out_.fanEntryKind.begin() + c.fanStart, out_.fanEntryKind.begin() + c.fanStart + r,
                out_.fanEntryKind.end());
    return true;
}

void CornerBuilder::buildSector(BevelCorner& c, int32_t a) {
    // The corner is pushed after its sectors are built, so the present size of the list is the
    // index it will get.
    const auto index = static_cast<int32_t>(out_.corners.size());
    CornerSector sector{
        index, c.fanStart + a,    0,   static_cast<int32_t>(out_.offsetPointCorner.size()), 0, -1, -1,
        0,     kSectorPointBevel, true};
    // A point bevel has one sector holding the whole fan.
    int32_t e = c.fanCount - 1;
    if (!pointBevel_) {
        e = a;
        while (e < c.fanCount - 1 && entryKind(c, e) != kEntrySelected) {
            ++e;
        }
    }
    int32_t boundaries = 0;
    for (int32_t i = a; i < (pointBevel_ ? c.fanCount : e); ++i) {
        // A boundary entry counts once more, since the gap has an edge on either side. The sector
        // 4, 0, 1 above, ending at a selected entry, has e - a = 2 and one boundary, which makes 3
        // edges.
        boundaries += entryKind(c, i) == kEntryBoundary ? 1 : 0;
    }
    sector.end = c.fanStart + e;
    if (pointBevel_) {
        sector.edgeCount = c.fanCount + boundaries;
    } else {
        sector.edgeCount = e - a + boundaries;
        sector.inHalfEdge = s_.prevHalfEdge[static_cast<size_t>(entry(c, a))];
        sector.outHalfEdge = entry(c, e);
        // True when the edge that opens the sector also closes it, as with a single selected edge
        // in a closed fan.
        const bool wraps = s_.twinHalfEdge[static_cast<size_t>(sector.outHalfEdge)] == sector.inHalfEdge;
        if (wraps || boundaries > 0) {
            sector.kind = kSectorWrap;
        } else {
            sector.kind = static_cast<uint8_t>(std::min(sector.edgeCount, 2));
        }
        // A point bevel skips this branch and keeps the sliding flag it was initialised with,
        // whatever the setting.
        sector.sliding = sector.kind == kSectorWrap && sliding_ != Sliding::Never;
    }
    const auto sectorIndex = static_cast<int32_t>(out_.sectors.size());
    for (int32_t i = a; i <= e; ++i) {
        s_.halfEdgeSector[static_cast<size_t>(entry(c, i))] = sectorIndex;
    }
    // From here on the kind must be final, because addOffsetPoint reads it. Without sliding, one
    // offset point serves both sides of every entry.
    if (!sector.sliding) {
        const int32_t q = addOffsetPoint(index, sector);
        for (int32_t i = a; i <= e; ++i) {
            s_.halfEdgeInOffsetPoint[static_cast<size_t>(entry(c, i))] = q;
            s_.halfEdgeOutOffsetPoint[static_cast<size_t>(entry(c, i))] = q;
        }
    } else if (sector.edgeCount == 0) {
        // A polygon turning back on itself at the point: one pinned point
        // stands for the sector.
        const int32_t q = addOffsetPoint(index, sector);
        out_.offsetPointPinned[static_cast<size_t>(q)] = 1;
    } else {
        mapSlidingSector(c, sector, a, pointBevel_ ? c.fanCount : e);
    }
    sector.offsetPointCount = static_cast<int32_t>(out_.offsetPointCorner.size()) - sector.firstOffsetPoint;
    // The sector's two ends lie on bevelled edges, so they take the first and last offset point
    // whichever branch made them.
    if (!pointBevel_) {
        const int32_t last = sector.firstOffsetPoint + sector.offsetPointCount - 1;
        s_.halfEdgeInOffsetPoint[static_cast<size_t>(entry(c, a))] = sector.firstOffsetPoint;
        s_.halfEdgeOutOffsetPoint[static_cast<size_t>(sector.outHalfEdge)] = last;
        out_.offsetPointBevelEdge[static_cast<size_t>(last)] = sector.outHalfEdge;
    }
    out_.sectors.push_back(sector);
}

// Gives each edge inside the sector its own offset point, shared by the polygons on both sides of
// it. With a closed fan of four and one selected edge, a = 0 and stop = 3, so entries 0 to 2 yield
// three points.
void CornerBuilder::mapSlidingSector(const BevelCorner& c, CornerSector& sector, int32_t a, int32_t stop) {
    const int32_t corner = static_cast<int32_t>(out_.corners.size());
    for (int32_t i = a; i < stop; ++i) {
        const int32_t h = entry(c, i);
        const int32_t g = entry(c, (i + 1) % c.fanCount);
        const bool boundary = entryKind(c, i) == kEntryBoundary;
        // The last step of an edge bevel spans nothing, so no pinned point follows it and the
        // final point stays the one the outgoing edge uses.
        const bool spans = pointBevel_ || i + 1 < stop;
        int32_t q = addOffsetPoint(corner, sector);
        s_.halfEdgeOutOffsetPoint[static_cast<size_t>(h)] = q;
        out_.offsetPointFanEdge[static_cast<size_t>(q)] = h;
        // Across the gap the two edges are different ones, so each gets a point of its own: the
        // first on h, the second for the side of g.
        if (boundary) {
            q = addOffsetPoint(corner, sector);
            out_.offsetPointFanEdge[static_cast<size_t>(q)] = g;
        } else {
            out_.offsetPointNextFanEdge[static_cast<size_t>(q)] = g;
        }
        s_.halfEdgeInOffsetPoint[static_cast<size_t>(g)] = q;
        out_.offsetPointSpanEdge[static_cast<size_t>(q)] = spans ? g : -1;
        // A reflex corner gets an extra pinned point between the points of its two edges, with the
        // same span edge as the point before it.
        if (spans && !boundary && reflexCorner(g, c.point)) {
            q = addOffsetPoint(corner, sector);
            out_.offsetPointSpanEdge[static_cast<size_t>(q)] = g;
            out_.offsetPointPinned[static_cast<size_t>(q)] = 1;
            out_.offsetPointFanEdge[static_cast<size_t>(q)] = g;
        }
    }
}

// Grows all the per-point lists together, so q is valid in each of them. The defaults are the
// sector's first fan entry and no bevel or span edge; mapSlidingSector overwrites some of them.
int32_t CornerBuilder::addOffsetPoint(int32_t corner, const CornerSector& sector) {
    const auto q = static_cast<int32_t>(out_.offsetPointCorner.size());
    out_.offsetPointCorner.push_back(corner);
    out_.offsetPointBevelEdge.push_back(-1);
    out_.offsetPointSpanEdge.push_back(-1);
    out_.offsetPointPinned.push_back(0);
    out_.offsetPointFanEdge.push_back(out_.fanHalfEdges[static_cast<size_t>(sector.start)]);
    out_.offsetPointNextFanEdge.push_back(sector.kind == kSectorRingEdge ? sector.outHalfEdge : -1);
    return q;
}

bool CornerBuilder::reflexCorner(int32_t g, int32_t p) const {
    const math::Vec3d& n = s_.polygonNormals[static_cast<size_t>(s_.halfEdgePrim[static_cast<size_t>(g)])];
    const math::Vec3d& at = s_.positions[static_cast<size_t>(p)];
    const math::Vec3d& before =
        s_.positions[static_cast<size_t>(pointOf(s_.prevHalfEdge[static_cast<size_t>(g)]))];
    const math::Vec3d& after =
        s_.positions[static_cast<size_t>(pointOf(s_.nextHalfEdge[static_cast<size_t>(g)]))];
    const math::Vec3d u = math::normalized(at - before);
    const math::Vec3d w = math::normalized(after - at);
    // Both directions have unit length, so the product depends on the angle and not on edge
    // lengths; the small threshold keeps straight corners, where it is about 0, from counting.
    return math::dot(n, math::cross(u, w)) > 1e-9;
}

// The scratch is reused and resize keeps old values, so every element is filled again. The -1
// marks an unset entry, and joinChunk relies on it.
void resetHalfEdgeMaps(const Detail& in, BevelScratch& s) {
    const auto nH = static_cast<size_t>(in.vertexCount());
    s.halfEdgeOffsetScale.resize(nH);
    s.halfEdgeScaleSum.resize(nH);
    s.halfEdgeScaleCount.resize(nH);
    s.halfEdgeSector.resize(nH);
    s.halfEdgeInOffsetPoint.resize(nH);
    s.halfEdgeOutOffsetPoint.resize(nH);
    s.halfEdgeVisited.resize(nH);
    s.pointFirstCorner.resize(static_cast<size_t>(in.pointCount()));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, nH, 16384), [&](const tbb::blocked_range<size_t>& r) {
        const auto fill = [&](auto& list, auto value) {
            std::fill(list.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                      list.begin() + static_cast<std::ptrdiff_t>(r.end()), value);
        };
        fill(s.halfEdgeOffsetScale, 1.0f);
        fill(s.halfEdgeScaleSum, 0.0f);
        fill(s.halfEdgeScaleCount, uint8_t{0});
        fill(s.halfEdgeSector, -1);
        fill(s.halfEdgeInOffsetPoint, -1);
        fill(s.halfEdgeOutOffsetPoint, -1);
        fill(s.halfEdgeVisited, uint8_t{0});
    });
    std::fill(s.pointFirstCorner.begin(), s.pointFirstCorner.end(), -1);
}

// Clearing keeps the capacity, so later builds can reuse the memory of the chunk.
void clearChunk(CornerChunk& c) {
    c.corners.clear();
    c.sectors.clear();
    c.fanHalfEdges.clear();
    c.fanEntryKind.clear();
    c.offsetPointCorner.clear();
    c.offsetPointBevelEdge.clear();
    c.offsetPointSpanEdge.clear();
    c.offsetPointPinned.clear();
    c.offsetPointFanEdge.clear();
    c.offsetPointNextFanEdge.clear();
}

// Where a chunk's corners, sectors, fan entries and offset points start in
// the joined lists.
struct ChunkBase {
    int32_t corner = 0;
    int32_t sector = 0;
    int32_t fan = 0;
    int32_t offsetPoint = 0;
};

// The target must already have its full size, since the copy overwrites elements and never grows
// the list.
template <class From, class To>
void appendAt(const From& from, To& to, int32_t at) {
    std::copy(from.begin(), from.end(), to.begin() + at);
}

// Copies chunk c into the joined lists at base b, renumbering its corners,
// sectors, fan entries and offset points, and the maps of its points and of
// its fan entries' half-edges.
void joinChunk(const CornerChunk& c, const ChunkBase& b, int32_t firstPoint, int32_t endPoint,
               BevelScratch& s) {
    for (size_t k = 0; k < c.corners.size(); ++k) {
        BevelCorner corner = c.corners[k];
        corner.fanStart += b.fan;
        corner.firstSector += b.sector;
        corner.firstOffsetPoint += b.offsetPoint;
        s.corners[static_cast<size_t>(b.corner) + k] = corner;
    }
    for (size_t k = 0; k < c.sectors.size(); ++k) {
        CornerSector sector = c.sectors[k];
        // The sector's in and out half-edges are numbers of the whole mesh, so they need no shift.
        sector.corner += b.corner;
        sector.start += b.fan;
        sector.end += b.fan;
        sector.firstOffsetPoint += b.offsetPoint;
        s.sectors[static_cast<size_t>(b.sector) + k] = sector;
    }
    appendAt(c.fanHalfEdges, s.fanHalfEdges, b.fan);
    appendAt(c.fanEntryKind, s.fanEntryKind, b.fan);
    for (size_t k = 0; k < c.offsetPointCorner.size(); ++k) {
        // Of the offset point lists, this alone holds chunk numbers; the others hold mesh
        // half-edges or flags and are copied unchanged.
        s.offsetPointCorner[static_cast<size_t>(b.offsetPoint) + k] = c.offsetPointCorner[k] + b.corner;
    }
    appendAt(c.offsetPointBevelEdge, s.offsetPointBevelEdge, b.offsetPoint);
    appendAt(c.offsetPointSpanEdge, s.offsetPointSpanEdge, b.offsetPoint);
    appendAt(c.offsetPointPinned, s.offsetPointPinned, b.offsetPoint);
    appendAt(c.offsetPointFanEdge, s.offsetPointFanEdge, b.offsetPoint);
    appendAt(c.offsetPointNextFanEdge, s.offsetPointNextFanEdge, b.offsetPoint);
    // With these bases at zero the maps are already right. The fan base is not tested because no
    // map below stores a fan index.
    if (b.corner == 0 && b.sector == 0 && b.offsetPoint == 0) {
        return;
    }
    for (int32_t p = firstPoint; p < endPoint; ++p) {
        int32_t& first = s.pointFirstCorner[static_cast<size_t>(p)];
        // A point without a corner keeps its -1, which a plain addition would turn into a false
        // index.
        first += first >= 0 ? b.corner : 0;
    }
    // Each half-edge is an entry of one fan at most, so each is shifted once.
    for (const int32_t h : c.fanHalfEdges) {
        const auto i = static_cast<size_t>(h);
        s.halfEdgeSector[i] += s.halfEdgeSector[i] >= 0 ? b.sector : 0;
        s.halfEdgeInOffsetPoint[i] += s.halfEdgeInOffsetPoint[i] >= 0 ? b.offsetPoint : 0;
        s.halfEdgeOutOffsetPoint[i] += s.halfEdgeOutOffsetPoint[i] >= 0 ? b.offsetPoint : 0;
    }
}

constexpr int32_t kChunkPoints = 2048;

}  // namespace

// The points are split into runs of kChunkPoints. A corner writes the maps
// of its own point and of the half-edges leaving it only, so the runs are
// built in parallel into lists of their own and then joined in point order,
// which gives the lists a point-by-point walk gives.
void buildBevelCorners(const Detail& in, bool pointBevel, Sliding sliding, BevelScratch& s,
                       const CookStop& stop) {
    resetHalfEdgeMaps(in, s);
    const auto points = static_cast<int32_t>(in.pointCount());
    // Rounds up, so 5000 points give three chunks, the last covering 4096 to 4999.
    const auto chunks = static_cast<size_t>((points + kChunkPoints - 1) / kChunkPoints);
    // The list never shrinks. Chunks past the count may hold results of an earlier build, so the
    // loops below stop at chunks.
    if (s.cornerChunks.size() < chunks) {
        s.cornerChunks.resize(chunks);
    }
    const auto chunkEnd = [&](size_t k) {
        return static_cast<int32_t>(std::min<int64_t>(points, static_cast<int64_t>(k + 1) * kChunkPoints));
    };
    tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t k = r.begin(); k < r.end(); ++k) {
            stop.check();
            CornerChunk& chunk = s.cornerChunks[k];
            clearChunk(chunk);
            CornerBuilder builder(in, pointBevel, sliding, s, chunk);
            for (int32_t p = static_cast<int32_t>(k) * kChunkPoints; p < chunkEnd(k); ++p) {
                builder.buildPoint(p);
            }
        }
    });
    // Entry k is the sum of the chunks before k: corner counts of 3, 0 and 5 give bases 0, 3, 3
    // and 8, the last being the total.
    TrackedVector<ChunkBase> bases(chunks + 1);
    for (size_t k = 0; k < chunks; ++k) {
        const CornerChunk& c = s.cornerChunks[k];
        bases[k + 1] = {bases[k].corner + static_cast<int32_t>(c.corners.size()),
                        bases[k].sector + static_cast<int32_t>(c.sectors.size()),
                        bases[k].fan + static_cast<int32_t>(c.fanHalfEdges.size()),
                        bases[k].offsetPoint + static_cast<int32_t>(c.offsetPointCorner.size())};
    }
    stop.check();
    const ChunkBase& total = bases[chunks];
    // All lists get their final size before the join, since its threads write by index into
    // separate ranges and a resize in between would move the storage.
    s.corners.resize(static_cast<size_t>(total.corner));
    s.sectors.resize(static_cast<size_t>(total.sector));
    s.fanHalfEdges.resize(static_cast<size_t>(total.fan));
    s.fanEntryKind.resize(static_cast<size_t>(total.fan));
    const auto offsetPoints = static_cast<size_t>(total.offsetPoint);
    // Positions and output numbers have no counterpart in the chunks, so they are reset here and
    // the join leaves them alone.
    s.offsetPositions.assign(offsetPoints, math::Vec3d{});
    s.offsetPointCorner.resize(offsetPoints);
    s.offsetPointBevelEdge.resize(offsetPoints);
    s.offsetPointSpanEdge.resize(offsetPoints);
    s.offsetPointPinned.resize(offsetPoints);
    s.offsetPointFanEdge.resize(offsetPoints);
    s.offsetPointNextFanEdge.resize(offsetPoints);
    s.offsetPointOutput.assign(offsetPoints, -1);
    stop.check();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t k = r.begin(); k < r.end(); ++k) {
            stop.check();
            joinChunk(s.cornerChunks[k], bases[k], static_cast<int32_t>(k) * kChunkPoints, chunkEnd(k), s);
        }
    });
}

}  // namespace zv::geo::bevel
