/*
 * Turns the triangles of a Boolean's result back into polygons of the operands' primitives.
 * recoverPolygons() runs passes that build on each other through the shared PartContext: triangles
 * are traced to a side, source triangle and key, corners get barycentric weights, triangles are
 * bucketed by key, and mode 2 also classifies seam points. Keys are then handled in parallel
 * chunks: processKey() has a Region trace the boundary loops of one key's triangles, and emit()
 * writes one polygon, outer loops with bridged holes, or plain triangles. Parallel keys share the
 * visited and component arrays but touch just their own triangles' entries.
 */
#include "geo/meshbool/recovery.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "geo/meshbool/barycentric.h"

namespace zv::geo::meshbool {
namespace {

constexpr int kKeysPerChunk = 512;

int nextRecoveryHalfedge(int h) {
    return h % 3 == 2 ? h - 2 : h + 1;
}

const double* vertexPosition(const ResultMesh& r, int v) {
    return &r.positions[3 * static_cast<size_t>(v)];
}

// Undoes the operand triangle numbering. A surface's boundary strip carries negative numbers; its
// triangles keep -1 in all three tables, which the later passes take as the sign to skip them. The
// side is chosen by comparing with b's triOffset alone, so A's numbers must all lie below it.
void decodeTriangles(PartContext& c) {
    const ResultMesh& r = *c.result;
    const int n = r.triangleCount();
    c.triSide.assign(static_cast<size_t>(n), -1);
    c.triSource.assign(static_cast<size_t>(n), -1);
    c.triKey.assign(static_cast<size_t>(n), -1);
    for (int t = 0; t < n; ++t) {
        checkStretch(c.stop, t);
        const int number = r.triNumbers[static_cast<size_t>(t)];
        if (number < 0) {
            continue;
        }
        const int side = number >= c.b->triOffset ? 1 : 0;
        const Mesh& m = c.mesh(side);
        const int local = number - m.triOffset;
        const int front = static_cast<int>(m.triPrims.size());
        const bool back = local >= front;
        const int source = back ? local - front : local;
        const int prims = side == 0 ? c.nA : c.nB;
        c.triSide[static_cast<size_t>(t)] = static_cast<int8_t>(side);
        c.triSource[static_cast<size_t>(t)] = source;
        // Keys form four runs: A front, A back, B front, B back. With nA = 10 and nB = 4,
        // primitive 3 on B's back copy gets 20 + 4 + 3 = 27, the last of the 28 keys.
        c.triKey[static_cast<size_t>(t)] =
            (side == 1 ? 2 * c.nA : 0) + (back ? prims : 0) + m.triPrims[static_cast<size_t>(source)];
    }
}

// Stores three weights per halfedge, those of its start vertex within the source triangle that its
// result triangle came from. A vertex shared by several result triangles therefore has weights of
// its own in each. Needs triSide and triSource from decodeTriangles(); strip triangles keep zeros.
// An iteration writes the nine floats of its own triangle, so the ranges do not overlap.
void barycentricTable(PartContext& c) {
    const ResultMesh& r = *c.result;
    c.barycentric.assign(3 * r.startVertex.size(), 0.0f);
    tbb::parallel_for(
        tbb::blocked_range<int>(0, r.triangleCount(), 1),
        [&](const tbb::blocked_range<int>& range) {
            // Each range looks first: a thread may take many short ones.
            c.stop.check();
            for (int t = range.begin(); t < range.end(); ++t) {
                checkStretch(c.stop, t - range.begin());
                const int side = c.triSide[static_cast<size_t>(t)];
                if (side < 0) {
                    continue;
                }
                const Mesh& m = c.mesh(side);
                const Detail& d = *m.geo;
                const int s = c.triSource[static_cast<size_t>(t)];
                double corner[3][3];
                const double* corners[3];
                for (int k = 0; k < 3; ++k) {
                    const int64_t point = d.vertexPoint.get(m.triCorners[3 * static_cast<size_t>(s) + k], 0);
                    for (int x = 0; x < 3; ++x) {
                        corner[k][x] = static_cast<float>(d.P()->getAsDouble(point, x));
                    }
                    corners[k] = corner[k];
                }
                for (int k = 0; k < 3; ++k) {
                    const int h = 3 * t + k;
                    double w[3];
                    barycentric(vertexPosition(r, r.startVertex[static_cast<size_t>(h)]), corners, r.epsilon,
                                w);
                    for (int x = 0; x < 3; ++x) {
                        c.barycentric[3 * static_cast<size_t>(h) + x] = static_cast<float>(w[x]);
                    }
                }
            }
        },
        tbb::auto_partitioner());
}

// Counting sort of the result triangles by key: key k owns bucketed[keyOffsets[k]] up to
// keyOffsets[k + 1], in rising triangle order. usedKeys lists the keys that have triangles, also
// rising. Triangles without a key are left out, so bucketed can be shorter than the triangle list.
void buckets(PartContext& c) {
    const int keys = 2 * (c.nA + c.nB);
    const int n = c.result->triangleCount();
    c.keyOffsets.assign(static_cast<size_t>(keys) + 1, 0);
    for (int t = 0; t < n; ++t) {
        checkStretch(c.stop, t);
        const int key = c.triKey[static_cast<size_t>(t)];
        if (key >= 0) {
            ++c.keyOffsets[static_cast<size_t>(key) + 1];
        }
    }
    c.usedKeys.clear();
    for (int key = 0; key < keys; ++key) {
        checkStretch(c.stop, key);
        // This entry still holds the key's own count here. The test has to come before the running
        // sum is added below, or every key after the first used one would look used.
        if (c.keyOffsets[static_cast<size_t>(key) + 1] > 0) {
            c.usedKeys.push_back(key);
        }
        c.keyOffsets[static_cast<size_t>(key) + 1] += c.keyOffsets[static_cast<size_t>(key)];
    }
    c.bucketed.assign(static_cast<size_t>(c.keyOffsets.back()), 0);
    TrackedVector<int> next(c.keyOffsets.begin(), c.keyOffsets.end() - 1);
    for (int t = 0; t < n; ++t) {
        checkStretch(c.stop, t);
        const int key = c.triKey[static_cast<size_t>(t)];
        if (key >= 0) {
            c.bucketed[static_cast<size_t>(next[static_cast<size_t>(key)]++)] = t;
        }
    }
}

// Fills touch, the number of different keys per operand that meet at a vertex, capped at 2, and
// removable, which marks vertices that no polygon needs as a corner. Reads the buckets and the
// barycentric weights, so both must be ready.
void seamPoints(PartContext& c) {
    const ResultMesh& r = *c.result;
    const size_t vertices = static_cast<size_t>(r.vertexCount());
    c.touch.assign(2 * vertices, 0);
    c.removable.assign(vertices, 1);
    TrackedVector<int> lastKey(2 * vertices, -1);
    for (int key : c.usedKeys) {
        const int side = key >= 2 * c.nA ? 1 : 0;
        for (int i = c.keyOffsets[static_cast<size_t>(key)]; i < c.keyOffsets[static_cast<size_t>(key) + 1];
             ++i) {
            checkStretch(c.stop, i);
            const int t = c.bucketed[static_cast<size_t>(i)];
            for (int k = 0; k < 3; ++k) {
                const int h = 3 * t + k;
                const size_t v = static_cast<size_t>(r.startVertex[static_cast<size_t>(h)]);
                const size_t slot = 2 * v + static_cast<size_t>(side);
                // The triangles of one key come in one run, so remembering the last key per vertex
                // and side is enough to count each key once, however many of its triangles meet
                // there.
                if (lastKey[slot] != key) {
                    lastKey[slot] = key;
                    c.touch[slot] = static_cast<uint8_t>(std::min(2, c.touch[slot] + 1));
                }
                // A single source means that the vertex sits on a corner of its source triangle;
                // such points are kept.
                if (c.cornerSources(h).count == 1) {
                    c.removable[v] = 0;
                }
            }
        }
    }
    for (size_t v = 0; v < vertices; ++v) {
        checkStretch(c.stop, static_cast<int64_t>(v));
        // What stays removable has exactly one key of each operand, as on a seam that crosses the
        // inside of a polygon of both. A count of 2 means that two primitives, or a front and a
        // back copy, meet there; 0 means that the other operand does not reach the point.
        if (c.touch[2 * v] != 1 || c.touch[2 * v + 1] != 1) {
            c.removable[v] = 0;
        }
    }
    // A surface's boundary points stay, where its two walls meet.
    for (size_t v = 0; v < r.fixed.size(); ++v) {
        if (r.fixed[v]) {
            c.removable[v] = 0;
        }
    }
    // An empty table stands for nothing being removable; emitLoops() tests for that before it
    // indexes.
    if (!c.removeInline) {
        c.removable.clear();
    }
}

// Boundary loops of a region: the triangles of one key, or of one source
// triangle when restricted.
class Region {
public:
    Region(PartContext& c, const int* triangles, size_t count, int key, int source)
        : c_(c), r_(*c.result), triangles_(triangles), count_(count), key_(key), source_(source) {}

