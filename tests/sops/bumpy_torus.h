#pragma once

// A torus of quads with bumps, a point "Cd" and a vertex "uv" split along one
// seam: the input of the digest tables of the mesh reducers.

#include <cmath>
#include <cstdint>

#include "core/detail.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"

namespace zv::sop_test {

struct BumpyTorus {
    int rows;
    int cols;
    double amplitude;  // relative height of the bumps
    double frequency;  // bumps per point number
    double redStep;    // "Cd" red grows by this per point, modulo 1
};

// Builds the torus; bump shifts the bumps. Attributes come in the order
// "Cd", "uv", so that callers adding theirs after it keep their digests.
inline void buildBumpyTorus(geo::Detail& d, const BumpyTorus& torus, double bump) {
    geo::generators::TorusShape shape;
    shape.rows = torus.rows;
    shape.cols = torus.cols;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3,
                                        geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(
                p, k,
                d.P()->getAsDouble(p, k) * (1 + torus.amplitude * std::sin(torus.frequency * t + bump + k)));
        }
        cd->setFromDouble(p, 0, std::fmod(torus.redStep * t, 1.0));
    }
    geo::Attribute* uv = d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3,
                                        geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t point = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, static_cast<double>(point % torus.cols) / torus.cols + (v % 4 == 0 ? 1 : 0));
        uv->setFromDouble(v, 1, static_cast<double>(point / torus.cols) / torus.rows);
    }
}

}  // namespace zv::sop_test
