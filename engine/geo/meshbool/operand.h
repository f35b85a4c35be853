#pragma once

// One operand of a mesh Boolean: the triangulation of its closed polygons,
// the polygon each triangle came from, and the closed triangle mesh handed
// to the exact Boolean.

#include <cstdint>
#include <memory>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/meshbool/meshbool.h"

namespace zv::geo::meshbool {

// The exact mesh of an operand; only the Boolean's own files see inside it.
struct ExactMesh;
struct ExactMeshDeleter {
    void operator()(ExactMesh* mesh) const noexcept;
};

// Operand triangle numbers: triOffset + t for a solid's or a surface's front
// triangle t, triOffset + T + t for a surface's back copy, and the complement
// of the operand index on a surface's boundary strip.
struct Mesh {
    const Detail* geo = nullptr;
    TrackedVector<int> triCorners;  // three Detail vertices per triangle
    TrackedVector<int> triPrims;    // source primitive per triangle; size T
    int triOffset = 0;
    bool surface = false;
    int meshId = -1;
    double tolerance = 0;  // the collapse length it was built with
    bool pinched = false;  // a point whose triangles form more than one fan

    // The mesh as built: positions (three doubles per vertex), triangles as
    // vertex triples wound (p0, p2, p1), and each triangle's operand number.
    TrackedVector<double> positions;
    TrackedVector<int> triangles;
    TrackedVector<int> triNumbers;
    std::unique_ptr<ExactMesh, ExactMeshDeleter> impl;  // null while empty
};

// Triangles of the counted polygons (closed, three corners or more, in the
// group when one is given, not curves), or -1 once the total reaches the
// limit of one operand. Throws CookError kCookInterrupted once stop is
// requested.
int64_t countTriangles(const Input& input, const CookStop& stop = {});

// Fills mesh from the operand. False with error set when it cannot take part.
// Throws CookError kCookInterrupted once stop is requested.
bool buildMesh(const Input& input, const char* name, double tolerance, int operandIndex, int triOffset,
               Mesh& mesh, TrackedString& error, const CookStop& stop = {});

}  // namespace zv::geo::meshbool
