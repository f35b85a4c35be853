#pragma once

// Unsigned distances of the 512 voxels of one brick to its candidate
// triangles, capped at the band.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// Distance from p to the closest point of the triangle, voxel units.
double distanceToTri(const Tri& t, const math::Vec3d& p);

// Bounding cylinders of candidate triangles relative to a brick's first
// voxel: centre, unit axis (zero for a degenerate triangle), radius and half
// height, both widened by the rounding slack.
struct Candidates {
    TrackedVector<float> cx;
    TrackedVector<float> cy;
    TrackedVector<float> cz;
    TrackedVector<float> nx;
    TrackedVector<float> ny;
    TrackedVector<float> nz;
    TrackedVector<float> reach;
    TrackedVector<float> flat;
    TrackedVector<int32_t> tri;

    void clear();
    void push(const Candidates& from, size_t m);
};

// Per-brick scratch: the brick's candidates, those of one 4 x 4 x 4 quarter
// and the squared centre distances of one voxel.
struct BrickCandidates {
    Candidates brick;
    Candidates quarter;
    TrackedVector<float> dc2;
};

// dist[(i * 8 + j) * 8 + k] for voxel origin + (i, j, k): the smallest
// distance to the triangles of pairs[0 .. count), or maxBand when none is
// closer. scale bounds the magnitude of every triangle coordinate.
void brickDistances(const TrackedVector<Tri>& tris, const Sdf::Pair* pairs, int32_t count,
                    const int64_t origin[3], int32_t maxBand, double scale, BrickCandidates& scratch,
                    double dist[512]);

}  // namespace zv::geo::volume