    // A halfedge bounds the region when it has no pair or when the triangle across has another
    // key. With a source_ of 0 or more, a change of source triangle inside the same key counts
    // too, so the diagonals of the operand's triangulation become borders.
    bool boundary(int h) const {
        const int paired = r_.pairedHalfedge[static_cast<size_t>(h)];
        if (paired < 0) {
            return true;
        }
        const int across = paired / 3;
        if (c_.triKey[static_cast<size_t>(across)] != key_) {
            return true;
        }
        return source_ >= 0 && c_.triSource[static_cast<size_t>(across)] != source_;
    }

    // Collects closed loops of boundary halfedges; loop l is corners[offsets[l]] up to offsets[l +
    // 1], and offsets always starts with 0. Entries are halfedge numbers, each standing for the
    // corner at its start. Halfedges already marked in visited are skipped, so a second trace over
    // the same triangles needs those marks cleared first.
    void loops(TrackedVector<int>& corners, TrackedVector<int>& offsets) {
        corners.clear();
        offsets.assign(1, 0);
        for (size_t i = 0; i < count_; ++i) {
            checkStretch(c_.stop, static_cast<int64_t>(i));
            const int t = triangles_[i];
            for (int k = 0; k < 3; ++k) {
                const int h = 3 * t + k;
                if (c_.visited[static_cast<size_t>(h)] || !boundary(h)) {
                    continue;
                }
                int e = h;
                do {
                    c_.visited[static_cast<size_t>(e)] = 1;
                    corners.push_back(e);
                    int f = nextRecoveryHalfedge(e);
                    // Turns about the end point of e through the region's own triangles until the
                    // next border leaves it. With triangles 0 and 1 joined along halfedges 2 and
                    // 3, the walk from 0 goes to 1, turns past 2 and 3 to 4, then 5, and past 3
                    // and 2 back to 0, which gives the loop 0 1 4 5.
                    while (!boundary(f)) {
                        f = nextRecoveryHalfedge(r_.pairedHalfedge[static_cast<size_t>(f)]);
                    }
                    e = f;
                } while (e != h);
                offsets.push_back(static_cast<int>(corners.size()));
            }
        }
    }

