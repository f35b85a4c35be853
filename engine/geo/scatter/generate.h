#pragma once

// Placing the points of every point range on its primitive: (slot, u, v)
// triples drawn from the primitive's own stream.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/curve/sample_parameters.h"
#include "geo/scatter/density.h"
#include "geo/scatter/point_range.h"

namespace zv::geo::scatter {

struct GenerationInput {
    PrimContext primitives;
    const PointRange* ranges = nullptr;
    int64_t rangeCount = 0;
    int64_t chunkCount = 1;
    // Looked at by the steps of each chunk: a primitive's vertices, its
    // points' draws and tests.
    CookStop stop;
};

// A point with its position, as the shuffle moves it.
struct PlacedPoint {
    int32_t prim;
    float u;
    float v;
    math::Vec3f position;
};

// Where the points go: the three arrays, or, when placed is set, records
// with their positions in place of them.
struct PointArrays {
    int32_t* prim = nullptr;
    float* u = nullptr;
    float* v = nullptr;
    PlacedPoint* placed = nullptr;
};

// Fills every point of the ranges of chunk c; buffer is the chunk's own.
void generateChunk(const GenerationInput& input, int64_t c, TrackedVector<double>& buffer,
                   const PointArrays& out);

// All chunks in parallel; buffers holds at least chunkCount vectors.
void generatePoints(const GenerationInput& input, TrackedVector<TrackedVector<double>>& buffers,
                    const PointArrays& out);

// 32 equal steps per knot span: where curves are sampled before scattering.
void sampleCurve(const curve::Basis& basis, const curve::ControlPoints& points, curve::ParameterList& out);

}  // namespace zv::geo::scatter
