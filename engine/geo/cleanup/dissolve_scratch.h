#pragma once

// The working set of one dissolve node: the face loops being dissolved, the
// edge sets of the selection and the lists of the output plan, kept with
// their capacity between cooks. Every cook resets what it reads.

#include <cstdint>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/cleanup/hole_bridge.h"
#include "geo/normals/normals.h"

namespace zv::geo::cleanup {

struct DissolveScratch {
    DissolveScratch();

    // Loop links and loop id per vertex (-1 for vertices of non-faces).
    TrackedVector<int32_t> next;
    TrackedVector<int32_t> prev;
    TrackedVector<int32_t> loopId;
    TrackedVector<uint8_t> face;  // per primitive: a closed polygon of 3 or more vertices
    TrackedVector<int32_t> point;
    TrackedVector<int32_t> successor;  // the vertex that took a removed vertex's place, -1 = none
    TrackedVector<uint8_t> alive;
    // The edge leaving the vertex stays: it could not be dissolved, or it is
    // a dissolved segment of a non-face.
    TrackedVector<uint8_t> blocked;
    TrackedVector<int32_t> primitive;
    TrackedVector<int32_t> parent;  // face sets, rooted at their least primitive
    TrackedVector<uint8_t> changed;
    TrackedVector<int32_t> loopSize;
    TrackedVector<int32_t> loopStart;  // -1 = none
    // The vertices of point p, ascending, at pointVertices[pointOffsets[p] .. pointOffsets[p + 1]).
    TrackedVector<int32_t> pointOffsets;
    TrackedVector<int32_t> pointVertices;

    EdgeGroup dissolveSet;
    EdgeGroup selectionSet;
    EdgeGroup allEdges;
    ElementGroup primitiveSelection;

    // min(a, b) << 32 | max(a, b) of every dissolved edge, sorted once all are handled.
    TrackedVector<uint64_t> edgeKeys;
    TrackedVector<uint8_t> touched;  // per point: an end of a dissolved edge
    TrackedVector<int32_t> firstSide;
    TrackedVector<int32_t> secondSide;

    SubsetPlan plan;
    // Alive vertices by the root of their face set.
    TrackedVector<int32_t> faceOffsets;
    TrackedVector<int32_t> faceVertices;
    TrackedVector<uint8_t> visited;
    // The loops of the face set being rebuilt.
    TrackedVector<int32_t> faceLoopVertices;
    TrackedVector<int32_t> faceLoopOffsets;

    BridgeScratch bridge;

    TrackedVector<uint8_t> referenced;  // per point
    TrackedVector<uint8_t> used;

    normals::NormalScratch normalScratch;
    TrackedVector<float> normals;
};

}  // namespace zv::geo::cleanup