    void emitTriangles(PieceChunk& chunk) const {
        for (size_t i = 0; i < count_; ++i) {
            const int t = triangles_[i];
            const int first = static_cast<int>(chunk.corners.size());
            // Corners go out backwards because operand triangles are held wound (p0, p2, p1); the
            // loops are reversed for output in the same way.
            chunk.corners.insert(chunk.corners.end(), {3 * t + 2, 3 * t + 1, 3 * t});
            chunk.polygons.push_back({first, 3, key_, 0});
        }
    }

    // Outer loops with their holes bridged in; false when a hole has no outer loop.
    bool emitLoops(const TrackedVector<int>& corners, const TrackedVector<int>& offsets, PieceChunk& chunk);

private:
    void numberComponents();

    PartContext& c_;
    const ResultMesh& r_;
    const int* triangles_;
    size_t count_;
    int key_;
    int source_;
};

// Flood fill across the halfedges inside the region, giving each connected piece a number from 0.
// Just this region's entries are reset, as other keys may be using the array at the same time. A
// triangle is numbered when it is pushed, so it enters the stack once.
void Region::numberComponents() {
    for (size_t i = 0; i < count_; ++i) {
        c_.component[static_cast<size_t>(triangles_[i])] = -1;
    }
    TrackedVector<int> stack;
    int next = 0;
    for (size_t i = 0; i < count_; ++i) {
        checkStretch(c_.stop, static_cast<int64_t>(i));
        const int seed = triangles_[i];
        if (c_.component[static_cast<size_t>(seed)] >= 0) {
            continue;
        }
        c_.component[static_cast<size_t>(seed)] = next;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            for (int k = 0; k < 3; ++k) {
                const int h = 3 * t + k;
                if (boundary(h)) {
                    continue;
                }
                const int u = r_.pairedHalfedge[static_cast<size_t>(h)] / 3;
                if (c_.component[static_cast<size_t>(u)] < 0) {
                    c_.component[static_cast<size_t>(u)] = next;
                    stack.push_back(u);
                }
            }
        }
        ++next;
    }
}

// Separates outer loops from holes by their signed area in a projection, then splices each hole
// into the largest outer loop of its connected piece. The chunk is written after all the holes
// have found a host, so a false return leaves it as it was.
bool Region::emitLoops(const TrackedVector<int>& corners, const TrackedVector<int>& offsets,
                       PieceChunk& chunk) {
    const size_t loops = offsets.size() - 1;
    double normal[3] = {0, 0, 0};
    for (size_t i = 0; i < count_; ++i) {
        checkStretch(c_.stop, static_cast<int64_t>(i));
        const int t = triangles_[i];
        const double* p0 = vertexPosition(r_, r_.startVertex[3 * static_cast<size_t>(t)]);
        const double* p1 = vertexPosition(r_, r_.startVertex[3 * static_cast<size_t>(t) + 1]);
        const double* p2 = vertexPosition(r_, r_.startVertex[3 * static_cast<size_t>(t) + 2]);
        const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        normal[0] += e1[1] * e2[2] - e1[2] * e2[1];
        normal[1] += e1[2] * e2[0] - e1[0] * e2[2];
        normal[2] += e1[0] * e2[1] - e1[1] * e2[0];
    }
    // A frame (u, w) that turns counter-clockwise about the normal.
    int axis = 0;
    // Drops the coordinate in which the summed normal is largest, which keeps the projection from
    // collapsing the region to a line. For a normal of (0, 0, -5) the axis is 2, and the swap
    // below turns the frame (0, 1) into (1, 0), so outer loops still come out positive.
    if (std::abs(normal[2]) > std::abs(normal[0]) && std::abs(normal[2]) > std::abs(normal[1])) {
        axis = 2;
    } else if (std::abs(normal[1]) > std::abs(normal[0])) {
        axis = 1;
    }
    int u = (axis + 1) % 3;
    int w = (axis + 2) % 3;
    if (normal[axis] < 0) {
        std::swap(u, w);
    }
    auto point = [&](int h) {
        return vertexPosition(r_, r_.startVertex[static_cast<size_t>(h)]);
    };
    TrackedVector<double> area(loops, 0.0);
    for (size_t l = 0; l < loops; ++l) {
        const int first = offsets[l];
        const int last = offsets[l + 1];
        for (int i = first; i < last; ++i) {
            checkStretch(c_.stop, i);
            const double* a = point(corners[static_cast<size_t>(i)]);
            const double* b = point(corners[static_cast<size_t>(i + 1 < last ? i + 1 : first)]);
            // Adds up to twice the projected area; a unit square running counter-clockwise gives
            // 2. Just the sign and the relative size are used.
            area[l] += a[u] * b[w] - b[u] * a[w];
        }
    }
    numberComponents();
    auto componentOf = [&](size_t l) {
        return c_.component[static_cast<size_t>(corners[static_cast<size_t>(offsets[l])] / 3)];
    };
    struct Outer {
        TrackedVector<int> corners;
        double area;
        int component;
    };
    TrackedVector<Outer> outers;
    for (size_t l = 0; l < loops; ++l) {
        if (area[l] > 0) {
            outers.push_back(
                {TrackedVector<int>(corners.begin() + offsets[l], corners.begin() + offsets[l + 1]), area[l],
                 componentOf(l)});
        }
    }
    auto removable = [&](int h) {
        return !c_.removable.empty() &&
               c_.removable[static_cast<size_t>(r_.startVertex[static_cast<size_t>(h)])];
    };
    // The nearest pair of corners is sought among all pairs.
    StopCounter pairs(c_.stop, kStepsPerLook);
    for (size_t l = 0; l < loops; ++l) {
        // A loop of zero area is treated as a hole as well, and needs a host like the others.
        if (area[l] > 0) {
            continue;
        }
        Outer* host = nullptr;
        for (Outer& o : outers) {
            // The pointer into outers stays valid because nothing is added to outers in this loop.
            if (o.component == componentOf(l) && (!host || o.area > host->area)) {
                host = &o;
            }
        }
        if (!host) {
            return false;
        }
        const int* hole = &corners[static_cast<size_t>(offsets[l])];
        const int holeCount = offsets[l + 1] - offsets[l];
        double best = INFINITY;
        int bk = -1;
        int bl = -1;
        for (int k = 0; k < static_cast<int>(host->corners.size()); ++k) {
            // A bridge repeats both of its end corners in the polygon, so it is not tied to points
            // marked removable. If either loop has no other corners, no pair is found and the call
            // returns false.
            if (removable(host->corners[static_cast<size_t>(k)])) {
                continue;
            }
            pairs.add(holeCount);
            const double* a = point(host->corners[static_cast<size_t>(k)]);
            for (int j = 0; j < holeCount; ++j) {
                if (removable(hole[j])) {
                    continue;
                }
                const double* b = point(hole[j]);
                const double d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                 (a[2] - b[2]) * (a[2] - b[2]);
                if (d < best) {
                    best = d;
                    bk = k;
                    bl = j;
                }
            }
        }
        if (bk < 0) {
            return false;
        }
        // Walks the host up to bk, goes round the hole from bl back to bl, then repeats bk and
        // goes on. Host h0 h1 h2 h3 with bk = 1 and hole k0 k1 k2 with bl = 2 give h0 h1 k2 k0 k1
        // k2 h1 h2 h3: two corners more than both loops together. Later holes may bridge to
        // corners that this one brought in.
        TrackedVector<int> joined(host->corners.begin(), host->corners.begin() + bk + 1);
        for (int j = 0; j <= holeCount; ++j) {
            joined.push_back(hole[(bl + j) % holeCount]);
        }
        joined.insert(joined.end(), host->corners.begin() + bk, host->corners.end());
        host->corners = std::move(joined);
    }
    for (const Outer& o : outers) {
        const int first = static_cast<int>(chunk.corners.size());
        chunk.corners.insert(chunk.corners.end(), o.corners.rbegin(), o.corners.rend());
        chunk.polygons.push_back({first, static_cast<int>(o.corners.size()), key_, 0});
    }
    return true;
}

// The source primitive's vertex count and first vertex.
PrimitiveInfo sourcePolygon(const PartContext& c, int key) {
    const int side = key >= 2 * c.nA ? 1 : 0;
    int local = side == 1 ? key - 2 * c.nA : key;
    const int prims = side == 0 ? c.nA : c.nB;
    // Front and back copies share one primitive. With nA = 10 and nB = 4, key 27 becomes 7 and
    // then 3.
    if (local >= prims) {
        local -= prims;
    }
    return c.mesh(side).geo->primitiveInfo(local);
}

// Picks the form in which a region is written. One loop becomes one polygon and several go through
// emitLoops(). A region without a border, or a changed one in mode 1, is written as triangles.
void emit(PartContext& c, Region& region, const TrackedVector<int>& corners,
          const TrackedVector<int>& offsets, bool unchanged, int key, PieceChunk& chunk) {
    const size_t loops = offsets.size() - 1;
    if (loops == 0 || (c.mode == 1 && !unchanged)) {
        region.emitTriangles(chunk);
        return;
    }
    if (loops == 1) {
        const int first = static_cast<int>(chunk.corners.size());
        chunk.corners.insert(chunk.corners.end(), corners.rbegin(), corners.rend());
        if (unchanged) {
            const PrimitiveInfo info = sourcePolygon(c, key);
            auto begin = chunk.corners.begin() + first;
            // The loop starts at whichever halfedge the trace met first. Rotating it puts the
            // source polygon's first vertex in front again; if no corner comes from that vertex,
            // the order stays as traced.
            auto start = std::find_if(begin, chunk.corners.end(), [&](int h) {
                const Sources s = c.cornerSources(h);
                return s.count == 1 && s.index[0] == info.start;
            });
            if (start != chunk.corners.end()) {
                std::rotate(begin, start, chunk.corners.end());
            }
        }
        chunk.polygons.push_back(
            {first, static_cast<int>(corners.size()), key, static_cast<uint8_t>(unchanged)});
        return;
    }
    const size_t cornersBefore = chunk.corners.size();
    const size_t polygonsBefore = chunk.polygons.size();
    // When a hole finds no host or no bridge, the chunk is cut back to its former sizes and the
    // region falls back to triangles, so its area is still covered.
    if (!region.emitLoops(corners, offsets, chunk)) {
        chunk.corners.resize(cornersBefore);
        chunk.polygons.resize(polygonsBefore);
        region.emitTriangles(chunk);
    }
}

// Handles one key from its bucket to its output. corners and offsets are scratch space that the
// caller reuses between keys; their old content is overwritten by loops().
void processKey(PartContext& c, int key, PieceChunk& chunk, TrackedVector<int>& corners,
                TrackedVector<int>& offsets) {
    const int* triangles = &c.bucketed[static_cast<size_t>(c.keyOffsets[static_cast<size_t>(key)])];
    const size_t count = static_cast<size_t>(c.keyOffsets[static_cast<size_t>(key) + 1] -
                                             c.keyOffsets[static_cast<size_t>(key)]);
    Region region(c, triangles, count, key, -1);
    if (c.mode == 0) {
        region.emitTriangles(chunk);
        return;
    }
    region.loops(corners, offsets);
    const PrimitiveInfo info = sourcePolygon(c, key);
    // The polygon counts as unchanged when it has a single loop with as many corners as the source
    // and each corner sits on a source vertex. A square cut by a seam fails, as the points where
    // the seam meets its border have two or more sources.
    bool unchanged = offsets.size() == 2 && static_cast<int>(corners.size()) == info.vertexCount;
    for (size_t i = 0; unchanged && i < corners.size(); ++i) {
        unchanged = c.cornerSources(corners[i]).count == 1;
    }
    if (unchanged) {
        emit(c, region, corners, offsets, true, key, chunk);
        return;
    }
    if (c.mode == 2 && !c.removeInline && !corners.empty()) {
        const int side = c.triSide[static_cast<size_t>(corners[0] / 3)];
        bool crossed = false;
        for (int h : corners) {
            const size_t v = static_cast<size_t>(c.result->startVertex[static_cast<size_t>(h)]);
            // Looks for a border point that touches no other key of its own operand and is not a
            // source vertex, such as one on a seam through the polygon's inside. touch is filled
            // in mode 2 alone, so the test of the mode above must come first.
            if (c.touch[2 * v + static_cast<size_t>(side)] == 1 && c.cornerSources(h).count != 1) {
                crossed = true;
                break;
            }
        }
        if (crossed) {
            TrackedVector<int> copy(triangles, triangles + count);
            // The trace of the whole region has marked these halfedges. Without clearing the
            // marks, the traces per source triangle below would skip them and lose their loops.
            for (int t : copy) {
                for (int k = 0; k < 3; ++k) {
                    c.visited[3 * static_cast<size_t>(t) + k] = 0;
                }
            }
            StopCounter steps(c.stop, kStepsPerLook);
            // Brings the triangles of one source triangle together, so that each run can be traced
            // as a region of its own. The sort works on a copy, which leaves the bucket as it is,
            // and being stable it keeps triangle order within a run.
            std::stable_sort(copy.begin(), copy.end(), [&](int x, int y) {
                steps.add(1);
                return c.triSource[static_cast<size_t>(x)] < c.triSource[static_cast<size_t>(y)];
            });
            for (size_t i = 0; i < copy.size();) {
                size_t j = i;
                const int source = c.triSource[static_cast<size_t>(copy[i])];
                while (j < copy.size() && c.triSource[static_cast<size_t>(copy[j])] == source) {
                    ++j;
                }
                Region run(c, &copy[i], j - i, key, source);
                run.loops(corners, offsets);
                emit(c, run, corners, offsets, false, key, chunk);
                i = j;
            }
            return;
        }
    }
    emit(c, region, corners, offsets, false, key, chunk);
}

}  // namespace

