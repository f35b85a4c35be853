#pragma once

// The level-1 surface of the summed field of a list of balls: a cube-cell
// polygoniser over a grid cut into blocks of 8 x 8 x 8 cells, each knowing
// the balls whose box reaches it. The grid is swept slab by slab along x
// with two planes of samples; vertices are keyed by their grid edge (or grid
// point, where a sample is exactly 1) and placed afterwards by bisection on
// the exact field. Every pass throws CookError kCookInterrupted when its
// stop is requested.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/metaball/metaball_field.h"

namespace zv::metaball {

struct SamplePlane {
    // One per yz block: -1 when not sampled, else its slot.
    TrackedVector<int32_t> sampleSlots;
    // 64 per sampled yz block, at (y & 7) * 8 + (z & 7).
    TrackedVector<float> samples;
};

struct EdgeMap {
    // One per yz block: -1 without a chunk.
    TrackedVector<int32_t> chunkSlots;
    // 256 per chunk: 4 slots per grid point (edges along x, y, z, and the
    // point itself), -1 without a vertex.
    TrackedVector<int32_t> chunks;
};

struct ConvertMetaScratch {
    TrackedVector<Ball> balls;
    TrackedVector<int32_t> ballPoints;
    double origin[3] = {0, 0, 0};
    double step[3] = {1, 1, 1};
    int64_t cells[3] = {1, 1, 1};
    int64_t blocks[3] = {1, 1, 1};
    TrackedVector<int32_t> blockSlots;
    TrackedVector<int32_t> activeBlocks;
    TrackedVector<int32_t> ballOffsets;
    TrackedVector<int32_t> ballIndices;
    SamplePlane planes[2];
    TrackedVector<int32_t> cellBlockSlots;
    TrackedVector<uint8_t> caseCodes;
    EdgeMap edgeMaps[2];
    // Key k + 4 * ((X * ny + Y) * nz + Z): the grid edge from (X, Y, Z)
    // along axis k < 3, or the grid point itself for k = 3.
    TrackedVector<int64_t> vertexKeys;
    TrackedVector<uint8_t> vertexStartInside;
    TrackedVector<int32_t> polygonSizes;
    TrackedVector<int32_t> polygonVertices;
    TrackedVector<float> positions;
    TrackedVector<float> normals;
};

// How one grid axis is spaced: a step, or a division count of the box.
struct AxisSpacing {
    bool divisions = false;
    double step = 0;
    int64_t count = 1;
};

// The componentwise union of the balls' boxes.
void ballBox(const ConvertMetaScratch& s, math::Vec3d& lo, math::Vec3d& hi);
// Origin, step, cells and blocks of one axis; throws CookError "Too many
// grid divisions." beyond 1000000 cells.
void setUpGridAxis(ConvertMetaScratch& s, int axis, double lo, double hi, bool adjust,
                   const AxisSpacing& spacing);
// After the three axes: throws CookError "Too many grid divisions." beyond
// 2^28 blocks, then empties the block slots.
void finishGrid(ConvertMetaScratch& s);
// Lists each ball in every block its box reaches.
void binBalls(ConvertMetaScratch& s, const CookStop& stop = {});

// The sum over the ball list of block b (0 when it has none).
double blockField(const ConvertMetaScratch& s, int64_t block, const math::Vec3d& p);

void samplePlane(ConvertMetaScratch& s, int64_t x, const CookStop& stop = {});
void computeCaseCodes(ConvertMetaScratch& s, int64_t x, const CookStop& stop = {});
// Samples, codes and extracts every slab: vertex keys and polygons. New
// point numbers start after firstPoint points; throws CookError "Too many
// points." before a number would reach 2^31. The vertex and polygon lists
// reserve room for expectedPoints vertices, four polygon vertices each.
void sweep(ConvertMetaScratch& s, int64_t firstPoint, int64_t expectedPoints, const CookStop& stop = {});
// Empties the cell buffers and gives back the planes and edge maps.
void releaseSweepBuffers(ConvertMetaScratch& s);

// Positions by 52 halvings along each vertex's edge; with normals, the
// negated normalised field gradient.
void placeVertices(ConvertMetaScratch& s, bool normals, const CookStop& stop = {});

// Blends values (count components per ball, in ball order) by field weight
// onto the newPoints points of attribute from firstNew on, at most 16
// components; a point where every weight is 0 keeps its values.
void blendBallAttribute(const ConvertMetaScratch& s, geo::Attribute& attribute, int64_t firstNew,
                        int64_t newPoints, int64_t count, const TrackedVector<double>& values,
                        const CookStop& stop = {});

}  // namespace zv::metaball
