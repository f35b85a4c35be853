#pragma once

// A narrow-band signed distance field of a triangle soup on a grid of
// 8 x 8 x 8 voxel bricks: only bricks near the surface hold values; the
// others are marked outside (-1) or inside (-2). Signs come from oriented
// crossings of vertical voxel columns.

#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::volume {

// Corners in voxel units.
struct Tri {
    math::Vec3d a;
    math::Vec3d b;
    math::Vec3d c;
};

// Block of 8 x 8 x 8 coarse cells: nine order keys, then its first cell.
struct CellBlock {
    int64_t key[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int64_t firstCell[3] = {0, 0, 0};
    friend bool operator<(const CellBlock& l, const CellBlock& r) {
        for (int i = 0; i < 9; ++i) {
            if (l.key[i] != r.key[i]) {
                return l.key[i] < r.key[i];
            }
        }
        return false;
    }
};

struct BrickCandidates;

struct Sdf {
    struct Pair {
        int64_t brick = 0;
        int32_t tri = 0;
        friend bool operator<(const Pair& l, const Pair& r) {
            return l.brick != r.brick ? l.brick < r.brick : l.tri < r.tri;
        }
    };

    TrackedVector<Tri> tris;
    double voxelSize = 0.1;
    float bandOutWorld = 0.3f;
    float bandInWorld = 0.3f;
    int32_t bandOut = 3;
    int32_t bandIn = 3;
    int32_t maxBand = 3;
    bool empty = true;
    int64_t lo[3] = {0, 0, 0};
    int64_t hi[3] = {0, 0, 0};
    int64_t brickOrigin[3] = {0, 0, 0};
    int64_t brickCount[3] = {0, 0, 0};
    // Per brick: its slot, -1 outside without values, -2 inside.
    TrackedVector<int32_t> brickSlots;
    // 512 per slot, at (i & 7) * 64 + (j & 7) * 8 + (k & 7).
    TrackedVector<float> values;
    TrackedVector<Pair> pairs;
    TrackedVector<int32_t> slotPairStart;
    TrackedVector<int32_t> columnStart;
    TrackedVector<int32_t> columnTris;
    TrackedVector<Tri> staging;
    // The polygon being triangulated: its corners and corner index triples.
    TrackedVector<math::Vec3d> corners;
    TrackedVector<int32_t> localTris;
    // The output points, x, y, z each, in output order.
    TrackedVector<float> points;
    // Dense lattice: unjittered candidates, their keep flags, the candidates
    // near the surface.
    TrackedVector<float> latticePoints;
    TrackedVector<uint8_t> keep;
    TrackedVector<int32_t> nearSurface;
    // Sparse fill: coarse cell flags, the block list and a point list per block.
    TrackedVector<uint8_t> cellFlags;
    TrackedVector<uint8_t> cellFlagsNext;
    TrackedVector<CellBlock> blocks;
    TrackedVector<TrackedVector<float>> blockPoints;
    TrackedVector<float> surfaceBuffer;
    // Defaults of the detail attribute being copied.
    TrackedVector<double> defaults;

    // Swaps tris with the grid's own; throws CookError "The volume is too
    // large for this Point Separation." on an oversized grid.
    void build(TrackedVector<Tri>& triangles, int32_t bandOutVoxels, int32_t bandInVoxels, double voxel,
               const CookStop& stop = {});
    // Releases the grid storage (not staging) and marks it empty.
    void clear();

    int64_t columnIndex(int64_t x, int64_t y) const {
        return (x - lo[0]) * (hi[1] - lo[1] + 1) + (y - lo[1]);
    }
    int64_t brickIndex(int64_t bx, int64_t by, int64_t bz) const {
        return ((bx - brickOrigin[0]) * brickCount[1] + (by - brickOrigin[1])) * brickCount[2] +
               (bz - brickOrigin[2]);
    }
    // First voxel of a brick given by its linear index.
    void brickFirstVoxel(int64_t brick, int64_t& x0, int64_t& y0, int64_t& z0) const;
    // Whether column (x, y) lies in the box.
    bool hasColumn(int64_t x, int64_t y) const {
        return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1];
    }

    // Appends the bricks whose centre lies within reach of triangle ti;
    // counts the bricks tested.
    void addPairs(int64_t ti, double reach, TrackedVector<Pair>& out, StopCounter& tests) const;
    // scale bounds the magnitude of every triangle coordinate.
    void fillBrick(int64_t slot, double scale, BrickCandidates& scratch);
    void classifyFarBricks(int64_t first, int64_t last, const CookStop& stop);
};

// Whether the vertical line through (x, y) crosses the triangle; then the
// height z of the crossing and the orientation, +1 for a triangle running
// counter-clockwise seen from +z. Watertight: a column through a shared edge
// or vertex is counted by exactly one of the triangles around it.
bool columnCrossing(const Tri& t, double x, double y, double& z, int& orientation);

// Value convention of a distance d in voxel units.
float bandValue(double d, bool inside, double voxelSize, int32_t bandIn, int32_t bandOut, float bandInWorld,
                float bandOutWorld);

}  // namespace zv::geo::volume
