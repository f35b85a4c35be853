/*
 * Finds which closed polygons lie inside others and links each hole to its outline. Positions are
 * cached first, then every candidate polygon becomes a record with its box, normal, area and
 * projection axis, and the records are binned into a uniform grid. Each record is tested only
 * against those listed at its box centre and the wide ones, and gathers a count of containers and
 * the smallest of them. linkHoles turns the parity of that count into outline and hole lists once
 * all tests are done. Large polygons get slab tables on first use, kept in the shared scratch.
 */
#include "geo/cleanup/hole_detect.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/index_at.h"

namespace zv::geo::cleanup {

namespace {

// A record that covers more cells than this goes to the wide list, which every polygon is tested
// against, instead of filling many cell lists.
constexpr int32_t kWideCells = 64;
// Per axis, so a grid has at most 256 * 256 * 256 = 16777216 cells and the cell index fits in
// int32_t.
constexpr int32_t kMaxResolution = 256;
// Slab entries per polygon vertex before the direct test answers instead.
constexpr int64_t kSlabBudget = 32;

const double* positionOf(const HoleScratch& s, int64_t point) {
    return &s.positions[3 * at(point)];
}

void readPositions(const Detail& in, HoleScratch& s, const CookStop& stop) {
    const Attribute* P = in.P();
    const int64_t n = in.pointCount();
    s.positions.resize(3 * at(n));
    for (int64_t p = 0; p < n; ++p) {
        checkStretch(stop, p);
        for (int64_t k = 0; k < 3; ++k) {
            // The trip through float brings all input to single precision before any test.
            s.positions[3 * at(p) + at(k)] =
                P ? static_cast<double>(static_cast<float>(P->getAsDouble(p, k))) : 0.0;
        }
    }
}

bool isCandidate(const Detail& in, const ElementGroup* selection, int64_t p) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    return (!selection || selection->contains(p)) && in.primitiveKind(p) == 0 && info.closed &&
           info.vertexCount >= 3;
}

// Sums the edge terms of Newell's method, which also gives a usable normal for polygons that are
// concave or not quite flat. The summed vector is twice the area long: the unit square (0,0),
// (1,0), (1,1), (0,1) in the xy plane gives (0,0,2), hence area 1 and normal +z.
PolygonRecord makeRecord(const Detail& in, const HoleScratch& s, int64_t prim) {
    const PrimitiveInfo info = in.primitiveInfo(prim);
    PolygonRecord r{};
    r.primitive = static_cast<int32_t>(prim);
    double n[3] = {0, 0, 0};
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        r.boxMin[k] = positionOf(s, in.vertexPoint.get(info.start, 0))[k];
        r.boxMax[k] = r.boxMin[k];
    }
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        const double* a = positionOf(s, in.vertexPoint.get(info.start + i, 0));
        const double* b = positionOf(s, in.vertexPoint.get(info.start + (i + 1) % info.vertexCount, 0));
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        for (int k = 0; k < 3; ++k) {
            sum[k] += a[k];
            r.boxMin[k] = std::min(r.boxMin[k], a[k]);
            r.boxMax[k] = std::max(r.boxMax[k], a[k]);
        }
    }
    const double length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const double length = std::sqrt(length2);
    for (int k = 0; k < 3; ++k) {
        r.centroid[k] = sum[k] / info.vertexCount;
        // A polygon without area gets a zero normal instead of a division by zero.
        r.normal[k] = length2 > 0 ? n[k] * (1.0 / length) : 0.0;
    }
    r.area = 0.5 * length;
    const double ax = std::fabs(n[0]);
    const double ay = std::fabs(n[1]);
    const double az = std::fabs(n[2]);
    // Dropping the axis of the largest normal component keeps the projected polygon from
    // collapsing to a line. Ties go to x, then y.
    r.axis = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    r.containers = 0;
    r.best = -1;
    return r;
}

