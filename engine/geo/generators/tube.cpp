/*
 * Builds a tube or cone frustum with optional caps, and can first fit its shape around other
 * geometry. buildTube rewrites everything on each call: it places the points, lists the primitives
 * in TubePrims, copies those lists into the container's tables, and computes normals last because
 * they are derived from the finished points and faces. The side's points come first and those of
 * separate caps follow, whereas among the primitives the caps come first. tubePrims and
 * writeTubePositions both depend on that point order.
 */
#include "geo/generators/tube.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_stop_work.h"
#include "core/math/affine3f.h"
#include "core/memory_tracker.h"
#include "geo/generators/lattice.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

constexpr int32_t kNormalTypeInfo = 4;

int64_t sidePoints(const TubeShape& p) {
    return int64_t{p.rows} * p.cols;
}

// Separate caps own 2 * cols points behind those of the side. Otherwise the caps reuse the first
// and last rings and add no points.
bool separateCaps(const TubeShape& p) {
    return p.cap && !p.consolidate;
}

// Primitives as three parallel lists, caps first.
struct TubePrims {
    TrackedVector<int32_t> counts;
    TrackedVector<uint8_t> closed;
    TrackedVector<int64_t> points;

    // Leaves points alone: the caller has to append exactly count entries for the primitive, since
    // buildTube finds each start by summing the counts.
    void add(int32_t count, bool isClosed) {
        counts.push_back(count);
        closed.push_back(isClosed ? 1 : 0);
    }
};

int64_t tubePrimCount(const TubeShape& p) {
    const int64_t caps = p.cap ? 2 : 0;
    switch (p.surftype) {
        case kConnectRows:
            return caps + p.rows;
        case kConnectCols:
            return caps + p.cols;
        case kConnectRowCol:
            return caps + p.rows + p.cols;
        default:
            return caps + cellPrimCount(p.surftype) * (int64_t{p.rows} - 1) * p.cols;
    }
}

// Has to agree with what tubePrims emits, which reserves its point list by it. Two rows of 12
// columns as quads with caps give 24 for the caps and 4 * 12 = 48 for the side, 72 in all.
int64_t tubeVertexCount(const TubeShape& p) {
    const int64_t rows = p.rows;
    const int64_t cols = p.cols;
    const int64_t caps = p.cap ? 2 * cols : 0;
    switch (p.surftype) {
        case kConnectRows:
        case kConnectCols:
            return caps + rows * cols;
        case kConnectRowCol:
            return caps + 2 * rows * cols;
        default:
            return caps + cellVertexCount(p.surftype) * (rows - 1) * cols;
    }
}

// Appends the points first + step * l, l = 0 .. count - 1, looking at the
// stop between stretches of them.
void appendRun(TrackedVector<int64_t>& points, int64_t first, int64_t step, int64_t count,
               const CookStop& stop) {
    forEachIndexLooking(count, stop,
                        [&points, first, step](int64_t l) { points.push_back(first + step * l); });
}

// Looks at the stop between stretches of a long ring, cap or line and
// between runs of short ones.
TubePrims tubePrims(const TubeShape& p, const CookStop& stop) {
    const int64_t rows = p.rows;
    const int64_t cols = p.cols;
    const int64_t side = sidePoints(p);
    TubePrims out;
    out.points.reserve(static_cast<std::size_t>(tubeVertexCount(p)));
    out.counts.reserve(static_cast<std::size_t>(tubePrimCount(p)));
    out.closed.reserve(static_cast<std::size_t>(tubePrimCount(p)));
    StopCounter counter(stop, kStopStretch);
    const auto line = [&](int64_t first, int64_t step, int64_t count) {
        appendRun(out.points, first, step, count, stop);
        counter.add(count);
    };
    if (p.cap) {
        // A shared first ring is listed backwards so that the two caps face opposite ways.
        // Separate points are listed upwards because writeTubePositions already lays that block
        // out in reverse; changing one without the other would turn the cap over.
        const bool separate = separateCaps(p);
        out.add(p.cols, true);
        if (separate) {
            line(side, 1, cols);
        } else {
            line(cols - 1, -1, cols);
        }
        out.add(p.cols, true);
        line(separate ? side + cols : (rows - 1) * cols, 1, cols);
    }
    if (!isLineConnectivity(p.surftype)) {
        const int32_t surftype = p.surftype;
        const int32_t perCell = cellPrimCount(surftype);
        const int32_t verts = cellPrimVertexCount(surftype);
        // The corner of each vertex of an even cell and of an odd one.
        int32_t cornerOf[2][6] = {};
        // Worked out once here to save a call for each vertex. perCell * verts may not exceed the
        // table's six slots, as many as two triangles need.
        for (int32_t odd = 0; odd < 2; ++odd) {
            for (int32_t k = 0; k < perCell * verts; ++k) {
                cornerOf[odd][k] = cellVertexCorner(surftype, odd != 0, k);
            }
        }
        // One band fewer than there are rows, since the tube does not wrap along its height.
        for (int64_t r = 0; r + 1 < rows; ++r) {
            forEachIndexLooking(cols, stop, [&out, &cornerOf, r, cols, perCell, verts](int64_t j) {
                const int64_t j1 = (j + 1) % cols;
                // Around the tube the cells do wrap: with 4 columns, cell r = 0, j = 3 joins
                // points 3, 0, 7 and 4.
                const int64_t corners[4] = {r * cols + j, r * cols + j1, (r + 1) * cols + j,
                                            (r + 1) * cols + j1};
                const int32_t* corner = cornerOf[(r + j) & 1];
                for (int32_t k = 0; k < perCell * verts; ++k) {
                    out.points.push_back(corners[corner[k]]);
                }
                for (int32_t q = 0; q < perCell; ++q) {
                    out.add(verts, true);
                }
            });
            counter.add(cols);
        }
        return out;
    }
    // kConnectRowCol passes both this test and the next, so it gets the closed rings first and
    // then the open lines along the height.
    if (p.surftype != kConnectCols) {
        for (int64_t r = 0; r < rows; ++r) {
            out.add(p.cols, true);
            line(r * cols, 1, cols);
        }
    }
    if (p.surftype != kConnectRows) {
        for (int64_t k = 0; k < cols; ++k) {
            out.add(p.rows, false);
            line(k, cols, rows);
        }
    }
    return out;
}