// Tells whether a result triangle came from the back copy of a surface, by undoing the key layout.
// Strip triangles have no side and give false.
bool PartContext::backCopy(int t) const {
    const int side = triSide[static_cast<size_t>(t)];
    if (side < 0) {
        return false;
    }
    const int key = triKey[static_cast<size_t>(t)];
    const int local = side == 1 ? key - 2 * nA : key;
    return local >= (side == 0 ? nA : nB);
}

// Gathers the source vertices whose weight is not exactly zero: one at a source corner, two on an
// edge of the source triangle, three inside it. Other passes rely on a count of 1 to recognise
// source vertices. Strip triangles give a count of 0.
Sources PartContext::cornerSources(int halfedge) const {
    Sources s;
    const int t = halfedge / 3;
    const int side = triSide[static_cast<size_t>(t)];
    if (side < 0) {
        return s;
    }
    const Mesh& m = mesh(side);
    const int source = triSource[static_cast<size_t>(t)];
    for (int k = 0; k < 3; ++k) {
        const float w = barycentric[3 * static_cast<size_t>(halfedge) + k];
        if (w != 0) {
            s.index[s.count] = m.triCorners[3 * static_cast<size_t>(source) + k];
            s.weight[s.count] = w;
            ++s.count;
        }
    }
    return s;
}

