/*
 * Turns a SphereShape into points and primitives, and separately fits a ball around existing
 * geometry. The section list says how many primitives there are, a walker says which point each
 * corner uses, and buildPositions says where each point lies, so all three must agree on one
 * numbering. SphereBuilder::build compares the shape with the last one and runs the topology
 * stage, the position stage, both, or a plain move. The lattice and the sine and cosine tables are
 * members that a stage prepares before it reads them.
 */
#include "geo/generators/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_stop_work.h"
#include "core/math/affine3f.h"
#include "geo/generators/lattice.h"
#include "geo/generators/lattice_pages.h"
#include "geo/generators/prim_sections.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

// Covers the values that the vertex and primitive tables depend on. For type 0 that is freq alone,
// so a change of rows or cols does not force a rebuild there.
bool sameTopology(const SphereShape& a, const SphereShape& b) {
    if (a.type != b.type) {
        return false;
    }
    if (a.type == 0) {
        return a.freq == b.freq;
    }
    return a.rows == b.rows && a.cols == b.cols && a.surftype == b.surftype && a.upole == b.upole &&
           a.triangularpoles == b.triangularpoles;
}

// Leaves out surftype and triangularpoles, which change how points are joined but not how many
// there are or how they are numbered.
bool samePointLayout(const SphereShape& a, const SphereShape& b) {
    if (a.type != b.type) {
        return false;
    }
    if (a.type == 0) {
        return a.freq == b.freq;
    }
    return a.rows == b.rows && a.cols == b.cols && a.upole == b.upole;
}

struct Ball {
    Vec3<double> centre;
    double radius = 0.0;

    // Takes in p while still covering the old ball: the new diameter is the old radius plus the
    // distance to p. With radius 1 and p at distance 3, the radius becomes 2 and the centre moves
    // 1 towards p. A point already inside changes nothing.
    void grow(const Vec3<double>& p) {
        const Vec3<double> towards = p - centre;
        const double d = math::length(towards);
        if (d > radius) {
            const double grown = (radius + d) / 2.0;
            centre = centre + towards * ((grown - radius) / d);
            radius = grown;
        }
    }
};