double diagonal(const PolygonRecord& r) {
    const double dx = r.boxMax[0] - r.boxMin[0];
    const double dy = r.boxMax[1] - r.boxMin[1];
    const double dz = r.boxMax[2] - r.boxMin[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct Grid {
    int32_t resolution[3] = {1, 1, 1};
    double min[3] = {0, 0, 0};
    double extent[3] = {1, 1, 1};

    int32_t coordinate(int k, double v) const {
        // Values outside the grid are clamped into its border cells. The negated comparison also
        // sends NaN to 0, and the upper bound is checked before the cast so that a huge value
        // cannot overflow it. The grid's maximum itself computes to the resolution and lands in
        // the last cell.
        const double c = std::floor((v - min[k]) / extent[k] * resolution[k]);
        if (!(c >= 0)) {
            return 0;
        }
        return c > resolution[k] - 1 ? resolution[k] - 1 : static_cast<int32_t>(c);
    }
    int32_t cell(const int32_t* c) const { return (c[2] * resolution[1] + c[1]) * resolution[0] + c[0]; }
    int32_t count() const { return resolution[0] * resolution[1] * resolution[2]; }
};

// Sizes cells by the mean box diagonal, so that a typical polygon touches few of them. An extent
// of 10 with a mean diagonal of 2 gives 10 / 2 + 1 = 6 cells on that axis.
Grid makeGrid(const HoleScratch& s, const CookStop& stop) {
    Grid g;
    if (s.records.empty()) {
        return g;
    }
    double sum = 0;
    double lo[3];
    double hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = s.records[0].boxMin[k];
        hi[k] = s.records[0].boxMax[k];
    }
    for (size_t i = 0; i < s.records.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const PolygonRecord& r = s.records[i];
        sum += diagonal(r);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], r.boxMin[k]);
            hi[k] = std::max(hi[k], r.boxMax[k]);
        }
    }
    const double cell = std::max(1e-9, sum / static_cast<double>(s.records.size()));
    for (int k = 0; k < 3; ++k) {
        const double extent = hi[k] - lo[k];
        const double r = extent / cell + 1;
        // The comparison fails for NaN, which then gets a single cell.
        g.resolution[k] = r >= 1 ? static_cast<int32_t>(std::min<double>(kMaxResolution, r)) : 1;
        g.min[k] = lo[k];
        // A flat axis keeps a tiny extent, so that coordinate never divides by zero.
        g.extent[k] = std::max(extent, 1e-300);
    }
    return g;
}

// The cell range of record r widened by dist; false when it covers too many cells.
bool cellRange(const Grid& g, const PolygonRecord& r, double dist, int32_t* first, int32_t* last) {
    int64_t cells = 1;
    for (int k = 0; k < 3; ++k) {
        first[k] = g.coordinate(k, r.boxMin[k] - dist);
        last[k] = g.coordinate(k, r.boxMax[k] + dist);
        cells *= last[k] - first[k] + 1;
    }
    return cells <= kWideCells;
}

template <class Fn>
void forEachCell(const Grid& g, const int32_t* first, const int32_t* last, Fn&& fn) {
    int32_t c[3];
    for (c[2] = first[2]; c[2] <= last[2]; ++c[2]) {
        for (c[1] = first[1]; c[1] <= last[1]; ++c[1]) {
            for (c[0] = first[0]; c[0] <= last[0]; ++c[0]) {
                fn(g.cell(c));
            }
        }
    }
}

// Builds the cell lists in one flat array by counting, summing and filling. Each record goes
// either into its cells, once per cell, or into the wide list, so a lookup of one cell plus the
// wide list meets it at most once and accept cannot count it twice.
void binRecords(const Grid& g, HoleScratch& s, double dist, const CookStop& stop) {
    s.cellOffsets.assign(at(g.count()) + 1, 0);
    s.wide.clear();
    int32_t first[3];
    int32_t last[3];
    for (size_t i = 0; i < s.records.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (!cellRange(g, s.records[i], dist, first, last)) {
            s.wide.push_back(static_cast<int32_t>(i));
            continue;
        }
        forEachCell(g, first, last, [&](int32_t cell) { ++s.cellOffsets[at(cell) + 1]; });
    }
    // Counts were stored one slot ahead, so the running sum leaves each cell's start at its own
    // index: counts 2, 0, 3 become offsets 0, 2, 2, 5.
    for (size_t c = 0; c + 1 < s.cellOffsets.size(); ++c) {
        s.cellOffsets[c + 1] += s.cellOffsets[c];
    }
    s.cellLists.resize(at(s.cellOffsets.back()));
    s.cellCursor.assign(s.cellOffsets.begin(), s.cellOffsets.end() - 1);
    for (size_t i = 0; i < s.records.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Must use the same grid and dist as the counting pass, or the fill would not match the
        // offsets.
        if (cellRange(g, s.records[i], dist, first, last)) {
            forEachCell(g, first, last, [&](int32_t cell) {
                s.cellLists[at(s.cellCursor[at(cell)]++)] = static_cast<int32_t>(i);
            });
        }
    }
}

