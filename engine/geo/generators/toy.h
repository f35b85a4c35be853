#pragma once

// Decoding the built-in toy figure into a geometry container.

#include "core/detail.h"
#include "core/math/mat4.h"
#include "geo/generators/toy_figure.h"

namespace zv::geo::generators {

// Rebuilds out as the mesh: every attribute and group but point "P" retired,
// then "P" and the unit point normals "N", one closed triangle per table
// entry and its palette colour as primitive "Cd". With xform, positions are
// transformed by it and normals by its linear part's inverse transposed,
// kept at unit length (a singular part gives zero normals).
void buildToy(Detail& out, const toy::LodMesh& mesh, const math::Mat4* xform);

}  // namespace zv::geo::generators
