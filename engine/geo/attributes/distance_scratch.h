#pragma once

// The per-cook buffers of distances along geometry: point data shared by
// every metric, the incidence and heap of the edge and surface search, the
// intrinsic triangulation and linear systems of the heat method, and the
// masked distances. Every buffer is cleared and sized by the cook that uses
// it, so its capacity lasts as long as the scratch.

#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/attributes/distance_solver.h"

namespace zv::geo::attributes {

struct HeapEntry {
    double distance;
    int32_t point;
};

struct EdgeSlot {
    uint64_t key;
    int32_t halfEdge;
};

struct DistanceScratch {
    // Every metric.
    TrackedVector<math::Vec3<double>> positions;
    TrackedVector<double> distance;
    TrackedVector<int32_t> vertexPoint;
    ElementGroup starts{nullptr, "", AttributeOwner::Point, 0, false, true};

    // Edge and surface search: the start point whose wave reached each
    // point, each vertex's primitive, the incident vertices of point i at
    // incidence[incidenceStart[i]] up to incidence[incidenceStart[i + 1]].
    TrackedVector<int32_t> source;
    TrackedVector<int32_t> vertexPrimitive;
    TrackedVector<int32_t> incidenceStart;
    TrackedVector<int32_t> incidence;
    // Per incidence entry, the points of its edge step: previous and next
    // side neighbour, -1 for none; -2 twice for a polygon that the surface
    // step crosses instead.
    TrackedVector<int32_t> sides;
    TrackedVector<HeapEntry> heap;

    // Heat method. Half-edge h = 3 t + k is corner k of triangle t and the
    // edge opposite it.
    TrackedVector<int32_t> triangles;
    TrackedVector<int32_t> pointLocal;
    TrackedVector<int32_t> localPoint;
    TrackedVector<int32_t> components;
    TrackedVector<int32_t> corners;
    TrackedVector<int32_t> twins;
    TrackedVector<double> lengths;
    TrackedVector<EdgeSlot> edgeKeys;
    TrackedVector<int32_t> flipStack;
    TrackedVector<WeightedEdge> weightedEdges;
    TrackedVector<double> mass;
    TrackedVector<double> rhs;
    TrackedVector<double> heat;
    TrackedVector<double> secondHeat;
    TrackedVector<double> potential;
    TrackedVector<double> divergence;
    TrackedVector<double> r, z, p, ap;
    TrackedVector<uint8_t> boundary;
    TrackedVector<uint8_t> interior;
    TrackedVector<uint8_t> usedPrimitives;
    TrackedVector<uint8_t> componentHasSource;
    SparseMatrix heatOperator;
    SparseMatrix laplacian;
    TrackedVector<double> areas;
    // Iterations of the last heat solves: first heat, second heat (0 when
    // the mesh has no boundary), potential.
    int64_t solveIterations[3] = {};

    // The mask.
    TrackedVector<double> maskedDistance;
};

}  // namespace zv::geo::attributes