// Drops the given axis: 0 keeps y and z, 1 keeps x and z, 2 keeps x and y. The winding may flip,
// which does not matter to the tests here, as they use only distance and crossing parity.
void project(int32_t axis, const double* p, double& u, double& v) {
    u = p[axis == 0 ? 1 : 0];
    v = p[axis == 2 ? 1 : 2];
}

// The edge test of the point in polygon tests: 1 when the point lies within
// eps of the edge (u current, w previous), else whether it flips the inside flag.
int edgeTest(double ps, double pt, double us, double ut, double ws, double wt, double eps2, bool& inside) {
    const double ds = ws - us;
    const double dt = wt - ut;
    const double d2 = ds * ds + dt * dt;
    // Repeated vertices make an edge of length 0, which is then measured as a point.
    double t = d2 == 0 ? 0.0 : ((ps - us) * ds + (pt - ut) * dt) / d2;
    t = std::clamp(t, 0.0, 1.0);
    const double cs = us + t * ds - ps;
    const double ct = ut + t * dt - pt;
    if (cs * cs + ct * ct <= eps2) {
        return 1;
    }
    // The half-open comparison counts a vertex shared by two edges consistently, and it is true
    // only when dt is not 0, so the division is defined. For the point (0,1) and the edge from
    // (2,0) to (4,2), the crossing is at 2 + 1 * 2 / 2 = 3, right of the point, so the flag flips.
    if ((pt < wt) != (pt < ut) && ps < us + (pt - ut) * ds / dt) {
        inside = !inside;
    }
    return 0;
}

// Visits all edges of the polygon. A point within eps of an edge gets onBoundary as its answer at
// once, whatever parity was gathered so far.
bool directTest(const Detail& in, const HoleScratch& s, const PolygonRecord& r, double ps, double pt,
                double eps, bool onBoundary) {
    const PrimitiveInfo info = in.primitiveInfo(r.primitive);
    const double eps2 = eps * eps;
    bool inside = false;
    double ws = 0;
    double wt = 0;
    // Starting with the last vertex as the previous one includes the closing edge.
    project(r.axis, positionOf(s, in.vertexPoint.get(info.start + info.vertexCount - 1, 0)), ws, wt);
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        double us = 0;
        double ut = 0;
        project(r.axis, positionOf(s, in.vertexPoint.get(info.start + i, 0)), us, ut);
        if (edgeTest(ps, pt, us, ut, ws, wt, eps2, inside)) {
            return onBoundary;
        }
        ws = us;
        wt = ut;
    }
    return inside;
}

int32_t slabIndex(const SlabHeader& h, double t) {
    const double x = std::floor((t - h.rangeStart) / h.width);
    if (!(x >= 0)) {
        return 0;
    }
    return x > h.slabCount - 1 ? h.slabCount - 1 : static_cast<int32_t>(x);
}

