/*
 * Turns the closed polygons of one boolean operand into an indexed triangle mesh and hands it to
 * the exact stage. buildMesh drives the steps: triangulate fills the corner and primitive arrays,
 * fillPositions rounds the points, and buildSolid or buildShell writes the final triangles with
 * their numbers and tests closure with an EdgeTable. A solid that does not close gets one attempt
 * at welding its open points. Each step reads arrays filled by the one before, so the order is
 * fixed. Failures come back as false with a message in error.
 */
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "geo/meshbool/edge_table.h"
#include "geo/meshbool/exact_mesh.h"
#include "geo/meshbool/operand.h"
#include "geo/polygons/ear_clip.h"
#include "geo/polygons/polygon_plane.h"

namespace zv::geo::meshbool {
namespace {

// Totals must stay below this, so at most 357913940 triangles with 1073741820 corners are made,
// and corner indices fit in an int.
constexpr int64_t kTriangleLimit = 357913941;  // 2^30 / 3
// 2^-23, the relative spacing of single-precision numbers just above 1. It suits positions that
// fillPositions has rounded to float.
constexpr double kWeldScale = 1.1920928955078125e-7;

std::atomic<int> nextMeshId{0};

// Decides which primitives take part. countTriangles and triangulate both go by it, so their
// totals agree. info is filled only once the kind and group tests pass, and callers use it only on
// true.
bool counted(const Input& input, int64_t prim, PrimitiveInfo& info) {
    const Detail& d = *input.geo;
    if (d.hasCurveData() && d.primitiveKind(prim) != 0) {
        return false;
    }
    if (input.group && !input.group->contains(prim)) {
        return false;
    }
    info = d.primitiveInfo(prim);
    return info.closed && info.vertexCount >= 3;
}

int pointOf(const Detail& d, int64_t vertex) {
    return static_cast<int>(d.vertexPoint.get(vertex, 0));
}

// The start point is in the high half and the end point in the low half, so the edge 1 to 2 is
// 0x0000000100000002. Sorted keys are therefore ordered by start point first.
uint64_t edgeKey(int from, int to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

// Swaps the halves, which gives the key of the same edge walked the other way.
uint64_t reverseKey(uint64_t key) {
    return (key << 32) | (key >> 32);
}

// Triangles of one polygon of n > 3 corners from vertex s into out (3 (n - 2) slots).
void triangulatePolygon(const Detail& d, int64_t s, int n, TrackedVector<double>& scratch,
                        TrackedVector<double>& ring, TrackedVector<int>& cut, int* out) {
    const Attribute* p = d.P();
    scratch.resize(3 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int point = pointOf(d, s + k);
        for (int c = 0; c < 3; ++c) {
            scratch[3 * static_cast<size_t>(k) + c] = p->getAsDouble(point, c);
        }
    }
    auto at = [&](int k) {
        return &scratch[3 * static_cast<size_t>(k)];
    };
    // Newell's sum over the edges gives a normal even when the corners are not quite in one plane.
    // Its length is twice the area: a unit square walked counterclockwise in xy gives (0, 0, 2).
    double nx = 0;
    double ny = 0;
    double nz = 0;
    for (int k = 0; k < n; ++k) {
        const double* prev = at((k + n - 1) % n);
        const double* cur = at(k);
        nx += (prev[1] - cur[1]) * (prev[2] + cur[2]);
        ny += (prev[2] - cur[2]) * (prev[0] + cur[0]);
        nz += (prev[0] - cur[0]) * (prev[1] + cur[1]);
    }
    int reflex = 0;
    int lastReflex = 0;
    for (int k = 0; k < n; ++k) {
        const double* prev = at((k + n - 1) % n);
        const double* cur = at(k);
        const double* next = at((k + 1) % n);
        const double e0[3] = {cur[0] - prev[0], cur[1] - prev[1], cur[2] - prev[2]};
        const double e1[3] = {next[0] - cur[0], next[1] - cur[1], next[2] - cur[2]};
        // The cross product of the two edges at the corner, measured along the polygon's normal.
        // Negative means a reflex corner. A straight one gives 0 and is not counted.
        const double turn = (e0[1] * e1[2] - e0[2] * e1[1]) * nx + (e0[2] * e1[0] - e0[0] * e1[2]) * ny +
                            (e0[0] * e1[1] - e0[1] * e1[0]) * nz;
        if (turn < 0) {
            ++reflex;
            lastReflex = k;
        }
    }
    // With n = 5 this writes (s, s+1, s+2), (s, s+2, s+3) and (s, s+3, s+4).
    auto fan = [&] {
        for (int k = 1; k <= n - 2; ++k) {
            int* t = out + 3 * (k - 1);
            t[0] = static_cast<int>(s);
            t[1] = static_cast<int>(s + k);
            t[2] = static_cast<int>(s + k + 1);
        }
    };
    // Without reflex corners, diagonals from the first corner stay inside the polygon, so no ear
    // clipping is needed.
    if (reflex == 0) {
        fan();
        return;
    }
    // A quad with a reflex corner has to be split by the diagonal from that corner, as the other
    // one runs outside. For r = 1 the triangles are corners (1, 2, 3) and (1, 3, 0).
    if (n == 4) {
        const int r = lastReflex;
        const int v[4] = {static_cast<int>(s + r), static_cast<int>(s + (r + 1) % 4),
                          static_cast<int>(s + (r + 2) % 4), static_cast<int>(s + (r + 3) % 4)};
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
        out[3] = v[0];
        out[4] = v[2];
        out[5] = v[3];
        return;
    }
    const polygons::DominantPlane plane = polygons::dominantPlane({nx, ny, nz});
    ring.resize(2 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Negating u mirrors the ring and so reverses its projected winding for planes with a
        // negative side.
        ring[2 * static_cast<size_t>(k)] = plane.side < 0 ? -at(k)[plane.u] : at(k)[plane.u];
        ring[2 * static_cast<size_t>(k) + 1] = at(k)[plane.v];
    }
    cut.clear();
    // The caller has reserved exactly n - 2 triangles. When ear clipping yields another number,
    // the fan still fills every slot.
    if (polygons::earClip(ring, cut) != n - 2) {
        fan();
        return;
    }
    for (size_t i = 0; i < cut.size(); ++i) {
        // earClip numbers corners within the ring, so the start vertex is added to get vertex
        // numbers of the detail.
        out[i] = static_cast<int>(s + cut[i]);
    }
}

// The counting and triangulation passes; false once the limit is reached.
// The ear clipping of a large polygon looks at the stop, current on every
// thread of the pass.
bool triangulate(const Input& input, Mesh& mesh, const CookStop& stop) {
    const Detail& d = *input.geo;
    const int64_t prims = d.primitiveCount();
    // Running totals: a pentagon, a skipped primitive and a triangle give 0, 3, 3, 4. Primitive i
    // owns the triangles from offsets[i] up to offsets[i + 1], so the parallel pass can write
    // without locks.
    TrackedVector<int> offsets(static_cast<size_t>(prims) + 1);
    int64_t total = 0;
    for (int64_t prim = 0; prim < prims; ++prim) {
        checkStretch(stop, prim);
        offsets[static_cast<size_t>(prim)] = static_cast<int>(total);
        PrimitiveInfo info{};
        if (counted(input, prim, info)) {
            total += info.vertexCount - 2;
            // Checked while the total is still 64-bit, before any cast to int could overflow.
            if (total >= kTriangleLimit) {
                return false;
            }
        }
    }
    offsets[static_cast<size_t>(prims)] = static_cast<int>(total);
    mesh.triCorners.assign(3 * static_cast<size_t>(total), 0);
    mesh.triPrims.assign(static_cast<size_t>(total), 0);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, prims, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            // Each range looks first: a thread may take many short ones.
            stop.check();
            const CookStopScope scope(stop);
            TrackedVector<double> scratch;
            TrackedVector<double> ring;
            TrackedVector<int> cut;
            for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
                checkStretch(stop, prim - r.begin());
                const int first = offsets[static_cast<size_t>(prim)];
                const int last = offsets[static_cast<size_t>(prim) + 1];
                // This also guards the address taken below: for skipped primitives at the end,
                // first equals the total and would index past the array.
                if (first == last) {
                    continue;
                }
                // info is read again here, because the counting pass keeps only the offsets.
                const PrimitiveInfo info = d.primitiveInfo(prim);
                const int64_t s = info.start;
                int* out = &mesh.triCorners[3 * static_cast<size_t>(first)];
                if (info.vertexCount == 3) {
                    out[0] = static_cast<int>(s);
                    out[1] = static_cast<int>(s + 1);
                    out[2] = static_cast<int>(s + 2);
                } else {
                    triangulatePolygon(d, s, info.vertexCount, scratch, ring, cut, out);
                }
                std::fill(mesh.triPrims.begin() + first, mesh.triPrims.begin() + last,
                          static_cast<int>(prim));
            }
        },
        tbb::auto_partitioner());
    return true;
}

