#include "sops/generators/grid.h"

#include <algorithm>
#include <cmath>

#include "core/cook_error.h"
#include "core/detail.h"
#include "geo/lattice.h"
#include "geo/lattice_pages.h"
#include "nodes/detail_registry.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_access.h"
#include "sops/generators/lattice_menus.h"

namespace zv {

namespace {

using math::Vec3;

bool sameFloat(float a, float b) {
    return a == b;
}

bool finite(const float (&v)[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void declareParms(params::ParmsList& list) {
    const std::span<const params::MenuItem> connectivity = geo::connectivityMenu();
    params::addMenuParm(list, "surftype", "Connectivity", connectivity.data(),
                        static_cast<int>(connectivity.size()), geo::kConnectQuads)
        .disableWhen("{ type == points }");
    const std::span<const params::MenuItem> planes = geo::planeMenu();
    params::addMenuParm(list, "orient", "Orientation", planes.data(), static_cast<int>(planes.size()), 2);
    const double size[] = {10, 10};
    params::addFloatParm(list, "size", "Size", size, 2).setRange(0.0001, 100, 1, 0);
    const double zero[] = {0, 0, 0};
    params::addFloatParm(list, "t", "Center", zero, 3);
    params::addFloatParm(list, "r", "Rotate", zero, 3);
    const int ten[] = {10};
    params::addIntParm(list, "rows", "Rows", ten, 1).setRange(1, 100, 1, 0);
    params::addIntParm(list, "cols", "Columns", ten, 1).setRange(1, 100, 1, 0);
    const int four[] = {4};
    params::addIntParm(list, "orderu", "U Order", four, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != nurbs type != bezier }");
    params::addIntParm(list, "orderv", "V Order", four, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != nurbs type != bezier }");
    params::addToggleParm(list, "interpu", "End-point interpolate in U", 1).disableWhen("{ type != nurbs }");
    params::addToggleParm(list, "interpv", "End-point interpolate in V", 1).disableWhen("{ type != nurbs }");
}

int32_t readCount(const params::ParmsList& list, const char* name) {
    const int32_t n = geo::saturateToInt32(params::ParmAccess(list, name).evalInt(0));
    return n < 2 ? 1 : n;
}

geo::PageAttribute<float>& positions(geo::Detail& d) {
    return std::get<geo::PageAttribute<float>>(d.P()->values);
}

}  // namespace

Grid::Grid(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

Grid::CookParms Grid::readParms() const {
    const params::ParmsList& list = parms();
    CookParms p;
    p.surftype = geo::clampConnectivity(params::ParmAccess(list, "surftype").evalInt(0));
    p.orient = static_cast<int32_t>(std::clamp<int64_t>(params::ParmAccess(list, "orient").evalInt(0), 0, 2));
    p.rows = readCount(list, "rows");
    p.cols = readCount(list, "cols");
    const params::ParmAccess size(list, "size");
    for (int i = 0; i < 2; ++i) {
        const auto s = static_cast<float>(size.evalFloat(i));
        p.size[i] = s >= 0.0001f ? s : 0.0001f;
    }
    const params::ParmAccess t(list, "t");
    const params::ParmAccess r(list, "r");
    for (int i = 0; i < 3; ++i) {
        p.t[i] = static_cast<float>(t.evalFloat(i));
        p.r[i] = static_cast<float>(r.evalFloat(i));
    }
    return p;
}

int64_t Grid::pointCount(const CookParms& p) {
    return int64_t{p.rows} * int64_t{p.cols};
}

bool Grid::isLineConnectivity(int surftype) {
    return geo::isLineConnectivity(surftype);
}

std::array<int, 3> Grid::planeAxes(int orient) {
    if (orient == 0) {
        return {0, 1, 2};
    }
    if (orient == 1) {
        return {2, 1, 0};
    }
    return {0, 2, 1};
}

int64_t Grid::rowLineCount(const CookParms& p) {
    return (p.surftype == geo::kConnectRows || p.surftype == geo::kConnectRowCol) && p.cols >= 2 ? p.rows : 0;
}

int64_t Grid::colLineCount(const CookParms& p) {
    return (p.surftype == geo::kConnectCols || p.surftype == geo::kConnectRowCol) && p.rows >= 2 ? p.cols : 0;
}

std::pair<int64_t, int64_t> Grid::topologySize(const CookParms& p) {
    if (!isLineConnectivity(p.surftype)) {
        const int64_t cells = (int64_t{std::max(p.rows, 1)} - 1) * (int64_t{std::max(p.cols, 1)} - 1);
        const int32_t perCell = geo::cellVertexCount(p.surftype);
        return {perCell * cells, geo::cellPrimCount(p.surftype) * cells};
    }
    const int64_t rowLines = rowLineCount(p);
    const int64_t colLines = colLineCount(p);
    return {p.cols * rowLines + p.rows * colLines, rowLines + colLines};
}

void Grid::cook() {
    const CookParms p = readParms();
    if (pointCount(p) > geo::kMaxLatticeElements) {
        throw CookError{"Too many points."};
    }
    if (topologySize(p).first > geo::kMaxLatticeElements) {
        throw CookError{"Too many vertices."};
    }
    if (!output()) {
        output() = geo::acquireDetail(this, strings());
    }

    bool pointCountChanged = true;
    bool topologyChanged = true;
    bool positionsChanged = true;
    bool full = true;
    if (hasLastParms && builtOutput.matches(output())) {
        const CookParms& last = lastParms;
        pointCountChanged = pointCount(p) != pointCount(last);
        if (p.rows == last.rows && p.cols == last.cols) {
            topologyChanged = p.surftype != last.surftype;
            full = false;
            positionsChanged = !sameFloat(p.size[0], last.size[0]) || !sameFloat(p.size[1], last.size[1]) ||
                               !sameFloat(p.t[0], last.t[0]) || !sameFloat(p.t[1], last.t[1]) ||
                               !sameFloat(p.t[2], last.t[2]) || p.orient != last.orient ||
                               !sameFloat(p.r[0], last.r[0]) || !sameFloat(p.r[1], last.r[1]) ||
                               !sameFloat(p.r[2], last.r[2]);
        }
    }

    // A cook that stops half way leaves nothing to build on.
    builtOutput.clear();
    if (pointCountChanged) {
        output()->setPointCount(pointCount(p));
    }
    if (topologyChanged) {
        buildTopology(p);
    }
    if (positionsChanged) {
        buildPositions(p, full);
    }
    lastParms = p;
    hasLastParms = true;
    builtOutput.record(output());
    countCook();
}

void Grid::buildTopology(const CookParms& p) {
    geo::Detail& d = *output();
    const auto [vertices, prims] = topologySize(p);
    d.setVertexAndPrimitiveCounts(vertices, prims);
    d.clearCurves();
    if (isLineConnectivity(p.surftype)) {
        buildLines(p);
    } else {
        buildFaces(p);
    }
}

void Grid::buildLines(const CookParms& p) {
    geo::Detail& d = *output();
    const int64_t rowLines = rowLineCount(p);
    const int64_t colLines = colLineCount(p);
    const int64_t rows = p.rows;
    const int64_t cols = p.cols;
    const int64_t rowVertices = cols * rowLines;
    geo::fillTable(d.primVertexCount, 0, rowLines, cols);
    geo::fillTable(d.primVertexCount, rowLines, rowLines + colLines, rows);
    geo::fillTable(d.primClosed, 0, rowLines + colLines, 0);
    geo::writeTable(d.primStart, rowLines + colLines,
                    [&](int64_t i) { return i < rowLines ? i * cols : rowVertices + (i - rowLines) * rows; });
    geo::writeTable(d.vertexPoint, rowVertices + rows * colLines, [&](int64_t k) {
        if (k < rowVertices) {
            return k;
        }
        const int64_t w = k - rowVertices;
        return w / rows + (w % rows) * cols;
    });
}

void Grid::buildFaces(const CookParms& p) {
    geo::Detail& d = *output();
    const auto [vertices, prims] = topologySize(p);
    const int64_t cols = p.cols;
    const int64_t cellsPerRow = cols - 1;
    const int32_t perCell = geo::cellVertexCount(p.surftype);
    const int32_t perPrim = geo::cellPrimVertexCount(p.surftype);
    geo::fillTable(d.primVertexCount, 0, prims, perPrim);
    geo::fillTable(d.primClosed, 0, prims, 1);
    geo::writeTable(d.primStart, prims, [perPrim](int64_t i) { return i * perPrim; });
    geo::writeTable(d.vertexPoint, vertices, [&](int64_t k) {
        const int64_t cell = k / perCell;
        const int64_t row = cell / cellsPerRow;
        const int64_t col = cell % cellsPerRow;
        const int64_t p00 = row * cols + col;
        const int64_t corners[4] = {p00, p00 + 1, p00 + cols, p00 + cols + 1};
        const bool odd = ((row + col) & 1) != 0;
        return corners[geo::cellVertexCorner(p.surftype, odd, static_cast<int32_t>(k % perCell))];
    });
}

bool Grid::canTranslatePositions(const CookParms& p) const {
    const CookParms& last = lastParms;
    // A move from or to a centre that is not finite cannot be undone later.
    return hasLastParms && finite(p.t) && finite(last.t) && p.rows == last.rows && p.cols == last.cols &&
           sameFloat(p.size[0], last.size[0]) && sameFloat(p.size[1], last.size[1]) &&
           p.orient == last.orient && sameFloat(p.r[0], last.r[0]) && sameFloat(p.r[1], last.r[1]) &&
           sameFloat(p.r[2], last.r[2]);
}

void Grid::buildPositions(const CookParms& p, bool full) {
    if (!full && canTranslatePositions(p)) {
        translatePositions(p);
        return;
    }
    const std::array<int, 3> axes = planeAxes(p.orient);
    Vec3<float> u, v;
    u[axes[0]] = 1.0f;
    v[axes[1]] = 1.0f;
    const geo::LatticeRotation rotation(Vec3<float>{p.r[0], p.r[1], p.r[2]});
    const Vec3<float> U = rotation.apply(u);
    const Vec3<float> V = rotation.apply(v);
    const float colScale = p.cols >= 2 ? 1.0f / static_cast<float>(p.cols - 1) : 0.0f;
    const float rowScale = p.rows >= 2 ? 1.0f / static_cast<float>(p.rows - 1) : 0.0f;
    const Vec3<float> colStep = U * p.size[0] * colScale;
    const Vec3<float> rowStep = V * p.size[1] * rowScale;
    const Vec3<float> t{p.t[0], p.t[1], p.t[2]};
    const Vec3<float> origin = t - 0.5f * (p.size[0] * U + p.size[1] * V);
    const int64_t cols = p.cols;
    geo::writePositions(positions(*output()), pointCount(p), [&](int64_t i) {
        const auto row = static_cast<float>(i / cols);
        const auto col = static_cast<float>(i % cols);
        return (origin + row * rowStep) + col * colStep;
    });
}

void Grid::translatePositions(const CookParms& p) {
    const Vec3<float> delta{p.t[0] - lastParms.t[0], p.t[1] - lastParms.t[1], p.t[2] - lastParms.t[2]};
    geo::translatePoints(positions(*output()), pointCount(p), delta);
}

}  // namespace zv