// Cuts the projected polygon into n slabs along its second coordinate and lists for each slab the
// edges that may matter to a point in it. Returns the index of the new header. A header marked
// direct has no edge lists and sends the caller to the direct test; it is stored as well, so the
// attempt is not repeated.
int32_t buildSlabs(const Detail& in, HoleScratch& s, int32_t record, double eps) {
    const PolygonRecord& r = s.records[at(record)];
    const PrimitiveInfo info = in.primitiveInfo(r.primitive);
    const int32_t n = info.vertexCount;
    SlabHeader h{};
    h.firstPoint = static_cast<int32_t>(s.projected.size() / 2);
    h.vertexCount = n;
    h.firstOffset = static_cast<int32_t>(s.slabOffsets.size());
    bool finite = std::isfinite(eps);
    double lo = 0;
    double hi = 0;
    for (int32_t i = 0; i < n; ++i) {
        double u = 0;
        double v = 0;
        project(r.axis, positionOf(s, in.vertexPoint.get(info.start + i, 0)), u, v);
        s.projected.push_back(u);
        s.projected.push_back(v);
        finite = finite && std::isfinite(u) && std::isfinite(v);
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    const auto index = static_cast<int32_t>(s.slabHeaders.size());
    // Slab indices from infinite or NaN coordinates would be meaningless, so such polygons keep
    // only a direct header.
    if (!finite) {
        h.direct = true;
        s.slabHeaders.push_back(h);
        return index;
    }
    // Edges are widened by this on both sides, so each one within eps of a point is listed in the
    // point's slab even after rounding.
    const double margin = std::max({1.0, std::fabs(lo), std::fabs(hi)}) * 1e-9 + 2 * eps;
    h.slabCount = n;
    h.rangeStart = lo - margin;
    h.rangeEnd = hi + margin;
    h.width = (hi - lo + 2 * margin) / n;
    if (!(h.width > 0)) {
        h.width = 1;
    }
    const double* pts = &s.projected[2 * at(h.firstPoint)];
    // Edge e runs from vertex e - 1 to vertex e, with edge 0 closing the polygon. slabTest reads
    // edges the same way.
    const auto span = [&](int32_t e, int32_t& first, int32_t& last) {
        const double a = pts[2 * at((e + n - 1) % n) + 1];
        const double b = pts[2 * at(e) + 1];
        first = slabIndex(h, std::min(a, b) - margin);
        last = slabIndex(h, std::max(a, b) + margin);
    };
    s.slabOffsets.resize(s.slabOffsets.size() + at(n) + 1, 0);
    int32_t* offsets = &s.slabOffsets[at(h.firstOffset)];
    int64_t entries = 0;
    for (int32_t e = 0; e < n; ++e) {
        int32_t first = 0;
        int32_t last = 0;
        span(e, first, last);
        entries += last - first + 1;
        for (int32_t k = first; k <= last; ++k) {
            ++offsets[k + 1];
        }
    }
    // Many long edges would fill nearly every slab: 100 vertices allow 3200 entries out of a
    // possible 10000. Beyond the budget the offsets are taken back.
    if (entries > kSlabBudget * n) {
        s.slabOffsets.resize(at(h.firstOffset));
        h.direct = true;
        s.slabHeaders.push_back(h);
        return index;
    }
    const auto base = static_cast<int32_t>(s.slabEdges.size());
    // Starting the sum at base turns the counts into absolute positions in slabEdges, which all
    // polygons share: base 10 with counts 2 and 3 gives 10, 12, 15.
    offsets[0] = base;
    for (int32_t k = 0; k < n; ++k) {
        offsets[k + 1] += offsets[k];
    }
    s.slabEdges.resize(s.slabEdges.size() + at(entries));
    // binRecords is finished with cellCursor by the time polygons are tested, so it can serve as
    // the fill cursor here.
    s.cellCursor.assign(offsets, offsets + n);
    for (int32_t e = 0; e < n; ++e) {
        int32_t first = 0;
        int32_t last = 0;
        span(e, first, last);
        for (int32_t k = first; k <= last; ++k) {
            s.slabEdges[at(s.cellCursor[at(k)]++)] = e;
        }
    }
    s.slabHeaders.push_back(h);
    return index;
}

bool slabTest(const HoleScratch& s, const SlabHeader& h, double ps, double pt, double eps, bool onBoundary) {
    // Beyond the widened range no edge is within eps and none crosses the point's line, so the
    // point is outside. NaN ends here too.
    if (!(pt >= h.rangeStart && pt <= h.rangeEnd)) {
        return false;
    }
    const int32_t slab = slabIndex(h, pt);
    const int32_t* offsets = &s.slabOffsets[at(h.firstOffset)];
    const double* pts = &s.projected[2 * at(h.firstPoint)];
    const int32_t n = h.vertexCount;
    const double eps2 = eps * eps;
    bool inside = false;
    // Parity over this one list is enough, since every edge that crosses the line at pt is in the
    // slab.
    for (int32_t i = offsets[slab]; i < offsets[slab + 1]; ++i) {
        const int32_t e = s.slabEdges[at(i)];
        const double* u = &pts[2 * at(e)];
        const double* w = &pts[2 * at((e + n - 1) % n)];
        if (edgeTest(ps, pt, u[0], u[1], w[0], w[1], eps2, inside)) {
            return onBoundary;
        }
    }
    return inside;
}

bool planeDistanceOk(const PolygonRecord& r, const double* p, double dist) {
    const double d = (p[0] - r.centroid[0]) * r.normal[0] + (p[1] - r.centroid[1]) * r.normal[1] +
                     (p[2] - r.centroid[2]) * r.normal[2];
    // The small slack lets a dist of 0 still accept rounding errors.
    return std::fabs(d) <= dist + 1e-12;
}

// Decides whether record ri contains record qi, with cheap rejections ahead of the tests per
// vertex. Negated comparisons make NaN fail.
bool contains(const Detail& in, HoleScratch& s, int32_t ri, int32_t qi, double dist, double cosAngle) {
    const PolygonRecord& r = s.records[at(ri)];
    const PolygonRecord& q = s.records[at(qi)];
    // At equal area only the lower index can be the container, so two coincident polygons never
    // contain each other.
    if (!(r.area > q.area || (r.area == q.area && ri < qi))) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        if (!(r.boxMin[k] - dist <= q.boxMin[k] && q.boxMax[k] <= r.boxMax[k] + dist)) {
            return false;
        }
    }
    const double dot = r.normal[0] * q.normal[0] + r.normal[1] * q.normal[1] + r.normal[2] * q.normal[2];
    // The absolute value lets polygons of opposite winding match.
    if (!(std::fabs(dot) >= cosAngle - 1e-12)) {
        return false;
    }
    // Depends on the container alone, so the slabs cached for ri fit every later query from here.
    // A diagonal of 200 gives 0.0002; diagonals below 1 give 0.000001.
    const double eps = std::max(diagonal(r), 1.0) * 1e-6;
    const PrimitiveInfo info = in.primitiveInfo(q.primitive);
    bool strictlyInside = false;
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        const double* p = positionOf(s, in.vertexPoint.get(info.start + i, 0));
        if (!planeDistanceOk(r, p, dist) || !pointInPolygon(in, s, ri, p, eps, true)) {
            return false;
        }
        strictlyInside = strictlyInside || pointInPolygon(in, s, ri, p, eps, false);
    }
    // With every vertex on the boundary, as in a coincident copy, the edge midpoints would lie on
    // it too and fail the strict test below, so the answer is given here.
    if (!strictlyInside) {
        return true;
    }
    // Vertices alone can all lie inside a concave container while an edge crosses its notch, so
    // each edge's midpoint must be strictly inside as well. The modulo brings in the closing edge.
    for (int32_t k = 1; k <= info.vertexCount; ++k) {
        const double* a = positionOf(s, in.vertexPoint.get(info.start + k - 1, 0));
        const double* b = positionOf(s, in.vertexPoint.get(info.start + k % info.vertexCount, 0));
        const double mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        if (!pointInPolygon(in, s, ri, mid, eps, false)) {
            return false;
        }
    }
    return true;
}

