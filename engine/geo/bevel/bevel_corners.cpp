#include "geo/bevel/bevel_corners.h"

#include <algorithm>

namespace zv::geo::bevel {

namespace {

class CornerBuilder {
public:
    CornerBuilder(const Detail& in, bool pointBevel, Sliding sliding, BevelScratch& s)
        : in_(in), pointBevel_(pointBevel), sliding_(sliding), s_(s) {}

    void reset();
    void buildPoint(int32_t p);

private:
    int64_t pointOf(int32_t h) const { return in_.vertexPoint.get(h, 0); }
    int32_t entry(const BevelCorner& c, int32_t i) const {
        return s_.fanHalfEdges[static_cast<size_t>(c.fanStart + i)];
    }
    uint8_t entryKind(const BevelCorner& c, int32_t i) const {
        return s_.fanEntryKind[static_cast<size_t>(c.fanStart + i)];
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
};

void CornerBuilder::reset() {
    const auto nH = static_cast<size_t>(in_.vertexCount());
    s_.halfEdgeOffsetScale.assign(nH, 1.0f);
    s_.halfEdgeScaleSum.assign(nH, 0.0f);
    s_.halfEdgeScaleCount.assign(nH, 0);
    s_.corners.clear();
    s_.fanHalfEdges.clear();
    s_.fanEntryKind.clear();
    s_.sectors.clear();
    s_.offsetPositions.clear();
    s_.offsetPointCorner.clear();
    s_.offsetPointBevelEdge.clear();
    s_.offsetPointSpanEdge.clear();
    s_.offsetPointPinned.clear();
    s_.offsetPointFanEdge.clear();
    s_.offsetPointNextFanEdge.clear();
    s_.offsetPointOutput.clear();
    s_.pointFirstCorner.assign(static_cast<size_t>(in_.pointCount()), -1);
    s_.halfEdgeSector.assign(nH, -1);
    s_.halfEdgeInOffsetPoint.assign(nH, -1);
    s_.halfEdgeOutOffsetPoint.assign(nH, -1);
    s_.halfEdgeVisited.assign(nH, 0);
}

void CornerBuilder::buildPoint(int32_t p) {
    const int32_t begin = s_.pointHalfEdgeStart[static_cast<size_t>(p)];
    const int32_t end = s_.pointHalfEdgeStart[static_cast<size_t>(p) + 1];
    const int32_t n = end - begin;
    if (n == 0) {
        return;
    }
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
        if (s_.halfEdgeVisited[static_cast<size_t>(h0)]) {
            continue;
        }
        BevelCorner c{p, static_cast<int32_t>(s_.fanHalfEdges.size()), 0, 0, 0, 0, 0, -1, 0, 0};
        if (!gatherFan(p, h0, n, c)) {
            continue;
        }
        const auto index = static_cast<int32_t>(s_.corners.size());
        if (s_.pointFirstCorner[static_cast<size_t>(p)] < 0) {
            s_.pointFirstCorner[static_cast<size_t>(p)] = index;
        }
        c.firstSector = static_cast<int32_t>(s_.sectors.size());
        c.firstOffsetPoint = static_cast<int32_t>(s_.offsetPointCorner.size());
        if (pointBevel_) {
            buildSector(c, 0);
        } else {
            for (int32_t a = 0; a < c.fanCount;) {
                buildSector(c, a);
                a = s_.sectors.back().end - c.fanStart + 1;
            }
        }
        c.sectorCount = static_cast<int32_t>(s_.sectors.size()) - c.firstSector;
        c.offsetPointCount = static_cast<int32_t>(s_.offsetPointCorner.size()) - c.firstOffsetPoint;
        s_.corners.push_back(c);
    }
}

bool CornerBuilder::gatherFan(int32_t p, int32_t h0, int32_t n, BevelCorner& c) {
    bool openBack = false;
    int32_t f = h0;
    for (int32_t k = 0; k <= n; ++k) {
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
        s_.fanHalfEdges.push_back(h);
        s_.halfEdgeVisited[static_cast<size_t>(h)] = 1;
        const int32_t t = s_.twinHalfEdge[static_cast<size_t>(h)];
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
        open = openBack || !(atPoint && g == f);
        break;
    }
    c.fanCount = static_cast<int32_t>(s_.fanHalfEdges.size()) - c.fanStart;
    int32_t firstSelected = -1;
    int32_t lastSelected = -1;
    for (int32_t i = 0; i < c.fanCount; ++i) {
        const int32_t h = entry(c, i);
        uint8_t kind = kEntryUnselected;
        if (open && i == c.fanCount - 1) {
            kind = kEntryBoundary;
        } else if (!pointBevel_ && s_.edgeSelected[static_cast<size_t>(h)]) {
            kind = kEntrySelected;
            lastSelected = i;
            firstSelected = firstSelected < 0 ? i : firstSelected;
        }
        s_.fanEntryKind.push_back(kind);
    }
    if (pointBevel_) {
        return true;
    }
    if (firstSelected < 0) {
        s_.fanHalfEdges.resize(static_cast<size_t>(c.fanStart));
        s_.fanEntryKind.resize(static_cast<size_t>(c.fanStart));
        return false;
    }
    const int32_t r = ((open ? lastSelected : firstSelected) + 1) % c.fanCount;
    std::rotate(s_.fanHalfEdges.begin() + c.fanStart, s_.fanHalfEdges.begin() + c.fanStart + r,
                s_.fanHalfEdges.end());
    std::rotate(s_.fanEntryKind.begin() + c.fanStart, s_.fanEntryKind.begin() + c.fanStart + r,
                s_.fanEntryKind.end());
    return true;
}

void CornerBuilder::buildSector(BevelCorner& c, int32_t a) {
    const auto index = static_cast<int32_t>(s_.corners.size());
    CornerSector sector{
        index, c.fanStart + a,    0,   static_cast<int32_t>(s_.offsetPointCorner.size()), 0, -1, -1,
        0,     kSectorPointBevel, true};
    int32_t e = c.fanCount - 1;
    if (!pointBevel_) {
        e = a;
        while (e < c.fanCount - 1 && entryKind(c, e) != kEntrySelected) {
            ++e;
        }
    }
    int32_t boundaries = 0;
    for (int32_t i = a; i < (pointBevel_ ? c.fanCount : e); ++i) {
        boundaries += entryKind(c, i) == kEntryBoundary ? 1 : 0;
    }
    sector.end = c.fanStart + e;
    if (pointBevel_) {
        sector.edgeCount = c.fanCount + boundaries;
    } else {
        sector.edgeCount = e - a + boundaries;
        sector.inHalfEdge = s_.prevHalfEdge[static_cast<size_t>(entry(c, a))];
        sector.outHalfEdge = entry(c, e);
        const bool wraps = s_.twinHalfEdge[static_cast<size_t>(sector.outHalfEdge)] == sector.inHalfEdge;
        if (wraps || boundaries > 0) {
            sector.kind = kSectorWrap;
        } else {
            sector.kind = static_cast<uint8_t>(std::min(sector.edgeCount, 2));
        }
        sector.sliding = sector.kind == kSectorWrap && sliding_ != Sliding::Never;
    }
    const auto sectorIndex = static_cast<int32_t>(s_.sectors.size());
    for (int32_t i = a; i <= e; ++i) {
        s_.halfEdgeSector[static_cast<size_t>(entry(c, i))] = sectorIndex;
    }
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
        s_.offsetPointPinned[static_cast<size_t>(q)] = 1;
    } else {
        mapSlidingSector(c, sector, a, pointBevel_ ? c.fanCount : e);
    }
    sector.offsetPointCount = static_cast<int32_t>(s_.offsetPointCorner.size()) - sector.firstOffsetPoint;
    if (!pointBevel_) {
        const int32_t last = sector.firstOffsetPoint + sector.offsetPointCount - 1;
        s_.halfEdgeInOffsetPoint[static_cast<size_t>(entry(c, a))] = sector.firstOffsetPoint;
        s_.halfEdgeOutOffsetPoint[static_cast<size_t>(sector.outHalfEdge)] = last;
        s_.offsetPointBevelEdge[static_cast<size_t>(last)] = sector.outHalfEdge;
    }
    s_.sectors.push_back(sector);
}

void CornerBuilder::mapSlidingSector(const BevelCorner& c, CornerSector& sector, int32_t a, int32_t stop) {
    const int32_t corner = static_cast<int32_t>(s_.corners.size());
    for (int32_t i = a; i < stop; ++i) {
        const int32_t h = entry(c, i);
        const int32_t g = entry(c, (i + 1) % c.fanCount);
        const bool boundary = entryKind(c, i) == kEntryBoundary;
        const bool spans = pointBevel_ || i + 1 < stop;
        int32_t q = addOffsetPoint(corner, sector);
        s_.halfEdgeOutOffsetPoint[static_cast<size_t>(h)] = q;
        s_.offsetPointFanEdge[static_cast<size_t>(q)] = h;
        if (boundary) {
            q = addOffsetPoint(corner, sector);
            s_.offsetPointFanEdge[static_cast<size_t>(q)] = g;
        } else {
            s_.offsetPointNextFanEdge[static_cast<size_t>(q)] = g;
        }
        s_.halfEdgeInOffsetPoint[static_cast<size_t>(g)] = q;
        s_.offsetPointSpanEdge[static_cast<size_t>(q)] = spans ? g : -1;
        if (spans && !boundary && reflexCorner(g, c.point)) {
            q = addOffsetPoint(corner, sector);
            s_.offsetPointSpanEdge[static_cast<size_t>(q)] = g;
            s_.offsetPointPinned[static_cast<size_t>(q)] = 1;
            s_.offsetPointFanEdge[static_cast<size_t>(q)] = g;
        }
    }
}

int32_t CornerBuilder::addOffsetPoint(int32_t corner, const CornerSector& sector) {
    const auto q = static_cast<int32_t>(s_.offsetPointCorner.size());
    s_.offsetPositions.push_back({});
    s_.offsetPointCorner.push_back(corner);
    s_.offsetPointBevelEdge.push_back(-1);
    s_.offsetPointSpanEdge.push_back(-1);
    s_.offsetPointPinned.push_back(0);
    s_.offsetPointFanEdge.push_back(s_.fanHalfEdges[static_cast<size_t>(sector.start)]);
    s_.offsetPointNextFanEdge.push_back(sector.kind == kSectorRingEdge ? sector.outHalfEdge : -1);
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
    return math::dot(n, math::cross(u, w)) > 1e-9;
}

}  // namespace

void buildBevelCorners(const Detail& in, bool pointBevel, Sliding sliding, BevelScratch& s) {
    CornerBuilder builder(in, pointBevel, sliding, s);
    builder.reset();
    const auto points = static_cast<int32_t>(in.pointCount());
    for (int32_t p = 0; p < points; ++p) {
        builder.buildPoint(p);
    }
    s.offsetPointOutput.assign(s.offsetPointCorner.size(), -1);
}

}  // namespace zv::geo::bevel
