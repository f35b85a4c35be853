/*
 * Gathers a curve's positions and weights by going from control point to vertex to point, with
 * weights defaulting to 1 when there is no numeric weight attribute.
 */
#include "geo/curve/control_points.h"

namespace zv::geo::curve {

namespace {

// "Pw" when the name is interned and a numeric point attribute has it.
const Attribute* weightAttribute(const Detail& d) {
    const AttributeSet& points = d.attributes(AttributeOwner::Point);
    if (!points.strings) {
        return nullptr;
    }
    const int32_t id = points.strings->find("Pw");
    if (id == StringsTable::INVALID_HANDLE) {
        return nullptr;
    }
    const Attribute* pw = points.findById(id);
    return pw && pw->storage != Storage::String ? pw : nullptr;
}

}  // namespace

void controlPoints(const Detail& d, const Basis& basis, ControlPoints& out) {
    const auto n = static_cast<std::size_t>(basis.count);
    // Both arrays are reset in full because the caller may reuse out from one curve to the next.
    out.points.resize(n);
    out.weights.assign(n, 1.0);
    out.rational = false;
    const Attribute* P = d.P();
    const Attribute* pw = weightAttribute(d);
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo wraps control points past the last vertex: with 4 vertices and 6 control
        // points, points 4 and 5 repeat vertices 0 and 1.
        const int64_t v = basis.firstVertex + static_cast<int64_t>(i) % basis.vertexCount;
        const int64_t q = d.vertexPoint.get(v, 0);
        out.points[i] =
            P ? math::Vec3d{P->getAsDouble(q, 0), P->getAsDouble(q, 1), P->getAsDouble(q, 2)} : math::Vec3d{};
        if (pw) {
            const double w = pw->getAsDouble(q, 0);
            out.weights[i] = w;
            if (w != 1.0) {
                out.rational = true;
            }
        }
    }
}

}  // namespace zv::geo::curve