// The columns of the sphere's linear map R S O and the centre.
math::Affine3f sphereTransform(const SphereShape& p) {
    // Each row is the image of one local axis, and local y is the pole: orient 0 sends it to (1,
    // 0, 0). orient indexes the table directly, so it has to be 0, 1 or 2.
    static constexpr float frames[3][3][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    const LatticeRotation rotation(Vec3<float>{p.r[0], p.r[1], p.r[2]});
    const float sx = p.scale * p.rad[0];
    const float sy = p.scale * p.rad[1];
    const float sz = p.scale * p.rad[2];
    Vec3<float> columns[3];
    for (int i = 0; i < 3; ++i) {
        const float* o = frames[p.orient][i];
        // The radii multiply after the axes have been turned and before the rotation, so rad[0]
        // stretches along X whichever axis the poles lie on.
        columns[i] = rotation.apply(Vec3<float>{o[0] * sx, o[1] * sy, o[2] * sz});
    }
    return math::Affine3f::fromColumns(columns[0], columns[1], columns[2],
                                       Vec3<float>{p.t[0], p.t[1], p.t[2]});
}

// M v in double, rounded to float, then the centre added in float.
Vec3<float> place(const math::Affine3f& m, const Vec3<float>& v) {
    const double x = v.x, y = v.y, z = v.z;
    const auto* l = m.linear;
    const auto wx = static_cast<float>(double{l[0]} * x + double{l[1]} * y + double{l[2]} * z);
    const auto wy = static_cast<float>(double{l[3]} * x + double{l[4]} * y + double{l[5]} * z);
    const auto wz = static_cast<float>(double{l[6]} * x + double{l[7]} * y + double{l[8]} * z);
    return {wx + m.translation[0], wy + m.translation[1], wz + m.translation[2]};
}

// Without upole each pole is one shared point, so 13 rows of 24 columns give 11 * 24 + 2 = 266
// points; with it the pole rows are full and the count is 312.
int64_t meshPointCount(const SphereShape& p) {
    const int64_t cols = p.cols;
    return p.upole ? int64_t{p.rows} * cols : (int64_t{p.rows} - 2) * cols + 2;
}

// Numbers the merged poles 0 and 1 and starts the rows between them at 2, which buildPositions
// undoes. The column wraps, so callers may pass c + 1 at the seam: with 24 columns, column 24 is
// column 0.
int64_t meshRowPoint(const SphereShape& p, int32_t row, int32_t col) {
    const int64_t cols = p.cols;
    const int64_t c = col % cols;
    if (p.upole) {
        return row * cols + c;
    }
    if (row == 0) {
        return 0;
    }
    if (row == p.rows - 1) {
        return 1;
    }
    return 2 + (int64_t{row} - 1) * cols + c;
}

// A cell at a merged pole has two corners on the same point. Quads keep that form when
// triangularpoles is off, while the other face types get triangle fans in any case.
bool poleTriangles(const SphereShape& p) {
    return !p.upole && (p.triangularpoles || p.surftype != kConnectQuads);
}

// The order and sizes of these sections are what meshVertexPoint decodes, so the two have to
// change together. Pole rows get no ring, which leaves R - 2, and column lines stay open because
// they run from pole to pole.
PrimSections meshSections(const SphereShape& p) {
    const int64_t R = p.rows;
    const int64_t C = p.cols;
    PrimSections s;
    switch (p.surftype) {
        case kConnectRows:
            s.add(R - 2, p.cols, true);
            break;
        case kConnectCols:
            s.add(C, p.rows, false);
            break;
        case kConnectRowCol:
            s.add(R - 2, p.cols, true);
            s.add(C, p.rows, false);
            break;
        default: {
            const int64_t perCell = cellPrimCount(p.surftype);
            const int32_t verts = cellPrimVertexCount(p.surftype);
            if (poleTriangles(p)) {
                s.add(C, 3, true);
                // With three rows the two fans already cover both bands of cells. With 13 rows of
                // 24 columns, 24 * 10 = 240 cells remain between them.
                if (R > 3) {
                    s.add(perCell * C * (R - 3), verts, true);
                }
                s.add(C, 3, true);
            } else {
                s.add(perCell * C * (R - 1), verts, true);
            }
        }
    }
    return s;
}

int64_t meshVertexPoint(const SphereShape& p, int64_t prim, int32_t corner) {
    const int32_t R = p.rows;
    const int64_t C = p.cols;
    if (isLineConnectivity(p.surftype)) {
        // Rings come before column lines. With 13 rows under kConnectRowCol, primitives 0 to 10
        // are rows 1 to 11, and primitive 11 is column 0, whose corners step through the rows.
        const int64_t rings = p.surftype == kConnectCols ? 0 : R - 2;
        if (prim < rings) {
            return meshRowPoint(p, static_cast<int32_t>(prim) + 1, corner);
        }
        return meshRowPoint(p, corner, static_cast<int32_t>(prim - rings));
    }
    int32_t firstRow = 0;
    if (poleTriangles(p)) {
        if (prim < C) {
            const auto j = static_cast<int32_t>(prim);
            // The fans take the columns in opposite orders, j + 1 before j here and j before j + 1
            // at the other pole, which keeps the winding the same over the whole surface.
            const int64_t fan[3] = {meshRowPoint(p, 0, 0), meshRowPoint(p, 1, j + 1), meshRowPoint(p, 1, j)};
            return fan[corner];
        }
        prim -= C;
        const int64_t middle = R > 3 ? cellPrimCount(p.surftype) * C * (R - 3) : 0;
        if (prim >= middle) {
            const auto j = static_cast<int32_t>(prim - middle);
            const int64_t fan[3] = {meshRowPoint(p, R - 2, j), meshRowPoint(p, R - 2, j + 1),
                                    meshRowPoint(p, R - 1, 0)};
            return fan[corner];
        }
        firstRow = 1;
    }
    const int32_t perCell = cellPrimCount(p.surftype);
    const int64_t cell = prim / perCell;
    // Numbers the vertex within its whole cell, so where a cell holds two triangles, the first
    // corner of the second is k = 3.
    const auto k = static_cast<int32_t>((prim % perCell) * cellPrimVertexCount(p.surftype) + corner);
    const auto r = static_cast<int32_t>(firstRow + cell / C);
    const auto c = static_cast<int32_t>(cell % C);
    const int64_t corners[4] = {meshRowPoint(p, r, c), meshRowPoint(p, r, c + 1), meshRowPoint(p, r + 1, c),
                                meshRowPoint(p, r + 1, c + 1)};
    return corners[cellVertexCorner(p.surftype, ((r + c) & 1) != 0, k)];
}

// Corner points of the latitude-longitude mesh.
struct MeshWalker {
    const SphereShape* shape;
    void enter(int64_t) {}
    int64_t point(int64_t prim, int32_t corner) const { return meshVertexPoint(*shape, prim, corner); }
};

// Corner points of the geodesic triangles, each triangle's looked up once.
struct GeodesicWalker {
    const GeodesicLattice* lattice;
    int64_t tri[3] = {0, 0, 0};
    // Fills tri for the point calls that follow. point ignores its primitive argument and answers
    // for whichever primitive was entered last.
    void enter(int64_t prim) { lattice->triPoints(prim, tri); }
    int64_t point(int64_t, int32_t corner) const { return tri[corner]; }
};

int64_t pointCount(const SphereShape& p) {
    return p.type == 1 ? meshPointCount(p) : GeodesicLattice::pointCount(p.freq);
}

}  // namespace