math::Affine3f tubeTransform(const TubeShape& p) {
    // Local y is the tube's axis, and each row says where one local axis goes. Radii and height
    // are not part of the matrix; writeTubePositions applies them beforehand.
    static constexpr float frames[3][3][3] = {
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    const LatticeRotation rotation(Vec3<float>{p.angles[0], p.angles[1], p.angles[2]});
    Vec3<float> columns[3];
    for (int i = 0; i < 3; ++i) {
        const float* o = frames[p.orient][i];
        columns[i] = rotation.apply(Vec3<float>{o[0], o[1], o[2]});
    }
    return math::Affine3f::fromColumns(columns[0], columns[1], columns[2],
                                       Vec3<float>{p.center[0], p.center[1], p.center[2]});
}

void writeTubePositions(Detail& d, const TubeShape& p, int64_t count, const CookStop& stop) {
    const int32_t cols = p.cols;
    TrackedVector<float> sines;
    TrackedVector<float> cosines;
    resizeLooking(sines, static_cast<std::size_t>(cols), stop);
    resizeLooking(cosines, static_cast<std::size_t>(cols), stop);
    forEachIndexLooking(cols, stop, [&](int64_t k) {
        const auto theta = static_cast<float>(static_cast<double>(k) * 2.0 * std::numbers::pi / cols);
        sines[k] = std::sin(theta);
        cosines[k] = std::cos(theta);
    });
    const math::Affine3f m = tubeTransform(p);
    const float* l = m.linear;
    const int64_t side = sidePoints(p);
    const int64_t last = p.rows - 1;
    writePositions(d.positions(), count, [&](int64_t i) {
        int64_t h, g;
        if (i < side) {
            h = i / cols;
            g = i % cols;
        } else if (i < side + cols) {
            h = 0;
            // The first cap's points run against the columns: with 4 columns, points side to side
            // + 3 sit at columns 3, 2, 1 and 0 of the first row.
            g = side + cols - 1 - i;
        } else {
            h = last;
            g = i - (side + cols);
        }
        // The share of the way from the first row to the last, which needs at least two rows. Over
        // three rows, radii 1 and 3 give 1, 2 and 3, and a height of 2 gives y = 1, 0 and -1.
        const double s = static_cast<double>(h) / static_cast<double>(last);
        const double radius = p.radius0 + (p.radius1 - p.radius0) * s;
        const double x = radius * cosines[g];
        const double y = p.height * 0.5 - s * p.height;
        const double z = -radius * sines[g];
        const auto wx = static_cast<float>(double{l[0]} * x + double{l[1]} * y + double{l[2]} * z);
        const auto wy = static_cast<float>(double{l[3]} * x + double{l[4]} * y + double{l[5]} * z);
        const auto wz = static_cast<float>(double{l[6]} * x + double{l[7]} * y + double{l[8]} * z);
        return Vec3<float>{wx + m.translation[0], wy + m.translation[1], wz + m.translation[2]};
    });
}

void writeTubeNormals(Detail& d, const TubeShape& p, normals::NormalScratch& scratch) {
    AttributeSet& vertices = d.attributes(AttributeOwner::Vertex);
    // Lines have no faces to take normals from, and an "N" left by an earlier build would no
    // longer belong to these vertices, so it is removed.
    if (!p.vertexNormals || isLineConnectivity(p.surftype)) {
        vertices.remove("N");
        return;
    }
    TrackedVector<float> normals;
    normals::computeVertexNormals(d, normals::kWeightAngle, 60.0, normals, scratch);
    Attribute* n = vertices.find("N");
    // An "N" of the right kind is kept and overwritten. One of another storage or size is
    // replaced, because the std::get below throws unless the values are floats.
    if (n && n->storage == Storage::Float && n->tupleSize == 3) {
        n->typeInfo = kNormalTypeInfo;
    } else {
        vertices.remove("N");
        n = vertices.create("N", Storage::Float, 3, kNormalTypeInfo, nullptr);
    }
    auto& store = std::get<PageAttribute<float>>(n->values);
    const int64_t count = d.vertexCount();
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // Turns the vertex range into page numbers, rounding the end up so that a partly filled
        // last page is written too.
        store.storeVec3Pages(normals.data(), count, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
}

}  // namespace

// Keeps orient, which decides the axis to measure along, and replaces angles, centre, radii and
// height. With no points there is no box to measure, so all of these become zero.
void fitTubeAround(TubeShape& p, const Detail& input) {
    for (float& a : p.angles) {
        a = 0;
    }
    const int64_t n = input.pointCount();
    if (n == 0) {
        for (float& c : p.center) {
            c = 0;
        }
        p.radius0 = p.radius1 = 0;
        p.height = 0;
        return;
    }
    const math::BBox3<float> box = input.boundingBox();
    const Vec3<float> centre = (box.min + box.max) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        p.center[i] = centre[i];
    }
    const int axis = p.orient;
    p.height = double{box.max[axis]} - box.min[axis];
    static constexpr int others[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int a = others[axis][0];
    const int b = others[axis][1];
    const auto& store = std::get<PageAttribute<float>>(input.P()->values);
    double widest = 0;
    forEachIndexLooking(n, CookStop::current(), [&](int64_t i) {
        const double da = double{store.get(i, a)} - centre[a];
        const double db = double{store.get(i, b)} - centre[b];
        // Compares squares and takes one root at the end. The radius reaches the farthest point
        // and not just the side of the box: points at (1, 1) and (-1, -1) across the axis give the
        // root of 2, not 1.
        widest = std::max(widest, da * da + db * db);
    });
    p.radius0 = p.radius1 = std::sqrt(widest);
}

const char* tubeSizeError(const TubeShape& p) {
    if (sidePoints(p) + (separateCaps(p) ? 2 * int64_t{p.cols} : 0) > kMaxLatticeElements) {
        return "Too many points.";
    }
    if (tubeVertexCount(p) > kMaxLatticeElements) {
        return "Too many vertices.";
    }
    return nullptr;
}

void buildTube(Detail& out, const TubeShape& p, normals::NormalScratch& scratch) {
    const CookStop stop = CookStop::current();
    const int64_t points = sidePoints(p) + (separateCaps(p) ? 2 * int64_t{p.cols} : 0);
    out.clearCurves();
    out.setPointCount(points);
    writeTubePositions(out, p, points, stop);

    const TubePrims prims = tubePrims(p, stop);
    const auto primCount = static_cast<int64_t>(prims.counts.size());
    const auto vertexCount = static_cast<int64_t>(prims.points.size());
    TrackedVector<int64_t> starts;
    resizeLooking(starts, prims.counts.size(), stop);
    int64_t start = 0;
    forEachIndexLooking(primCount, stop, [&](int64_t i) {
        // A running sum that relies on visiting the primitives in order: counts 12, 12 and 4 give
        // starts 0, 12 and 24.
        starts[i] = start;
        start += prims.counts[i];
    });
    // Drops the former vertices and primitives first, so that the new counts start from empty
    // tables instead of extending or cutting the old ones.
    out.setVertexAndPrimitiveCounts(0, 0);
    out.setVertexAndPrimitiveCounts(vertexCount, primCount);
    writeTable(out.primStart, primCount, [&](int64_t i) { return starts[i]; });
    writeTable(out.primVertexCount, primCount, [&](int64_t i) { return prims.counts[i]; });
    writeTable(out.primClosed, primCount, [&](int64_t i) { return prims.closed[i]; });
    writeTable(out.vertexPoint, vertexCount, [&](int64_t i) { return prims.points[i]; });

    writeTubeNormals(out, p, scratch);
}

}  // namespace zv::geo::generators