void fillPositions(const Detail& d, bool surface, TrackedVector<double>& positions) {
    const int64_t n = d.pointCount();
    // A surface gets two copies of its points. Point i is repeated at n + i, the numbering that
    // buildShell uses for the back side.
    positions.assign(static_cast<size_t>(3 * n * (surface ? 2 : 1)), 0.0);
    const Attribute* p = d.P();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            for (int c = 0; c < 3; ++c) {
                // Rounding through float gives coordinates of single precision whatever the
                // storage of P.
                const double v = static_cast<float>(p->getAsDouble(i, c));
                positions[static_cast<size_t>(3 * i + c)] = v;
                if (surface) {
                    positions[static_cast<size_t>(3 * (n + i) + c)] = v;
                }
            }
        }
    });
}

// The solid's triangles (p0, p2, p1) through remap, dropping those with two equal points.
void listSolidTriangles(Mesh& mesh, const TrackedVector<int>* remap, const CookStop& stop) {
    const Detail& d = *mesh.geo;
    const size_t count = mesh.triPrims.size();
    // Both arrays are rebuilt from triCorners on each call, so a second call with a remap starts
    // afresh.
    mesh.triangles.assign(3 * count, 0);
    mesh.triNumbers.assign(count, 0);
    // Only tells whether compaction is needed. Relaxed stores are enough, since the flag is read
    // after the parallel loop has joined.
    std::atomic<bool> degenerate{false};
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
        stop.check();
        for (size_t t = r.begin(); t < r.end(); ++t) {
            checkStretch(stop, static_cast<int64_t>(t - r.begin()));
            int p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = pointOf(d, mesh.triCorners[3 * t + k]);
                if (remap) {
                    p[k] = (*remap)[static_cast<size_t>(p[k])];
                }
            }
            mesh.triangles[3 * t] = p[0];
            mesh.triangles[3 * t + 1] = p[2];
            mesh.triangles[3 * t + 2] = p[1];
            // The number belongs to the triangle's place in triCorners and survives compaction:
            // with offset 10 and triangle 1 dropped, the numbers are 10 and 12.
            mesh.triNumbers[t] = mesh.triOffset + static_cast<int>(t);
            if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
                degenerate.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (!degenerate.load()) {
        return;
    }
    // kept never passes t, so moving triangles forward does not overwrite any that are still to be
    // read.
    size_t kept = 0;
    for (size_t t = 0; t < count; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        const int* p = &mesh.triangles[3 * t];
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
            continue;
        }
        std::copy(p, p + 3, &mesh.triangles[3 * kept]);
        mesh.triNumbers[kept] = mesh.triNumbers[t];
        ++kept;
    }
    mesh.triangles.resize(3 * kept);
    mesh.triNumbers.resize(kept);
}