void boundingSphere(const Detail& geometry, bool accurate, Vec3<float>& centre, float& radius) {
    const CookStop stop = CookStop::current();
    TrackedVector<int64_t> order;
    order.reserve(static_cast<std::size_t>(geometry.vertexCount()));
    StopCounter counter(stop, kStopStretch);
    for (int64_t prim = 0; prim < geometry.primitiveCount(); ++prim) {
        const PrimitiveInfo info = geometry.primitiveInfo(prim);
        forEachIndexLooking(info.vertexCount, stop,
                            [&](int64_t i) { order.push_back(geometry.vertexPoint.get(info.start + i, 0)); });
        counter.add(info.vertexCount + 1);
    }
    if (order.empty()) {
        const int64_t n = geometry.pointCount();
        order.reserve(static_cast<std::size_t>(n));
        // Stored backwards because the plain walk below reads the list from its end, and so meets
        // the points as 0, 1, 2.
        forEachIndexLooking(n, stop, [&](int64_t i) { order.push_back(n - 1 - i); });
    }
    const auto count = static_cast<int64_t>(order.size());
    if (order.empty()) {
        centre = {};
        radius = 0;
        return;
    }
    const auto& store = std::get<PageAttribute<float>>(geometry.P()->values);
    auto at = [&](int64_t p) {
        return Vec3<double>{store.get(p, 0), store.get(p, 1), store.get(p, 2)};
    };

    Ball ball;
    if (accurate) {
        Vec3<double> lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            // Each slot keeps a whole point, since the extremes of an axis are compared by their
            // full distance, not by one coordinate.
            lo[a] = hi[a] = at(order.back());
        }
        forEachIndexLooking(count, stop, [&](int64_t i) {
            const Vec3<double> v = at(order[i]);
            for (int a = 0; a < 3; ++a) {
                if (v[a] < lo[a][a]) {
                    lo[a] = v;
                }
                if (v[a] > hi[a][a]) {
                    hi[a] = v;
                }
            }
        });
        int best = 0;
        double bestDistance = math::lengthSquared(hi[0] - lo[0]);
        for (int a = 1; a < 3; ++a) {
            const double d = math::lengthSquared(hi[a] - lo[a]);
            if (d > bestDistance) {
                best = a;
                bestDistance = d;
            }
        }
        // The widest pair spans the first ball's diameter, so a squared distance of 16 gives
        // radius 2. The pass after it takes in points still outside; the result need not be the
        // smallest such sphere.
        ball.centre = (hi[best] + lo[best]) * 0.5;
        ball.radius = std::sqrt(bestDistance) / 2.0;
        forEachIndexLooking(count, stop, [&](int64_t i) { ball.grow(at(order[i])); });
    } else {
        ball.centre = at(order.back());
        forEachIndexLooking(count, stop, [&](int64_t i) { ball.grow(at(order[count - 1 - i])); });
    }
    centre = {static_cast<float>(ball.centre.x), static_cast<float>(ball.centre.y),
              static_cast<float>(ball.centre.z)};
    radius = static_cast<float>(ball.radius);
}

const char* sphereSizeError(const SphereShape& p) {
    if (pointCount(p) > kMaxLatticeElements) {
        return "Too many points.";
    }
    const int64_t vertices =
        p.type == 1 ? meshSections(p).vertexCount() : 3 * GeodesicLattice::triangleCount(p.freq);
    if (vertices > kMaxLatticeElements) {
        return "Too many vertices.";
    }
    return nullptr;
}

