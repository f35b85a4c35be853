#pragma once

// Point and vertex normals of polygon geometry, the one implementation every
// operator uses. A polygon's face normal is its negated Newell vector, so a
// polygon faces the side from which its vertices run clockwise. Only closed
// polygons with more than two vertices contribute; open polygons, shorter
// primitives and curves do not. Results are (0, 0, 0) where no normal exists
// and do not depend on the number of threads.

#include <cstdint>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::normals {

struct Topology;

// How corners are weighted when normals are summed.
enum NormalWeighting : int {
    kWeightUniform = 0,    // the face normal
    kWeightAngle = 1,      // corner angle times the corner's own normal
    kWeightArea = 2,       // polygon area times the face normal
    kWeightAngleFace = 3,  // corner angle times the face normal
};

// Reusable adjacency buffers of the normal computations. One scratch serves
// one computation at a time; it keeps buffers between calls, never results.
class NormalScratch {
public:
    NormalScratch();
    ~NormalScratch();
    NormalScratch(const NormalScratch&) = delete;
    NormalScratch& operator=(const NormalScratch&) = delete;

    // Frees the buffers now; the scratch stays usable.
    void release();
    // The buffers, made on first use.
    Topology& impl();

private:
    TrackedPtr<Topology> impl_;
};

// One unit normal per point, point p at 3p .. 3p + 2. Any weighting other
// than 0 to 3 acts as 1. Throws CookError "Too many vertices to compute
// normals." for 2^31 - 1 vertices or more, leaving out unchanged.
void computePointNormals(const geo::Detail& geometry, int weighting, TrackedVector<double>& out,
                         NormalScratch& scratch);
void computePointNormals(const geo::Detail& geometry, int weighting, TrackedVector<float>& out,
                         NormalScratch& scratch);

// One unit normal per vertex, vertex v at 3v .. 3v + 2. The corners around a
// point share a normal while their normals stay within the cusp angle
// (degrees, limited to 0 .. 180); with hard edges, only corners joined by an
// edge outside the group share one. Fails as computePointNormals does, and
// with kCookInterrupted once the current stop is requested.
void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          TrackedVector<float>& out, NormalScratch& scratch);
void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          const geo::EdgeGroup* hardEdges, TrackedVector<float>& out, NormalScratch& scratch);
// The same normals written straight into elements 0 .. vertexCount - 1 of
// a three-component store, page by page in parallel; a store of another
// tuple size is left alone.
void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          const geo::EdgeGroup* hardEdges, geo::PageAttribute<float>& out,
                          NormalScratch& scratch);

}  // namespace zv::geo::normals