void accept(HoleScratch& s, int32_t ri, int32_t qi) {
    PolygonRecord& q = s.records[at(qi)];
    ++q.containers;
    const int32_t best = q.best;
    const double area = s.records[at(ri)].area;
    // Keeps the smallest container, whatever order they are tested in. With containers of area 100
    // and 40 the count is 2 and best is the one of 40. Equal areas go to the higher index, which
    // is the inner one by the rule in contains.
    if (best < 0 || area < s.records[at(best)].area || (area == s.records[at(best)].area && ri > best)) {
        q.best = ri;
    }
}

// An even count makes a record an outline, an odd one a hole. Of four nested squares from the
// outside in, the counts are 0, 1, 2, 3: the second is a hole of the first, the third starts a new
// outline, and the fourth is its hole.
void linkHoles(HoleScratch& s, const CookStop& stop) {
    const size_t n = s.records.size();
    s.outline.assign(n, -1);
    s.firstHole.assign(n, -1);
    s.nextHole.assign(n, -1);
    s.lastHole.assign(n, -1);
    for (size_t k = 0; k < n; ++k) {
        checkStretch(stop, static_cast<int64_t>(k));
        const PolygonRecord& r = s.records[k];
        const int32_t o = r.best;
        // The container's own parity is checked too, because tests with tolerances need not nest
        // perfectly; a record whose smallest container is not an outline stays unlinked.
        if (r.containers % 2 == 1 && o >= 0 && s.records[at(o)].containers % 2 == 0) {
            const auto hole = static_cast<int32_t>(k);
            s.outline[k] = o;
            if (s.firstHole[at(o)] < 0) {
                s.firstHole[at(o)] = hole;
            } else {
                // Appending through lastHole keeps each outline's holes in ascending record order,
                // with -1 ending the list.
                s.nextHole[at(s.lastHole[at(o)])] = hole;
            }
            s.lastHole[at(o)] = hole;
        }
    }
}

}  // namespace