// Lists the three directed edges of each triangle. The result must stay sorted, because
// hasDuplicate compares neighbours and paired runs a binary search.
TrackedVector<uint64_t> sortedEdges(const TrackedVector<int>& triangles, const CookStop& stop) {
    TrackedVector<uint64_t> keys(triangles.size());
    for (size_t t = 0; t < triangles.size(); t += 3) {
        checkStretch(stop, static_cast<int64_t>(t / 3));
        for (size_t k = 0; k < 3; ++k) {
            keys[t + k] = edgeKey(triangles[t + k], triangles[t + (k + 1) % 3]);
        }
    }
    tbb::parallel_sort(keys.begin(), keys.end());
    stop.check();
    return keys;
}

// A directed edge that occurs twice means that two triangles run along it the same way, so they
// are not consistently oriented or more than two meet there.
bool hasDuplicate(const TrackedVector<uint64_t>& keys) {
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

// True when some triangle walks the edge in the opposite direction.
bool paired(const TrackedVector<uint64_t>& keys, uint64_t key) {
    return std::binary_search(keys.begin(), keys.end(), reverseKey(key));
}

// Each step points the node at its grandparent, which shortens the path for later lookups. The
// loop ends because a root is its own parent.
int findRoot(TrackedVector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

// Welds the points on unpaired edges that lie within m 2^-23 of each other,
// m being the largest absolute coordinate. Empty when nothing merges.
TrackedVector<int> weldOpenPoints(const Mesh& mesh, const TrackedVector<uint64_t>& keys,
                                  const CookStop& stop) {
    const TrackedVector<double>& pos = mesh.positions;
    // The tolerance scales with the largest coordinate: at 1000 it is about 0.00012.
    double m = 0;
    for (double v : pos) {
        m = std::max(m, std::abs(v));
    }
    stop.check();
    const double tolerance = m * kWeldScale;
    TrackedVector<int> open;
    for (size_t i = 0; i < keys.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Equal keys are neighbours after sorting, so looking one place to each side finds
        // repeats. Edges that occur more than once count as open even if they have a reverse.
        const bool repeated =
            (i > 0 && keys[i - 1] == keys[i]) || (i + 1 < keys.size() && keys[i + 1] == keys[i]);
        if (repeated || !paired(keys, keys[i])) {
            open.push_back(static_cast<int>(keys[i] >> 32));
            open.push_back(static_cast<int>(keys[i] & 0xFFFFFFFFu));
        }
    }
    // Counting comparisons lets a long sort look at the stop too.
    StopCounter steps(stop, kStepsPerLook);
    std::sort(open.begin(), open.end(), [&](int a, int b) {
        steps.add(1);
        return a < b;
    });
    // The first sort, by number, only serves to make duplicates adjacent so they can be dropped.
    open.erase(std::unique(open.begin(), open.end()), open.end());
    auto x = [&](int p) {
        return pos[3 * static_cast<size_t>(p)];
    };
    // Ordering by x lets the sweep below leave the inner loop at the first point too far away in
    // x. Ties go by number, which keeps the order fixed.
    std::sort(open.begin(), open.end(), [&](int a, int b) {
        steps.add(1);
        return x(a) < x(b) || (x(a) == x(b) && a < b);
    });
    const size_t n = pos.size() / 3;
    TrackedVector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    bool merged = false;
    for (size_t i = 0; i < open.size(); ++i) {
        for (size_t j = i + 1; j < open.size() && x(open[j]) - x(open[i]) <= tolerance; ++j) {
            steps.add(1);
            const double* a = &pos[3 * static_cast<size_t>(open[i])];
            const double* b = &pos[3 * static_cast<size_t>(open[j])];
            const double dy = a[1] - b[1];
            const double dz = a[2] - b[2];
            const double dx = a[0] - b[0];
            // Closeness in x alone is not enough, so the full distance is tested, with squares to
            // avoid a root.
            if (dx * dx + dy * dy + dz * dz > tolerance * tolerance) {
                continue;
            }
            const int ra = findRoot(parent, open[i]);
            const int rb = findRoot(parent, open[j]);
            if (ra != rb) {
                // The smaller number becomes the root, so a welded set is known by its lowest
                // point. Sets grow by chains: if 3 is near 5 and 5 near 9, all map to 3, even when
                // 3 and 9 are further apart.
                parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
                merged = true;
            }
        }
    }
    // The empty result tells buildSolid that another attempt would see the same mesh.
    if (!merged) {
        return {};
    }
    for (size_t i = 0; i < n; ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Flattened so that one lookup in the remap gives the final point. Points that were not
        // welded map to themselves.
        parent[i] = findRoot(parent, static_cast<int>(i));
    }
    return parent;
}

// Tries the triangles as they are, and welds only if their edges do not close, so a solid that is
// already closed keeps its points unchanged.
bool buildSolid(Mesh& mesh, const CookStop& stop) {
    const size_t points = mesh.positions.size() / 3;
    listSolidTriangles(mesh, nullptr, stop);
    {
        // The inner scope frees this table before the weld builds its own arrays.
        const EdgeTable edges(mesh.triangles, points, stop);
        if (edges.closed()) {
            mesh.pinched = edges.pinched();
            return true;
        }
    }
    const TrackedVector<int> remap = weldOpenPoints(mesh, sortedEdges(mesh.triangles, stop), stop);
    if (remap.empty()) {
        return false;
    }
    // The weld can collapse small triangles, so the list is made again from the corners and the
    // closure test is repeated on it.
    listSolidTriangles(mesh, &remap, stop);
    const EdgeTable edges(mesh.triangles, points, stop);
    if (!edges.closed()) {
        return false;
    }
    mesh.pinched = edges.pinched();
    return true;
}

// The zero-thickness shell of a sheet: front, reversed back copy, boundary strips.
bool buildShell(Mesh& mesh, int operandIndex, const CookStop& stop) {
    const Detail& d = *mesh.geo;
    // Also the distance from a front point to its back copy in positions.
    const int n = static_cast<int>(d.pointCount());
    const int T = static_cast<int>(mesh.triPrims.size());
    TrackedVector<int> front;
    TrackedVector<int> source;
    for (int t = 0; t < T; ++t) {
        checkStretch(stop, t);
        int p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = pointOf(d, mesh.triCorners[3 * static_cast<size_t>(t) + k]);
        }
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
            continue;
        }
        front.insert(front.end(), {p[0], p[2], p[1]});
        // Dropping triangles shifts their places, so the original index is kept for numbering.
        source.push_back(t);
    }
    const TrackedVector<uint64_t> keys = sortedEdges(front, stop);
    // Front triangles that share a directed edge cannot form an oriented sheet, so the surface is
    // refused here.
    if (hasDuplicate(keys)) {
        return false;
    }
    // Tested on the front sheet by itself, before the back and the strips are joined to it.
    mesh.pinched = EdgeTable(front, static_cast<size_t>(n), stop).pinched();
    TrackedVector<uint64_t> boundary;
    for (size_t i = 0; i < keys.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // An edge without its reverse has a triangle on one side only, so it lies on the rim of
        // the sheet.
        if (!paired(keys, keys[i])) {
            boundary.push_back(keys[i]);
        }
    }
    const size_t K = source.size();
    // K front triangles, K back ones and two for each boundary edge. A single triangle has three
    // boundary edges and gives 1 + 1 + 6 = 8.
    mesh.triangles.assign(6 * K + 6 * boundary.size(), 0);
    mesh.triNumbers.assign(2 * K + 2 * boundary.size(), 0);
    for (size_t k = 0; k < K; ++k) {
        checkStretch(stop, static_cast<int64_t>(k));
        const int* f = &front[3 * k];
        int* out = &mesh.triangles[3 * k];
        std::copy(f, f + 3, out);
        int* back = &mesh.triangles[3 * (K + k)];
        // Swapping the last two corners turns the back to face the other way.
        back[0] = f[0] + n;
        back[1] = f[2] + n;
        back[2] = f[1] + n;
        mesh.triNumbers[k] = mesh.triOffset + source[k];
        // Back numbers follow all T front numbers, dropped ones included. With offset 10, T = 4
        // and source 2, the front is 12 and the back 16, so a surface takes up 2T numbers.
        mesh.triNumbers[K + k] = mesh.triOffset + T + source[k];
    }
    for (size_t j = 0; j < boundary.size(); ++j) {
        checkStretch(stop, static_cast<int64_t>(j));
        const int from = static_cast<int>(boundary[j] >> 32);
        const int to = static_cast<int>(boundary[j] & 0xFFFFFFFFu);
        int* strip = &mesh.triangles[6 * K + 6 * j];
        // The first triangle walks the rim edge from to to from, the reverse of the front, and the
        // second walks from + n to to + n, the reverse of the back. Each rim edge is thereby
        // paired on both sides.
        const int quad[6] = {to, from, from + n, to, from + n, to + n};
        std::copy(quad, quad + 6, strip);
        // Strips come from no polygon. The complement is negative for an operand index of 0 or
        // more, 0 giving -1 and 1 giving -2, which keeps them apart from triangle numbers.
        mesh.triNumbers[2 * K + 2 * j] = ~operandIndex;
        mesh.triNumbers[2 * K + 2 * j + 1] = ~operandIndex;
    }
    stop.check();
    // The test covers both copies of the points, so it spans front, back and strips together.
    return EdgeTable(mesh.triangles, 2 * static_cast<size_t>(n), stop).closed();
}