void SphereBuilder::build(Detail& out, const SphereShape& p, const SphereShape* last) {
    const CookStop stop = CookStop::current();
    if (!last) {
        buildTopology(out, p, stop);
        buildPositions(out, p, stop);
        return;
    }
    const bool topologyChanged = !sameTopology(p, *last);
    bool positionsChanged =
        !samePointLayout(p, *last) || p.orient != last->orient || !(p.scale == last->scale);
    for (int i = 0; i < 3; ++i) {
        positionsChanged = positionsChanged || !(p.rad[i] == last->rad[i]) || !(p.r[i] == last->r[i]);
    }
    if (topologyChanged) {
        buildTopology(out, p, stop);
    }
    // The move is tried only when no other value that places points has changed, since it starts
    // from the positions already in out. When it returns false, the positions are computed again.
    if (positionsChanged || !movePointsToCentre(out.positions(), out.pointCount(), last->t, p.t)) {
        buildPositions(out, p, stop);
    }
}

void SphereBuilder::buildTopology(Detail& d, const SphereShape& p, const CookStop& stop) {
    const bool mesh = p.type == 1;
    PrimSections sections;
    if (mesh) {
        sections = meshSections(p);
    } else {
        lattice_.build(p.freq, stop);
        sections.add(GeodesicLattice::triangleCount(p.freq), 3, true);
    }
    if (sections.count == 0) {
        d.setVertexAndPrimitiveCounts(0, 0);
        return;
    }
    writePrimTables(d, sections);
    if (mesh) {
        writeVertexPoints(d, sections, MeshWalker{&p});
    } else {
        writeVertexPoints(d, sections, GeodesicWalker{&lattice_});
    }
}

void SphereBuilder::buildPositions(Detail& d, const SphereShape& p, const CookStop& stop) {
    const bool mesh = p.type == 1;
    const int64_t count = mesh ? meshPointCount(p) : GeodesicLattice::pointCount(p.freq);
    d.setPointCount(count);
    const math::Affine3f m = sphereTransform(p);
    if (!mesh) {
        // This stage can run without buildTopology, for instance after a change of radius, so it
        // prepares the lattice itself.
        lattice_.build(p.freq, stop);
        writePositions(d.positions(), count, [&](int64_t i) { return place(m, lattice_.unit(i)); });
        return;
    }

    const int32_t rows = p.rows;
    const int32_t cols = p.cols;
    resizeLooking(rowSin_, static_cast<std::size_t>(rows), stop);
    resizeLooking(rowCos_, static_cast<std::size_t>(rows), stop);
    resizeLooking(colSin_, static_cast<std::size_t>(cols), stop);
    resizeLooking(colCos_, static_cast<std::size_t>(cols), stop);
    // The poles are set exactly because the sine of a rounded pi is not zero, which would put the
    // points of a full pole row slightly off the axis. The division by rows - 1 below needs at
    // least two rows.
    rowSin_[0] = 0.0f;
    rowCos_[0] = 1.0f;
    rowSin_[rows - 1] = 0.0f;
    rowCos_[rows - 1] = -1.0f;
    forEachIndexLooking(rows - 2, stop, [&](int64_t r) {
        const int64_t i = r + 1;
        const double angle = static_cast<double>(i) * std::numbers::pi / (rows - 1);
        rowSin_[i] = static_cast<float>(std::sin(angle));
        rowCos_[i] = static_cast<float>(std::cos(angle));
    });
    forEachIndexLooking(cols, stop, [&](int64_t j) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(j) / cols;
        colSin_[j] = static_cast<float>(std::sin(angle));
        colCos_[j] = static_cast<float>(std::cos(angle));
    });
    const bool upole = p.upole;
    writePositions(d.positions(), count, [&](int64_t i) {
        // Undoes meshRowPoint: with merged poles and 24 columns, point 26 is row (26 - 2) / 24 + 1
        // = 2, column 0. At a pole the row's sine is 0, so column 0 serves as well as another.
        int64_t row, col;
        if (upole) {
            row = i / cols;
            col = i % cols;
        } else if (i < 2) {
            row = i == 0 ? 0 : rows - 1;
            col = 0;
        } else {
            row = (i - 2) / cols + 1;
            col = (i - 2) % cols;
        }
        const Vec3<float> local{rowSin_[row] * colCos_[col], rowCos_[row], -rowSin_[row] * colSin_[col]};
        return place(m, local);
    });
}

}  // namespace zv::geo::generators