bool pointInPolygon(const Detail& in, HoleScratch& s, int32_t r, const double* point, double eps,
                    bool onBoundary, bool useSlabs) {
    const PolygonRecord& record = s.records[at(r)];
    double ps = 0;
    double pt = 0;
    project(record.axis, point, ps, pt);
    if (useSlabs && in.primitiveInfo(record.primitive).vertexCount >= kSlabVertices) {
        // Slabs are built once per record with the eps of the first call, so later calls for the
        // same record should not pass a larger one.
        if (s.slabOf[at(r)] < 0) {
            s.slabOf[at(r)] = buildSlabs(in, s, r, eps);
        }
        // Taken only after a possible build, which may move the headers.
        const SlabHeader& h = s.slabHeaders[at(s.slabOf[at(r)])];
        if (!h.direct) {
            return slabTest(s, h, ps, pt, eps, onBoundary);
        }
    }
    return directTest(in, s, record, ps, pt, eps, onBoundary);
}

void detectHoles(const Detail& in, const ElementGroup* selection, double dist, double cosAngle,
                 HoleScratch& s, const CookStop& stop) {
    readPositions(in, s, stop);
    s.records.clear();
    s.recordOf.assign(at(in.primitiveCount()), -1);
    // Record indices first, so that the records are placed without moving
    // the ones already built.
    int32_t count = 0;
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (isCandidate(in, selection, p)) {
            s.recordOf[at(p)] = count++;
        }
    }
    s.records.reserve(at(count));
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (s.recordOf[at(p)] >= 0) {
            s.records.push_back(makeRecord(in, s, p));
        }
    }
    // Slab indices refer to the records of this run, so the tables of an earlier one are dropped
    // together.
    s.slabOf.assign(s.records.size(), -1);
    s.slabHeaders.clear();
    s.projected.clear();
    s.slabOffsets.clear();
    s.slabEdges.clear();

    const Grid g = makeGrid(s, stop);
    binRecords(g, s, dist, stop);
    StopCounter tests(stop, kTestsPerLook);
    for (size_t qi = 0; qi < s.records.size(); ++qi) {
        const PolygonRecord& q = s.records[qi];
        int32_t c[3];
        for (int k = 0; k < 3; ++k) {
            // One cell is enough for the lookup, because containers are listed in each cell their
            // widened box touches.
            c[k] = g.coordinate(k, (q.boxMin[k] + q.boxMax[k]) / 2);
        }
        const int32_t cell = g.cell(c);
        const auto test = [&](int32_t ri) {
            tests.add(1);
            if (ri != static_cast<int32_t>(qi) &&
                contains(in, s, ri, static_cast<int32_t>(qi), dist, cosAngle)) {
                accept(s, ri, static_cast<int32_t>(qi));
            }
        };
        for (int32_t i = s.cellOffsets[at(cell)]; i < s.cellOffsets[at(cell) + 1]; ++i) {
            test(s.cellLists[at(i)]);
        }
        for (size_t i = 0; i < s.wide.size(); ++i) {
            test(s.wide[i]);
        }
    }
    // Runs after the whole loop, since the parity of a record and of its container is final only
    // then.
    linkHoles(s, stop);
}

}  // namespace zv::geo::cleanup
