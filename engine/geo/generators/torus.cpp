/*
 * Turns a TorusShape into a grid of rows times cols points that closes on itself in both
 * directions. torusSections fixes the number and order of primitives, torusVertexPoint decodes
 * that order into point numbers, and buildPositions places point row * cols + col, so the three
 * share one numbering. TorusBuilder::build compares the shape with the last one to choose between
 * rewriting the primitives, computing the positions and only moving them.
 */
#include "geo/generators/torus.h"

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

// Both directions wrap, so rings and lines alike are closed and there are as many cells as points:
// 12 rows of 24 columns give 288.
PrimSections torusSections(const TorusShape& p) {
    const int64_t R = p.rows;
    const int64_t C = p.cols;
    PrimSections s;
    switch (p.surftype) {
        case kConnectRows:
            s.add(R, p.cols, true);
            break;
        case kConnectCols:
            s.add(C, p.rows, true);
            break;
        case kConnectRowCol:
            s.add(R, p.cols, true);
            s.add(C, p.rows, true);
            break;
        default:
            s.add(cellPrimCount(p.surftype) * R * C, cellPrimVertexCount(p.surftype), true);
    }
    return s;
}

int64_t torusVertexPoint(const TorusShape& p, int64_t prim, int32_t corner) {
    const int64_t R = p.rows;
    const int64_t C = p.cols;
    if (isLineConnectivity(p.surftype)) {
        const int64_t rings = p.surftype == kConnectCols ? 0 : R;
        if (prim < rings) {
            return prim * C + corner;
        }
        return int64_t{corner} * C + (prim - rings);
    }
    const int32_t perCell = cellPrimCount(p.surftype);
    const int64_t cell = prim / perCell;
    const auto k = static_cast<int32_t>((prim % perCell) * cellPrimVertexCount(p.surftype) + corner);
    const int64_t r = cell / C;
    const int64_t c = cell % C;
    const int64_t r1 = (r + 1) % R;
    const int64_t c1 = (c + 1) % C;
    // In a torus of 12 rows and 24 columns the last cell, r = 11 and c = 23, joins points 287,
    // 264, 23 and 0 across both seams.
    const int64_t corners[4] = {r * C + c, r * C + c1, r1 * C + c, r1 * C + c1};
    return corners[cellVertexCorner(p.surftype, ((r + c) & 1) != 0, k)];
}

struct TorusWalker {
    const TorusShape* shape;
    void enter(int64_t) {}
    int64_t point(int64_t prim, int32_t corner) const { return torusVertexPoint(*shape, prim, corner); }
};

// The columns of R scale O and the centre; local y is the axis.
math::Affine3f torusTransform(const TorusShape& p) {
    static constexpr float frames[3][3][3] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    const LatticeRotation rotation(Vec3<float>{p.r[0], p.r[1], p.r[2]});
    Vec3<float> columns[3];
    for (int i = 0; i < 3; ++i) {
        const float* o = frames[p.orient][i];
        // Only the uniform scale goes into the matrix. The two radii change the proportions of the
        // tube, which no linear map of one fixed torus can do, so buildPositions applies them.
        columns[i] = rotation.apply(Vec3<float>{o[0] * p.scale, o[1] * p.scale, o[2] * p.scale});
    }
    return math::Affine3f::fromColumns(columns[0], columns[1], columns[2],
                                       Vec3<float>{p.t[0], p.t[1], p.t[2]});
}

void fillSinCos(TrackedVector<float>& sines, TrackedVector<float>& cosines, int32_t n, const CookStop& stop) {
    resizeLooking(sines, static_cast<std::size_t>(n), stop);
    resizeLooking(cosines, static_cast<std::size_t>(n), stop);
    forEachIndexLooking(n, stop, [&](int64_t i) {
        // Divided by n and not n - 1, so the last entry stops one step short of a full turn and no
        // point is doubled at the seam.
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / n;
        sines[i] = static_cast<float>(std::sin(angle));
        cosines[i] = static_cast<float>(std::cos(angle));
    });
}

}  // namespace

const char* torusSizeError(const TorusShape& p) {
    // Widened before multiplying, because rows times cols can exceed 32 bits.
    if (int64_t{p.rows} * p.cols > kMaxLatticeElements) {
        return "Too many points.";
    }
    if (torusSections(p).vertexCount() > kMaxLatticeElements) {
        return "Too many vertices.";
    }
    return nullptr;
}

void TorusBuilder::build(Detail& out, const TorusShape& p, const TorusShape* last) {
    if (!last) {
        buildTopology(out, p);
        buildPositions(out, p);
        return;
    }
    const bool topologyChanged = p.rows != last->rows || p.cols != last->cols || p.surftype != last->surftype;
    bool positionsChanged = p.rows != last->rows || p.cols != last->cols || p.orient != last->orient ||
                            !(p.scale == last->scale) || !(p.rad[0] == last->rad[0]) ||
                            !(p.rad[1] == last->rad[1]);
    for (int i = 0; i < 3; ++i) {
        positionsChanged = positionsChanged || !(p.r[i] == last->r[i]);
    }
    if (topologyChanged) {
        buildTopology(out, p);
    }
    // A new centre alone is tried as a move of the existing points; if that returns false, every
    // position is computed again.
    if (positionsChanged || !movePointsToCentre(out.positions(), out.pointCount(), last->t, p.t)) {
        buildPositions(out, p);
    }
}

void TorusBuilder::buildTopology(Detail& d, const TorusShape& p) {
    const PrimSections sections = torusSections(p);
    writePrimTables(d, sections);
    writeVertexPoints(d, sections, TorusWalker{&p});
}

void TorusBuilder::buildPositions(Detail& d, const TorusShape& p) {
    const int32_t cols = p.cols;
    const int64_t count = int64_t{p.rows} * cols;
    d.setPointCount(count);
    const math::Affine3f m = torusTransform(p);
    const CookStop stop = CookStop::current();
    fillSinCos(rowSin_, rowCos_, p.rows, stop);
    fillSinCos(colSin_, colCos_, cols, stop);
    const double major = p.rad[0];
    const double minor = p.rad[1];
    const float* l = m.linear;
    writePositions(d.positions(), count, [&](int64_t i) {
        const int64_t row = i / cols;
        const int64_t col = i % cols;
        // Distance from the axis: with radii 1 and 0.5, row 0 lies at 1.5 and row 6 of 12 at 0.5.
        // A minor radius above the major one makes it negative on the inner side, which puts those
        // points across the axis.
        const double rho = major + minor * double{rowCos_[row]};
        const double x = rho * colCos_[col];
        const double y = -minor * rowSin_[row];
        const double z = -rho * colSin_[col];
        // Rounded to float before the centre is added in float, the same order as place in
        // sphere.cpp.
        const auto wx = static_cast<float>(double{l[0]} * x + double{l[1]} * y + double{l[2]} * z);
        const auto wy = static_cast<float>(double{l[3]} * x + double{l[4]} * y + double{l[5]} * z);
        const auto wz = static_cast<float>(double{l[6]} * x + double{l[7]} * y + double{l[8]} * z);
        return Vec3<float>{wx + m.translation[0], wy + m.translation[1], wz + m.translation[2]};
    });
}

}  // namespace zv::geo::generators
