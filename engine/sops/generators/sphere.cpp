#include "sops/generators/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_error.h"
#include "core/math/affine3f.h"
#include "geo/lattice.h"
#include "geo/lattice_pages.h"
#include "nodes/detail_registry.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_access.h"
#include "sops/generators/lattice_menus.h"

namespace zv {

namespace {

using math::Vec3;

bool finite(const float (&v)[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void declareParms(params::ParmsList& list) {
    const std::span<const params::MenuItem> types = geo::primitiveTypeMenu();
    params::addMenuParm(list, "type", "Primitive Type", types.data(), static_cast<int>(types.size()), 1);
    const std::span<const params::MenuItem> connectivity = geo::connectivityMenu();
    params::addMenuParm(list, "surftype", "Connectivity", connectivity.data(),
                        static_cast<int>(connectivity.size()), geo::kConnectQuads)
        .disableWhen("{ type == prim } { type == poly } { type == polysoup }");
    const double ones[] = {1, 1, 1};
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, "rad", "Radius", ones, 3).disableWhen("{ hasinput(0) == 1 }");
    params::addFloatParm(list, "t", "Center", zeros, 3).disableWhen("{ hasinput(0) == 1 }");
    params::addFloatParm(list, "r", "Rotate", zeros, 3);
    params::addFloatParm(list, "scale", "Uniform Scale", ones, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ hasinput(0) == 1 }");
    const std::span<const params::MenuItem> axes = geo::axisMenu();
    params::addMenuParm(list, "orient", "Orientation", axes.data(), static_cast<int>(axes.size()), 1);
    const int freq[] = {2};
    params::addIntParm(list, "freq", "Frequency", freq, 1)
        .setRange(1, 20, 0, 0)
        .disableWhen("{ type != poly type != polysoup }");
    const char* meshOnly =
        "{ type == prim } { type == poly } { type == polysoup } { type == nurbs imperfect == 0 } "
        "{ type == bezier imperfect == 0 }";
    const int rows[] = {13};
    params::addIntParm(list, "rows", "Rows", rows, 1).setRange(3, 50, 0, 0).disableWhen(meshOnly);
    const int cols[] = {24};
    params::addIntParm(list, "cols", "Columns", cols, 1).setRange(3, 50, 0, 0).disableWhen(meshOnly);
    const int order[] = {4};
    params::addIntParm(list, "orderu", "U Order", order, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != bezier type != nurbs }");
    params::addIntParm(list, "orderv", "V Order", order, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != bezier type != nurbs }");
    params::addToggleParm(list, "imperfect", "Imperfect", 1).disableWhen("{ type != bezier type != nurbs }");
    params::addToggleParm(list, "upole", "Unique Points per Pole", 0)
        .disableWhen("{ type != polymesh type != mesh }");
    params::addToggleParm(list, "accurate", "Accurate Bounds", 1).disableWhen("{ hasinput(0) == 0 }");
    params::addToggleParm(list, "triangularpoles", "Triangular Poles", 1)
        .disableWhen(
            "{ type != polymesh } { type == polymesh surftype != quads surftype != rows surftype != cols "
            "surftype != rowcol }");
}

int32_t readAtLeast(const params::ParmsList& list, const char* name, int32_t least) {
    return std::max(geo::saturateToInt32(params::ParmAccess(list, name).evalInt(0)), least);
}

int32_t readMenu(const params::ParmsList& list, const char* name, int32_t last) {
    return static_cast<int32_t>(std::clamp<int64_t>(params::ParmAccess(list, name).evalInt(0), 0, last));
}

geo::PageAttribute<float>& positions(geo::Detail& d) {
    return std::get<geo::PageAttribute<float>>(d.P()->values);
}

// The geometry on input 0 when it has at least one point.
const geo::Detail* fitInput(const SopNode& node) {
    if (node.inputCount() < 1) {
        return nullptr;
    }
    const InputSlot& slot = node.inputs()[0];
    const auto* source = dynamic_cast<const SopNode*>(slot.source);
    if (!source) {
        return nullptr;
    }
    const geo::Detail* geometry = source->outputGeo(slot.output);
    return geometry && geometry->pointCount() >= 1 ? geometry : nullptr;
}

struct Ball {
    Vec3<double> centre;
    double radius = 0.0;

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
math::Affine3f sphereTransform(const Sphere::CookParms& p) {
    static constexpr float frames[3][3][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    const geo::LatticeRotation rotation(Vec3<float>{p.r[0], p.r[1], p.r[2]});
    const float sx = p.scale * p.rad[0];
    const float sy = p.scale * p.rad[1];
    const float sz = p.scale * p.rad[2];
    Vec3<float> columns[3];
    for (int i = 0; i < 3; ++i) {
        const float* o = frames[p.orient][i];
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

}  // namespace

bool Sphere::CookParms::sameTopology(const CookParms& o) const {
    if (type != o.type) {
        return false;
    }
    if (type == 0) {
        return freq == o.freq;
    }
    return rows == o.rows && cols == o.cols && surftype == o.surftype && upole == o.upole &&
           triangularpoles == o.triangularpoles;
}

bool Sphere::CookParms::samePointLayout(const CookParms& o) const {
    if (type != o.type) {
        return false;
    }
    if (type == 0) {
        return freq == o.freq;
    }
    return rows == o.rows && cols == o.cols && upole == o.upole;
}

void Sphere::Sections::add(int64_t prims, int32_t verts, bool closed) {
    if (prims <= 0 || count >= 3) {
        return;
    }
    sections[count++] = Section{prims, verts, closed};
}

int64_t Sphere::Sections::primCount() const {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += sections[i].prims;
    }
    return total;
}

int64_t Sphere::Sections::vertexCount() const {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += sections[i].prims * sections[i].verts;
    }
    return total;
}

int64_t Sphere::Sections::firstVertex(int64_t prim) const {
    int64_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Section& s = sections[i];
        if (prim < s.prims) {
            return first + prim * s.verts;
        }
        prim -= s.prims;
        first += s.prims * s.verts;
    }
    return first;
}

void Sphere::Sections::locateVertex(int64_t vertex, int64_t& prim, int32_t& corner) const {
    int64_t base = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Section& s = sections[i];
        const int64_t vertices = s.prims * s.verts;
        if (vertex < vertices && s.verts > 0) {
            prim = base + vertex / s.verts;
            corner = static_cast<int32_t>(vertex % s.verts);
            return;
        }
        vertex -= vertices;
        base += s.prims;
    }
    prim = base;
    corner = 0;
}

int32_t Sphere::Sections::vertsOf(int64_t prim) const {
    for (int32_t i = 0; i < count; ++i) {
        if (prim < sections[i].prims) {
            return sections[i].verts;
        }
        prim -= sections[i].prims;
    }
    return 0;
}

Sphere::Sphere(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Sphere::~Sphere() = default;

Sphere::CookParms Sphere::readParms() const {
    const params::ParmsList& list = parms();
    CookParms p;
    p.type = params::ParmAccess(list, "type").evalInt(0) > 0 ? 1 : 0;
    p.surftype = geo::clampConnectivity(params::ParmAccess(list, "surftype").evalInt(0));
    p.orient = readMenu(list, "orient", 2);
    p.rows = readAtLeast(list, "rows", 3);
    p.cols = readAtLeast(list, "cols", 3);
    p.freq = readAtLeast(list, "freq", 1);
    p.upole = params::ParmAccess(list, "upole").evalBool(0);
    p.triangularpoles = params::ParmAccess(list, "triangularpoles").evalBool(0);
    const params::ParmAccess rad(list, "rad");
    const params::ParmAccess t(list, "t");
    const params::ParmAccess r(list, "r");
    for (int i = 0; i < 3; ++i) {
        p.rad[i] = static_cast<float>(rad.evalFloat(i));
        p.t[i] = static_cast<float>(t.evalFloat(i));
        p.r[i] = static_cast<float>(r.evalFloat(i));
    }
    p.scale = static_cast<float>(params::ParmAccess(list, "scale").evalFloat(0));

    if (const geo::Detail* input = fitInput(*this)) {
        Vec3<float> centre;
        float radius = 0;
        boundingSphere(*input, params::ParmAccess(list, "accurate").evalBool(0), centre, radius);
        for (int i = 0; i < 3; ++i) {
            p.t[i] = centre[i];
            p.rad[i] = radius;
            p.r[i] = 0;
        }
        p.scale = 1;
    }
    return p;
}

void Sphere::boundingSphere(const geo::Detail& geometry, bool accurate, Vec3<float>& centre, float& radius) {
    TrackedVector<int64_t> order;
    order.reserve(static_cast<std::size_t>(geometry.vertexCount()));
    for (int64_t prim = 0; prim < geometry.primitiveCount(); ++prim) {
        const geo::PrimitiveInfo info = geometry.primitiveInfo(prim);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            order.push_back(geometry.vertexPoint.get(info.start + i, 0));
        }
    }
    if (order.empty()) {
        for (int64_t p = geometry.pointCount() - 1; p >= 0; --p) {
            order.push_back(p);
        }
    }
    if (order.empty()) {
        centre = {};
        radius = 0;
        return;
    }
    const auto& store = std::get<geo::PageAttribute<float>>(geometry.P()->values);
    auto at = [&](int64_t p) {
        return Vec3<double>{store.get(p, 0), store.get(p, 1), store.get(p, 2)};
    };

    Ball ball;
    if (accurate) {
        Vec3<double> lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = hi[a] = at(order.back());
        }
        for (const int64_t p : order) {
            const Vec3<double> v = at(p);
            for (int a = 0; a < 3; ++a) {
                if (v[a] < lo[a][a]) {
                    lo[a] = v;
                }
                if (v[a] > hi[a][a]) {
                    hi[a] = v;
                }
            }
        }
        int best = 0;
        double bestDistance = math::lengthSquared(hi[0] - lo[0]);
        for (int a = 1; a < 3; ++a) {
            const double d = math::lengthSquared(hi[a] - lo[a]);
            if (d > bestDistance) {
                best = a;
                bestDistance = d;
            }
        }
        ball.centre = (hi[best] + lo[best]) * 0.5;
        ball.radius = std::sqrt(bestDistance) / 2.0;
        for (const int64_t p : order) {
            ball.grow(at(p));
        }
    } else {
        ball.centre = at(order.back());
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            ball.grow(at(*it));
        }
    }
    centre = {static_cast<float>(ball.centre.x), static_cast<float>(ball.centre.y),
              static_cast<float>(ball.centre.z)};
    radius = static_cast<float>(ball.radius);
}