// Expects the operands, the result, mode, removeInline and stop to be set in the context, and
// leaves the pieces in c.chunks. The order of the passes matters: weights need the decoded
// sources, buckets need the keys, and seamPoints() needs both tables.
void recoverPolygons(PartContext& c) {
    c.nA = static_cast<int>(c.a->geo ? c.a->geo->primitiveCount() : 0);
    c.nB = static_cast<int>(c.b->geo ? c.b->geo->primitiveCount() : 0);
    decodeTriangles(c);
    c.stop.check();
    barycentricTable(c);
    c.stop.check();
    buckets(c);
    c.stop.check();
    const int triangles = c.result->triangleCount();
    c.visited.assign(3 * static_cast<size_t>(triangles), 0);
    c.component.assign(static_cast<size_t>(triangles), -1);
    if (c.mode == 2) {
        seamPoints(c);
        c.stop.check();
    } else {
        c.touch.clear();
        c.removable.clear();
    }
    // Rounds up, so that a short last chunk is kept: 1025 used keys give 3 chunks, of 512, 512 and
    // 1.
    const int chunks = (static_cast<int>(c.usedKeys.size()) + kKeysPerChunk - 1) / kKeysPerChunk;
    c.chunks.clear();
    c.chunks.resize(static_cast<size_t>(chunks));
    tbb::parallel_for(
        tbb::blocked_range<int>(0, chunks, 1),
        [&](const tbb::blocked_range<int>& range) {
            TrackedVector<int> corners;
            TrackedVector<int> offsets;
            for (int chunk = range.begin(); chunk < range.end(); ++chunk) {
                c.stop.check();
                const size_t first = static_cast<size_t>(chunk) * kKeysPerChunk;
                const size_t last = std::min(c.usedKeys.size(), first + kKeysPerChunk);
                for (size_t i = first; i < last; ++i) {
                    // A chunk covers a fixed stretch of usedKeys and fills its own slot, so the
                    // pieces come out in key order whichever thread runs it.
                    processKey(c, c.usedKeys[i], c.chunks[static_cast<size_t>(chunk)], corners, offsets);
                }
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::meshbool