// Only points used by a triangle are tested, so a stray unused point with a non-finite position
// does no harm.
bool finitePositions(const Mesh& mesh) {
    for (int v : mesh.triangles) {
        const double* p = &mesh.positions[3 * static_cast<size_t>(v)];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            return false;
        }
    }
    return true;
}

void fail(TrackedString& error, const char* name, const char* message) {
    error = name;
    error += message;
}

}  // namespace

// Counts without building anything. The result is the length triPrims gets for the same input, and
// -1 stands for reaching the limit.
int64_t countTriangles(const Input& input, const CookStop& stop) {
    int64_t total = 0;
    for (int64_t prim = 0; prim < input.geo->primitiveCount(); ++prim) {
        checkStretch(stop, prim);
        PrimitiveInfo info{};
        if (counted(input, prim, info)) {
            total += info.vertexCount - 2;
            if (total >= kTriangleLimit) {
                return -1;
            }
        }
    }
    return total;
}

bool buildMesh(const Input& input, const char* name, double tolerance, int operandIndex, int triOffset,
               Mesh& mesh, TrackedString& error, const CookStop& stop) {
    // The page loops look at it too, on whichever thread builds the operand.
    const CookStopScope scope(stop);
    mesh.geo = input.geo;
    mesh.surface = input.surface;
    mesh.triOffset = triOffset;
    mesh.tolerance = tolerance;
    if (!triangulate(input, mesh, stop)) {
        error = "Too many polygons for a boolean operation.";
        return false;
    }
    // An operand without usable polygons is a success with no triangles, and it takes no mesh id.
    if (mesh.triPrims.empty()) {
        return true;
    }
    stop.check();
    fillPositions(*input.geo, input.surface, mesh.positions);
    // Operands may be built on different threads. The atomic increment gives each its own id, and
    // no other data depends on its order.
    mesh.meshId = nextMeshId.fetch_add(1, std::memory_order_relaxed);
    if (input.surface) {
        if (!buildShell(mesh, operandIndex, stop)) {
            fail(error, name, " is not a manifold oriented surface.");
            return false;
        }
    } else if (!buildSolid(mesh, stop)) {
        fail(error, name, " is not a closed manifold surface. Only closed solids are supported.");
        return false;
    }
    // Runs after the triangles are final, since it goes by their points, and before the exact
    // stage uses the coordinates.
    if (!finitePositions(mesh)) {
        fail(error, name, " has non-finite positions.");
        return false;
    }
    stop.check();
    if (input.surface) {
        makeExactSurface(mesh, stop);
    } else if (!makeExactSolid(mesh, stop)) {
        fail(error, name, " is not a closed manifold surface. Only closed solids are supported.");
        return false;
    }
    return true;
}

}  // namespace zv::geo::meshbool