int64_t Sphere::meshPointCount(const CookParms& p) {
    const int64_t cols = p.cols;
    return p.upole ? int64_t{p.rows} * cols : (int64_t{p.rows} - 2) * cols + 2;
}

int64_t Sphere::meshRowPoint(const CookParms& p, int32_t row, int32_t col) {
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

bool Sphere::poleTriangles(const CookParms& p) {
    return !p.upole && (p.triangularpoles || p.surftype != geo::kConnectQuads);
}

Sphere::Sections Sphere::meshSections(const CookParms& p) {
    const int64_t R = p.rows;
    const int64_t C = p.cols;
    Sections s;
    switch (p.surftype) {
        case geo::kConnectRows:
            s.add(R - 2, p.cols, true);
            break;
        case geo::kConnectCols:
            s.add(C, p.rows, false);
            break;
        case geo::kConnectRowCol:
            s.add(R - 2, p.cols, true);
            s.add(C, p.rows, false);
            break;
        default: {
            const int64_t perCell = geo::cellPrimCount(p.surftype);
            const int32_t verts = geo::cellPrimVertexCount(p.surftype);
            if (poleTriangles(p)) {
                s.add(C, 3, true);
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

int64_t Sphere::meshVertexPoint(const CookParms& p, int64_t prim, int32_t corner) {
    const int32_t R = p.rows;
    const int64_t C = p.cols;
    if (geo::isLineConnectivity(p.surftype)) {
        const int64_t rings = p.surftype == geo::kConnectCols ? 0 : R - 2;
        if (prim < rings) {
            return meshRowPoint(p, static_cast<int32_t>(prim) + 1, corner);
        }
        return meshRowPoint(p, corner, static_cast<int32_t>(prim - rings));
    }
    int32_t firstRow = 0;
    if (poleTriangles(p)) {
        if (prim < C) {
            const auto j = static_cast<int32_t>(prim);
            const int64_t fan[3] = {meshRowPoint(p, 0, 0), meshRowPoint(p, 1, j + 1), meshRowPoint(p, 1, j)};
            return fan[corner];
        }
        prim -= C;
        const int64_t middle = R > 3 ? geo::cellPrimCount(p.surftype) * C * (R - 3) : 0;
        if (prim >= middle) {
            const auto j = static_cast<int32_t>(prim - middle);
            const int64_t fan[3] = {meshRowPoint(p, R - 2, j), meshRowPoint(p, R - 2, j + 1),
                                    meshRowPoint(p, R - 1, 0)};
            return fan[corner];
        }
        firstRow = 1;
    }
    const int32_t perCell = geo::cellPrimCount(p.surftype);
    const int64_t cell = prim / perCell;
    const auto k = static_cast<int32_t>((prim % perCell) * geo::cellPrimVertexCount(p.surftype) + corner);
    const auto r = static_cast<int32_t>(firstRow + cell / C);
    const auto c = static_cast<int32_t>(cell % C);
    const int64_t corners[4] = {meshRowPoint(p, r, c), meshRowPoint(p, r, c + 1), meshRowPoint(p, r + 1, c),
                                meshRowPoint(p, r + 1, c + 1)};
    return corners[geo::cellVertexCorner(p.surftype, ((r + c) & 1) != 0, k)];
}

int64_t Sphere::polyPointCount(int32_t freq) {
    return geo::GeodesicLattice::pointCount(freq);
}

void Sphere::buildPolyLattice(int32_t freq) {
    lattice.build(freq);
}

void Sphere::polyTriPoints(int64_t triangle, int64_t out[3]) const {
    lattice.triPoints(triangle, out);
}

void Sphere::cook() {
    const CookParms p = readParms();
    const bool mesh = p.type == 1;
    const int64_t points = mesh ? meshPointCount(p) : polyPointCount(p.freq);
    if (points > geo::kMaxLatticeElements) {
        throw CookError{"Too many points."};
    }
    const int64_t vertices =
        mesh ? meshSections(p).vertexCount() : 3 * geo::GeodesicLattice::triangleCount(p.freq);
    if (vertices > geo::kMaxLatticeElements) {
        throw CookError{"Too many vertices."};
    }
    if (!output()) {
        output() = geo::acquireDetail(this, strings());
    }

    const bool fresh = !hasLastParms || !builtOutput.matches(output());
    // A cook that stops half way leaves nothing to build on.
    builtOutput.clear();
    if (fresh) {
        buildTopology(p);
        buildPositions(p);
    } else {
        const CookParms& last = lastParms;
        const bool topologyChanged = !p.sameTopology(last);
        bool positionsChanged =
            !p.samePointLayout(last) || p.orient != last.orient || !(p.scale == last.scale);
        bool centreChanged = false;
        for (int i = 0; i < 3; ++i) {
            positionsChanged = positionsChanged || !(p.rad[i] == last.rad[i]) || !(p.r[i] == last.r[i]);
            centreChanged = centreChanged || !(p.t[i] == last.t[i]);
        }
        // A move from or to a centre that is not finite cannot be undone later.
        if (centreChanged && !(finite(p.t) && finite(last.t))) {
            positionsChanged = true;
        }
        if (topologyChanged) {
            buildTopology(p);
        }
        if (positionsChanged) {
            buildPositions(p);
        } else if (centreChanged) {
            translatePositions(Vec3<float>{p.t[0] - last.t[0], p.t[1] - last.t[1], p.t[2] - last.t[2]});
        }
    }
    lastParms = p;
    hasLastParms = true;
    builtOutput.record(output());
    countCook();
}

void Sphere::buildTopology(const CookParms& p) {
    geo::Detail& d = *output();
    const bool mesh = p.type == 1;
    Sections sections;
    if (mesh) {
        sections = meshSections(p);
    } else {
        buildPolyLattice(p.freq);
        sections.add(geo::GeodesicLattice::triangleCount(p.freq), 3, true);
    }
    if (sections.count == 0) {
        d.setVertexAndPrimitiveCounts(0, 0);
        return;
    }
    const int64_t prims = sections.primCount();
    const int64_t vertices = sections.vertexCount();
    d.setVertexAndPrimitiveCounts(vertices, prims);
    d.clearCurves();
    int64_t first = 0;
    for (int32_t i = 0; i < sections.count; ++i) {
        const Sections::Section& s = sections.sections[i];
        geo::fillTable(d.primVertexCount, first, first + s.prims, s.verts);
        geo::fillTable(d.primClosed, first, first + s.prims, s.closed ? 1 : 0);
        first += s.prims;
    }

    geo::parallelForPages(prims, [&](int64_t begin, int64_t end) {
        d.primStart.writePageRange(begin, end, [&](int64_t b, int64_t e, long long* values) {
            int64_t start = sections.firstVertex(b);
            for (int64_t i = b; i < e; ++i) {
                values[i & geo::kPageMask] = start;
                start += sections.vertsOf(i);
            }
        });
    });

    geo::parallelForPages(vertices, [&](int64_t begin, int64_t end) {
        d.vertexPoint.writePageRange(begin, end, [&](int64_t b, int64_t e, long long* values) {
            int64_t prim;
            int32_t corner;
            sections.locateVertex(b, prim, corner);
            int32_t verts = sections.vertsOf(prim);
            int64_t tri[3];
            if (!mesh) {
                polyTriPoints(prim, tri);
            }
            for (int64_t k = b; k < e; ++k) {
                values[k & geo::kPageMask] = mesh ? meshVertexPoint(p, prim, corner) : tri[corner];
                if (++corner == verts && k + 1 < e) {
                    ++prim;
                    corner = 0;
                    verts = sections.vertsOf(prim);
                    if (!mesh) {
                        polyTriPoints(prim, tri);
                    }
                }
            }
        });
    });
}

void Sphere::buildPositions(const CookParms& p) {
    geo::Detail& d = *output();
    const bool mesh = p.type == 1;
    const int64_t count = mesh ? meshPointCount(p) : polyPointCount(p.freq);
    d.setPointCount(count);
    const math::Affine3f m = sphereTransform(p);
    if (!mesh) {
        buildPolyLattice(p.freq);
        geo::writePositions(positions(d), count, [&](int64_t i) { return place(m, lattice.unit(i)); });
        return;
    }

    const int32_t rows = p.rows;
    const int32_t cols = p.cols;
    rowSin.resize(static_cast<std::size_t>(rows));
    rowCos.resize(static_cast<std::size_t>(rows));
    colSin.resize(static_cast<std::size_t>(cols));
    colCos.resize(static_cast<std::size_t>(cols));
    rowSin[0] = 0.0f;
    rowCos[0] = 1.0f;
    rowSin[rows - 1] = 0.0f;
    rowCos[rows - 1] = -1.0f;
    for (int32_t i = 1; i < rows - 1; ++i) {
        const double angle = i * std::numbers::pi / (rows - 1);
        rowSin[i] = static_cast<float>(std::sin(angle));
        rowCos[i] = static_cast<float>(std::cos(angle));
    }
    for (int32_t j = 0; j < cols; ++j) {
        const double angle = 2.0 * std::numbers::pi * j / cols;
        colSin[j] = static_cast<float>(std::sin(angle));
        colCos[j] = static_cast<float>(std::cos(angle));
    }
    const bool upole = p.upole;
    geo::writePositions(positions(d), count, [&](int64_t i) {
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
        const Vec3<float> local{rowSin[row] * colCos[col], rowCos[row], -rowSin[row] * colSin[col]};
        return place(m, local);
    });
}

void Sphere::translatePositions(const Vec3<float>& delta) {
    geo::Detail& d = *output();
    geo::translatePoints(positions(d), d.pointCount(), delta);
}

}  // namespace zv
