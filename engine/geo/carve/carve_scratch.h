#pragma once
// The working lists of a carve, kept with their capacity from one cook to the
// next: the output primitives of the plan, kept and new points, the vertices
// and knots of emitted pieces, the arc-length table of the current curve and
// the output numbering. Records number points, vertices and primitives in
// 32 bits.
#include <array>
#include <cstdint>

#include "core/element_group.h"
#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "geo/carve/new_point.h"
#include "geo/carve/parameter_of_u.h"

namespace zv::geo::carve {

// One output primitive: a kept input primitive (cut 0) or an emitted piece.
struct CurveRecord {
    int32_t sourcePrimitive = 0;
    uint8_t cut = 0;
    int32_t kind = 0;
    int32_t order = 2;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    uint8_t closed = 0;
    uint8_t sharesPoints = 0;
    int32_t firstKnot = 0;
    int32_t knotCount = 0;
};

struct CarveScratch {
    // The selected primitives of the input.
    ElementGroup selection{nullptr, {}, AttributeOwner::Primitive, 0, false, false};
    TrackedVector<CurveRecord> curves;
    TrackedVector<int32_t> pointMap;
    TrackedVector<int32_t> keptPoints;
    TrackedVector<uint8_t> pointKept;
    NewPoints newPoints;
    ElementSources curveVertexSources;
    // ≥ 0 an input point, < 0 the new point ~value.
    TrackedVector<int32_t> curveVertexPoints;
    TrackedVector<double> knots;
    ArcLengthTable arc;
    TrackedVector<int32_t> primSources;
    // Per input point, the stamp of the last sharing piece that used it.
    TrackedVector<int32_t> pointStamp;
    int32_t stamp = 0;
    ElementSources vertexSources;
    TrackedVector<int32_t> vertexPoints;
};

}  // namespace zv::geo::carve
