#pragma once

// Two operands cut along each other when at least one is a surface, as plain
// arrays: the faces of both cut meshes over one shared vertex numbering, with
// what a zero-thickness shell of each surface needs to be rebuilt around them.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/meshbool/operand.h"

namespace zv::geo::meshbool {

// An edge of one operand along the other, a surface, that has faces of its
// operand on both sides of that surface.
struct SeamEdge {
    int from;
    int to;
    int face;           // the face that holds from -> to
    uint8_t side;       // that face's side of the other surface: 0 front, 1 back
    uint8_t otherSide;  // the side of the face across
};

struct CorefinedOperand {
    TrackedVector<int> faces;       // three shared vertex numbers per face, wound as the operand's mesh
    TrackedVector<int> numbers;     // operand triangle number per face
    TrackedVector<uint8_t> inside;  // per face: inside the other operand, a solid
    TrackedVector<uint8_t> sides;   // per face corner on a seam: the face's side of the other surface
    TrackedVector<SeamEdge> seams;  // filled when the other operand is a surface
};

struct Corefined {
    TrackedVector<double> positions;  // three per shared vertex
    // Per shared vertex and operand: 1 on the boundary of that surface, 2 on
    // a boundary loop that the other operand meets (its two walls weld there).
    TrackedVector<uint8_t> border[2];
    CorefinedOperand operand[2];

    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
};

// Cuts both operands' meshes along each other (at least one is a surface).
// Throws when the exact kernel finds a self-intersection near the cut, and
// CookError kCookInterrupted once stop is requested.
void corefineWithSurface(Mesh& a, Mesh& b, Corefined& out, const CookStop& stop);

}  // namespace zv::geo::meshbool
