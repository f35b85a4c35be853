/*
 * Turns the level set of a field into separate triangles. isoSurface runs slab in parallel, once
 * per layer of cells along x, each with a list of its own. slab samples the eight corners of a
 * cell and hands cells that straddle iso to appendTetrahedron, which emits triangle corners
 * through appendEdge. The lists are joined in x order, so the output does not depend on thread
 * timing, and the joined floats become the points and tables of the detail once their number
 * passes the limit check.
 */
#include "geo/volume/iso_surface.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::volume {

namespace {

// Corner numbers hold x in bit 0, y in bit 1 and z in bit 2. Each tetrahedron climbs from 0 to 7
// one axis at a time, so all six share that diagonal and neighbouring cells split their common
// face along the same line; a mismatched split would open cracks.
constexpr int kTetrahedra[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7},
                                   {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};
constexpr int64_t kMaxFloats = int64_t{3} << 31;

// Swapping with a temporary gives up the capacity, which clear would keep.
template <class T>
void release(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

struct Cell {
    int64_t corner[8][3];
    float value[8];
    double voxelSize;
    float iso;

    // Finds where the value reaches iso between two corners, one below iso and one not. With iso
    // 0, values -1 and 3 and corners at 4 and 5, t is 0.25, and a voxelSize of 0.1 gives 0.425.
    void appendEdge(int a, int b, TrackedVector<float>& out) const {
        const float da = iso - value[a];
        const float db = value[b] - value[a];
        const double t = static_cast<double>(da) / static_cast<double>(db);
        for (int axis = 0; axis < 3; ++axis) {
            const double pa = static_cast<double>(corner[a][axis]);
            const double pb = static_cast<double>(corner[b][axis]);
            out.push_back(static_cast<float>(((pb - pa) * t + pa) * voxelSize));
        }
    }

    void appendTetrahedron(const int (&tet)[4], TrackedVector<float>& out) const {
        int in[4];
        int outside[4];
        int k = 0;
        int m = 0;
        for (int c : tet) {
            // A corner equal to iso counts as outside; the straddle test in slab follows the same
            // rule.
            if (iso > value[c]) {
                in[k++] = c;
            } else {
                outside[m++] = c;
            }
        }
        if (k == 1) {
            appendEdge(in[0], outside[0], out);
            appendEdge(in[0], outside[1], out);
            appendEdge(in[0], outside[2], out);
        } else if (k == 3) {
            appendEdge(outside[0], in[0], out);
            appendEdge(outside[0], in[1], out);
            appendEdge(outside[0], in[2], out);
        } else if (k == 2) {
            // Two corners on each side cut a quad. Neighbours in the order a, b, c, d share a
            // tetrahedron corner, so they go round its rim, and the diagonal from a to c splits it
            // into two triangles.
            const int a[2] = {in[0], outside[0]};
            const int b[2] = {in[0], outside[1]};
            const int c[2] = {in[1], outside[1]};
            const int d[2] = {in[1], outside[0]};
            for (const int* e : {a, b, c, a, c, d}) {
                appendEdge(e[0], e[1], out);
            }
        }
    }
};

// Slot of a brick, -1 outside the grid.
int32_t brickState(const Sdf& s, int64_t bx, int64_t by, int64_t bz) {
    if (bx < s.brickOrigin[0] || bx >= s.brickOrigin[0] + s.brickCount[0] || by < s.brickOrigin[1] ||
        by >= s.brickOrigin[1] + s.brickCount[1] || bz < s.brickOrigin[2] ||
        bz >= s.brickOrigin[2] + s.brickCount[2]) {
        // The same state as a -1 brick within the grid; the field reads both as bandOutWorld.
        return -1;
    }
    return s.brickSlots[static_cast<size_t>(s.brickIndex(bx, by, bz))];
}

// Whether the bricks of layer bz under the cells of column (x, y) all lack
// values and share one state.
bool uniformLayer(const Sdf& s, int64_t x, int64_t y, int64_t bz) {
    const int32_t first = brickState(s, x >> 3, y >> 3, bz);
    if (first >= 0) {
        return false;
    }
    for (int c = 1; c < 4; ++c) {
        if (brickState(s, (x + (c & 1)) >> 3, (y + (c >> 1)) >> 3, bz) != first) {
            return false;
        }
    }
    return true;
}

// Counts the cells of every row.
void slab(const Field& field, float iso, int64_t x, TrackedVector<float>& out, const CookStop& stop) {
    const Sdf& s = *field.sdf;
    Cell cell;
    cell.voxelSize = s.voxelSize;
    cell.iso = iso;
    // Without the box term, corners in bricks without values of one state
    // have equal values and their cells never straddle iso: skip the seven
    // cells of a brick layer whose corners all lie in it.
    const bool skipUniform = field.mode != 1;
    StopCounter cells(stop, kStopStretch);
    for (int64_t y = s.lo[1]; y < s.hi[1]; ++y) {
        cells.add(s.hi[2] - s.lo[2]);
        for (int64_t z = s.lo[2]; z < s.hi[2]; ++z) {
            if (skipUniform && (z & 7) != 7 && uniformLayer(s, x, y, z >> 3)) {
                // Stops one short because the loop adds 1: from z = 3 this sets 6, and the next
                // cell is 7, whose upper corners lie in the next brick layer and must be sampled.
                z = (z | 7) - 1;
                continue;
            }
            float lo = std::numeric_limits<float>::infinity();
            float hi = -lo;
            for (int c = 0; c < 8; ++c) {
                cell.corner[c][0] = x + (c & 1);
                cell.corner[c][1] = y + ((c >> 1) & 1);
                cell.corner[c][2] = z + ((c >> 2) & 1);
                const float v = field.value(cell.corner[c][0], cell.corner[c][1], cell.corner[c][2]);
                cell.value[c] = v;
                // NaN corners are left out of the range, so a cell with nothing but NaN is
                // skipped.
                if (!std::isnan(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            if (!(lo < iso && iso <= hi)) {
                continue;
            }
            for (const auto& tet : kTetrahedra) {
                cell.appendTetrahedron(tet, out);
            }
        }
    }
}

}  // namespace

void isoSurface(const Field& field, float iso, Detail& detail, TrackedVector<float>& buffer,
                const CookStop& stop) {
    const Sdf& s = *field.sdf;
    if (s.empty) {
        release(buffer);
        return;
    }
    buffer.clear();
    const int64_t nx = std::max<int64_t>(s.hi[0] - s.lo[0], 0);
    {
        TrackedVector<TrackedVector<float>> slabs(static_cast<size_t>(nx));
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, nx, 1), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t i = r.begin(); i != r.end(); ++i) {
                slab(field, iso, s.lo[0] + i, slabs[static_cast<size_t>(i)], stop);
            }
        });
        size_t total = 0;
        for (const auto& l : slabs) {
            total += l.size();
        }
        buffer.reserve(total);
        for (auto& l : slabs) {
            buffer.insert(buffer.end(), l.begin(), l.end());
            // Released right after its copy, so memory use falls as the join goes on.
            release(l);
        }
    }
    const int64_t n = static_cast<int64_t>(buffer.size());
    if (n >= kMaxFloats) {
        throw CookError{"Too many points."};
    }
    const int64_t points = n / 3;
    const int64_t prims = n / 9;
    detail.setPointCount(points);
    if (points > 0) {
        PageAttribute<float>& P = detail.positions();
        const float* triples = buffer.data();
        parallelForPages(points, [&](int64_t first, int64_t last) {
            // The end page is rounded up, so that a partly filled last page is written too.
            P.storeVec3Pages(triples, points, first >> kPageShift, (last + kPageMask) >> kPageShift);
        });
        P.renewDataId();
    }
    detail.setVertexAndPrimitiveCounts(points, prims);
    generators::fillTable(detail.primVertexCount, 0, prims, 3);
    generators::fillTable(detail.primClosed, 0, prims, 1);
    // No point is shared: triangle t owns vertices 3t to 3t + 2, and vertex v uses point v.
    generators::writeTable(detail.primStart, prims, [](int64_t t) { return 3 * t; });
    generators::writeTable(detail.vertexPoint, points, [](int64_t v) { return v; });
    release(buffer);
}

}  // namespace zv::geo::volume
