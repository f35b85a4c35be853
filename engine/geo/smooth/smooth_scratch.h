#pragma once

// The per-cook buffers of implicit smoothing: the graph of the unknowns as
// compressed rows, their flags and system diagonals, the staged values, the
// solver vectors, the two selections and the normal buffers.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::geo::smooth {

// Bits of Scratch::flags.
inline constexpr uint8_t kOnSelected = 1;
inline constexpr uint8_t kHeld = 2;
inline constexpr uint8_t kOnUnselected = 4;

struct Scratch {
    // Number of unknowns of the graph currently built.
    int count = 0;
    // Row i is neighbours[rowStart[i]] up to neighbours[rowStart[i + 1]].
    TrackedVector<int> rowStart;
    TrackedVector<int> neighbours;
    // Entries used per row while a graph is built.
    TrackedVector<int> rowFill;
    TrackedVector<double> edgeWeights;
    // Per entry: 0 open primitives only, 1 one closed primitive, 2 more.
    TrackedVector<uint8_t> edgeUse;
    // Sum of the row's weights for free unknowns, else 0.
    TrackedVector<double> diagonal;
    TrackedVector<uint8_t> flags;
    // 1 for an unknown the solver changes.
    TrackedVector<uint8_t> active;
    // Diagonal of the filter power for free unknowns, else 0.
    TrackedVector<double> filterDiagonal;
    TrackedVector<double> mass;
    TrackedVector<double> systemDiagonal;
    // Neighbour count of the uniform method, else 1.
    TrackedVector<double> valence;
    // The point of each unknown.
    TrackedVector<int> elementPoint;
    // Weight of each unknown; empty without weights.
    TrackedVector<double> weights;
    // Weight of each point, first component, negative and NaN made 0.
    TrackedVector<double> pointWeights;
    // The vertices of point p are pointVertices[pointVertexStart[p]] up to
    // pointVertices[pointVertexStart[p + 1]], ascending.
    TrackedVector<int> pointVertexStart;
    TrackedVector<int> pointVertices;
    // The cluster of each vertex in a vertex pass; -1 before clustering.
    TrackedVector<int> vertexCluster;
    // The representative vertex of each cluster.
    TrackedVector<int> clusterVertex;
    // First cluster number of each point.
    TrackedVector<int> clusterStart;
    // Values of the vertex attribute being smoothed, vertexCount × tuple size.
    TrackedVector<double> vertexValues;
    // Point positions, three per point.
    TrackedVector<double> positions;
    // Values of the unknowns, count × tuple size.
    TrackedVector<double> pointValues;
    // Solver vectors, count × tuple size.
    TrackedVector<double> solution;
    TrackedVector<double> rhs;
    TrackedVector<double> residual;
    TrackedVector<double> preconditioned;
    TrackedVector<double> direction;
    TrackedVector<double> product;
    TrackedVector<double> powerBufferA;
    TrackedVector<double> powerBufferB;
    TrackedVector<double> shadowResidual;
    TrackedVector<double> preconditionedProduct;
    TrackedVector<double> halfResidual;
    TrackedVector<double> halfProduct;
    // Iterations run by the last solve.
    int iterations = 0;
    // Per-block partial sums of the solver.
    TrackedVector<double> blockSums;
    // Primitives selected by the group text.
    ElementGroup primitiveGroup{nullptr, "", AttributeOwner::Primitive, 0, false, true};
    // Points selected by the constrained-points text.
    ElementGroup constrainedGroup{nullptr, "", AttributeOwner::Point, 0, false, true};
    normals::NormalScratch normalScratch;
    // Computed normals, three per element.
    TrackedVector<float> normals;
};

}  // namespace zv::geo::smooth
