#pragma once

// The exact-arithmetic side of an operand, kept apart so that only two files
// of the engine compile the exact kernel.

#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {

// Builds mesh.impl from mesh.positions, mesh.triangles and mesh.triNumbers of
// a solid: a point whose faces do not form one disk is split, degenerate
// faces are removed, survivors keeping their numbers. False when the result
// does not bound a volume (inside out or self-intersecting). The kernel's
// work runs on its own thread, which a stop abandons; throws CookError
// kCookInterrupted once stop is requested.
bool makeExactSolid(Mesh& mesh, const CookStop& stop);

// Builds mesh.impl from the front triangles of a surface's shell, an open
// mesh: a point whose faces do not form one fan is split, degenerate faces
// are removed, survivors keeping their numbers. Stops as makeExactSolid.
void makeExactSurface(Mesh& mesh, const CookStop& stop);

}  // namespace zv::geo::meshbool
