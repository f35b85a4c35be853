/*
 * Turns triangles in voxel units into a brick grid of clamped signed distances. The build swaps
 * the triangles in, bounds them with a margin, lists the triangles over each vertical voxel
 * column, and pairs each triangle with the bricks it can influence. Bricks with pairs get a slot
 * and 512 values, combining unsigned distances with a sign from column crossings; the rest are
 * marked as a whole from one voxel. The column lists and slot tables must be complete before the
 * parallel steps read them.
 */
#include "geo/volume/sdf.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "geo/volume/brick_distance.h"

namespace zv::geo::volume {

namespace {

constexpr const char* kTooLarge = "The volume is too large for this Point Separation.";
constexpr double kIntLimit = 4611686018427387904.0;  // 2^62
constexpr double kMaxCount = 2147483647.0;
constexpr double kBrickHalfDiagonal = 6.06217782649107;
constexpr int64_t kPairRun = 2048;

template <class T>
void release(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

// A value computed in double that is to become a 64-bit index.
int64_t checkedIndex(double v) {
    // The test comes before the cast because converting NaN, infinity or an out-of-range double to
    // an integer is undefined; the 2^62 limit also leaves headroom for later index sums.
    if (!std::isfinite(v) || v > kIntLimit || v < -kIntLimit) {
        throw CookError{kTooLarge};
    }
    return static_cast<int64_t>(v);
}

// Tells on which side of edge p-q the point lies, +1 to the left. The end points are put in a
// fixed order first, so two triangles sharing an edge in opposite directions compute the same e
// and get opposite signs. A point exactly on the edge is given a side by the edge direction: for
// (0,0) to (2,0) and the point (1,0), e is 0 and dx > 0 gives 1, while the reversed edge gives -1.
// Zero remains only when both ends coincide in x and y.
int edgeSign(const math::Vec3d& p, const math::Vec3d& q, double x, double y) {
    const bool flip = p.x > q.x || (p.x == q.x && p.y > q.y);
    const math::Vec3d& p0 = flip ? q : p;
    const math::Vec3d& p1 = flip ? p : q;
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double e = (y - p0.y) * dx - (x - p0.x) * dy;
    int s = 0;
    if (e > 0) {
        s = 1;
    } else if (e < 0) {
        s = -1;
    } else if (dy > 0) {
        s = -1;
    } else if (dx > 0) {
        s = 1;
    } else if (dy < 0) {
        s = 1;
    } else if (dx < 0) {
        s = -1;
    }
    return flip ? -s : s;
}

math::Vec3d triMin(const Tri& t) {
    return {std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
            std::min({t.a.z, t.b.z, t.c.z})};
}

math::Vec3d triMax(const Tri& t) {
    return {std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}),
            std::max({t.a.z, t.b.z, t.c.z})};
}

}  // namespace

bool columnCrossing(const Tri& t, double x, double y, double& z, int& orientation) {
    const int sab = edgeSign(t.a, t.b, x, y);
    if (sab == 0 || edgeSign(t.b, t.c, x, y) != sab || edgeSign(t.c, t.a, x, y) != sab) {
        return false;
    }
    const math::Vec3d& a = t.a;
    const math::Vec3d& b = t.b;
    const math::Vec3d& c = t.c;
    const double det = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
    if (det == 0) {
        return false;
    }
    // Weights of b and c at (x, y), used to interpolate z. For a = (0,0,0), b = (2,0,2), c =
    // (0,2,4) at (0.5, 0.5): det is 4, u and v are 0.25, and z is 0.5 + 1 = 1.5.
    const double u = ((c.y - a.y) * (x - a.x) - (y - a.y) * (c.x - a.x)) / det;
    const double v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
    z = (a.z + u * (b.z - a.z)) + v * (c.z - a.z);
    orientation = sab;
    return true;
}

// Converts a distance in voxels to a signed world value clamped at the band. With a voxel size of
// 0.1 and bandIn 3, an inside d of 2 gives -0.2 and an inside d of 3 or more gives -bandInWorld.
float bandValue(double d, bool inside, double voxelSize, int32_t bandIn, int32_t bandOut, float bandInWorld,
                float bandOutWorld) {
    // A voxel on the surface gets a tiny negative value whatever its crossing sign says, so it
    // counts as inside in tests against zero.
    if (d < 1e-10) {
        return static_cast<float>(voxelSize * -1.5e-6);
    }
    if (inside) {
        return d < static_cast<double>(bandIn) ? static_cast<float>(-(d * voxelSize)) : -bandInWorld;
    }
    return d < static_cast<double>(bandOut) ? static_cast<float>(d * voxelSize) : bandOutWorld;
}

void Sdf::build(TrackedVector<Tri>& triangles, int32_t bandOutVoxels, int32_t bandInVoxels, double voxel,
                const CookStop& stop) {
    bandOut = std::max(bandOutVoxels, 3);
    bandIn = std::max(bandInVoxels, 3);
    tris.swap(triangles);
    voxelSize = voxel;
    bandOutWorld = static_cast<float>(voxel * bandOut);
    bandInWorld = static_cast<float>(voxel * bandIn);
    maxBand = std::max(bandOut, bandIn);
    empty = tris.empty();
    // Old storage goes first: slotPairStart is filled by push_back and must start empty, and an
    // empty input leaves no stale bricks behind.
    release(brickSlots);
    release(values);
    release(pairs);
    release(slotPairStart);
    release(columnStart);
    release(columnTris);
    if (empty) {
        return;
    }

    double boxMin[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()};
    double boxMax[3] = {-boxMin[0], -boxMin[1], -boxMin[2]};
    const auto triCount = static_cast<int64_t>(tris.size());
    for (int64_t ti = 0; ti < triCount; ++ti) {
        checkStretch(stop, ti);
        const Tri& t = tris[static_cast<size_t>(ti)];
        const math::Vec3d tmin = triMin(t);
        const math::Vec3d tmax = triMax(t);
        for (int a = 0; a < 3; ++a) {
            boxMin[a] = std::min(boxMin[a], tmin[a]);
            boxMax[a] = std::max(boxMax[a], tmax[a]);
        }
    }
    double scale = 0;
    for (int a = 0; a < 3; ++a) {
        scale = std::max({scale, std::fabs(boxMin[a]), std::fabs(boxMax[a])});
    }
    double counts[3];
    for (int a = 0; a < 3; ++a) {
        // The margin of maxBand + 2 keeps the bricks and columns reached later inside the grid, as
        // addPairs widens a triangle by maxBand only. The shift by 3 floors, also below zero: a
        // boxMin of 0.5 with maxBand 3 gives lo = -5 and brick -1, where a division would give 0.
        lo[a] = checkedIndex(std::floor(boxMin[a]) - maxBand - 2);
        hi[a] = checkedIndex(std::ceil(boxMax[a]) + maxBand + 2);
        brickOrigin[a] = lo[a] >> 3;
        counts[a] = static_cast<double>(hi[a] >> 3) - static_cast<double>(brickOrigin[a]) + 1;
    }
    // The products are formed in double, where oversized grids cannot overflow; a passing brick
    // count fits the 32-bit slots.
    if (counts[0] * counts[1] * counts[2] > kMaxCount || counts[0] * counts[1] * 8 >= 268435457.0) {
        throw CookError{kTooLarge};
    }
    for (int a = 0; a < 3; ++a) {
        brickCount[a] = static_cast<int64_t>(counts[a]);
    }
    const int64_t bricks = brickCount[0] * brickCount[1] * brickCount[2];
    const int64_t nx = hi[0] - lo[0] + 1;
    const int64_t ny = hi[1] - lo[1] + 1;

    int64_t entries = 0;
    for (int64_t ti = 0; ti < triCount; ++ti) {
        checkStretch(stop, ti);
        const Tri& t = tris[static_cast<size_t>(ti)];
        const math::Vec3d tmin = triMin(t);
        const math::Vec3d tmax = triMax(t);
        entries += (static_cast<int64_t>(std::floor(tmax.x)) - static_cast<int64_t>(std::floor(tmin.x)) + 1) *
                   (static_cast<int64_t>(std::floor(tmax.y)) - static_cast<int64_t>(std::floor(tmin.y)) + 1);
        if (entries > static_cast<int64_t>(kMaxCount)) {
            throw CookError{kTooLarge};
        }
    }
    columnStart.clear();
    resizeLooking(columnStart, static_cast<size_t>(nx * ny + 1), stop);
    // Visits the columns under t; counts them, a step each.
    StopCounter steps(stop, kStepsPerLook);
    // Covers floor(min) to floor(max) on both axes: x from 0.2 to 2.7 visits columns 0, 1 and 2,
    // though 0 is not under it. columnCrossing sorts such extras out later.
    auto forColumns = [&](const Tri& t, auto&& visit) {
        const math::Vec3d tmin = triMin(t);
        const math::Vec3d tmax = triMax(t);
        const int64_t x0 = static_cast<int64_t>(std::floor(tmin.x));
        const int64_t y0 = static_cast<int64_t>(std::floor(tmin.y));
        const int64_t x1 = static_cast<int64_t>(std::floor(tmax.x));
        const int64_t y1 = static_cast<int64_t>(std::floor(tmax.y));
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                visit(columnIndex(x, y));
            }
        }
        steps.add(1 + (x1 - x0 + 1) * (y1 - y0 + 1));
    };
    // Counts go one place up so that the running sum turns them into starts: 2, 0 and 1 triangles
    // become 0, 2, 2, 3, and column c owns the entries from columnStart[c] up to columnStart[c +
    // 1].
    for (const Tri& t : tris) {
        forColumns(t, [&](int64_t c) { ++columnStart[static_cast<size_t>(c + 1)]; });
    }
    for (size_t c = 1; c < columnStart.size(); ++c) {
        checkStretch(stop, static_cast<int64_t>(c));
        columnStart[c] += columnStart[c - 1];
    }
    resizeLooking(columnTris, static_cast<size_t>(entries), stop);
    {
        TrackedVector<int32_t> cursor(columnStart.begin(), columnStart.end() - 1);
        for (size_t ti = 0; ti < tris.size(); ++ti) {
            forColumns(tris[ti], [&](int64_t c) {
                columnTris[static_cast<size_t>(cursor[static_cast<size_t>(c)]++)] = static_cast<int32_t>(ti);
            });
        }
    }

    // Pairs per run of triangles, each run in triangle order.
    const double reach = maxBand + kBrickHalfDiagonal + 1e-6;
    // Rounds up: 5000 triangles make (5000 + 2047) / 2048 = 3 runs. Each run has its own list, so
    // threads share no output and the order does not depend on scheduling.
    const int64_t runs = (static_cast<int64_t>(tris.size()) + kPairRun - 1) / kPairRun;
    TrackedVector<TrackedVector<Pair>> found(static_cast<size_t>(runs));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, runs, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t run = r.begin(); run != r.end(); ++run) {
            stop.check();
            StopCounter tests(stop, kStopStretch);
            const int64_t end = std::min(static_cast<int64_t>(tris.size()), (run + 1) * kPairRun);
            for (int64_t ti = run * kPairRun; ti < end; ++ti) {
                addPairs(ti, reach, found[static_cast<size_t>(run)], tests);
            }
        }
    });
    double total = 0;
    for (const TrackedVector<Pair>& run : found) {
        total += static_cast<double>(run.size());
    }
    if (total > kMaxCount) {
        throw CookError{kTooLarge};
    }

    // The runs come in triangle order: counting the pairs per brick gives the
    // slots, and a stable placement orders them by brick, then triangle.
    brickSlots.clear();
    resizeLooking(brickSlots, static_cast<size_t>(bricks), stop);
    for (const TrackedVector<Pair>& run : found) {
        for (const Pair& p : run) {
            ++brickSlots[static_cast<size_t>(p.brick)];
        }
        steps.add(static_cast<int64_t>(run.size()));
    }
    int32_t slots = 0;
    int32_t start = 0;
    // Replaces the counts by slots in place: counts 0, 3, 2 become -1, 0, 1, and slotPairStart
    // becomes 0, 3, 5 with the final push.
    for (int64_t brick = 0; brick < bricks; ++brick) {
        checkStretch(stop, brick);
        int32_t& b = brickSlots[static_cast<size_t>(brick)];
        if (b == 0) {
            b = -1;
            continue;
        }
        slotPairStart.push_back(start);
        start += b;
        b = slots++;
    }
    slotPairStart.push_back(start);
    {
        TrackedVector<int32_t> cursor(slotPairStart.begin(), slotPairStart.end() - 1);
        TrackedVector<Pair> sorted;
        resizeLooking(sorted, static_cast<size_t>(start), stop);
        for (TrackedVector<Pair>& run : found) {
            for (const Pair& p : run) {
                sorted[static_cast<size_t>(
                    cursor[static_cast<size_t>(brickSlots[static_cast<size_t>(p.brick)])]++)] = p;
            }
            steps.add(static_cast<int64_t>(run.size()));
            release(run);
        }
        pairs.swap(sorted);
    }
    resizeLooking(values, static_cast<size_t>(slots) * 512, stop);

    tbb::parallel_for(tbb::blocked_range<int64_t>(0, slots, 1), [&](const tbb::blocked_range<int64_t>& r) {
        BrickCandidates scratch;
        for (int64_t s = r.begin(); s != r.end(); ++s) {
            stop.check();
            fillBrick(s, scale, scratch);
        }
    });
    if (bricks > 0) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, bricks), [&](const tbb::blocked_range<int64_t>& r) {
            classifyFarBricks(r.begin(), r.end(), stop);
        });
    }
}

void Sdf::addPairs(int64_t ti, double reach, TrackedVector<Pair>& out, StopCounter& tests) const {
    const Tri& t = tris[static_cast<size_t>(ti)];
    const math::Vec3d tmin = triMin(t);
    const math::Vec3d tmax = triMax(t);
    int64_t b0[3];
    int64_t b1[3];
    for (int a = 0; a < 3; ++a) {
        b0[a] = (static_cast<int64_t>(std::floor(tmin[a])) - maxBand) >> 3;
        b1[a] = (static_cast<int64_t>(std::ceil(tmax[a])) + maxBand) >> 3;
    }
    for (int64_t bx = b0[0]; bx <= b1[0]; ++bx) {
        for (int64_t by = b0[1]; by <= b1[1]; ++by) {
            tests.add(b1[2] - b0[2] + 1);
            for (int64_t bz = b0[2]; bz <= b1[2]; ++bz) {
                const math::Vec3d centre{8.0 * static_cast<double>(bx) + 3.5,
                                         8.0 * static_cast<double>(by) + 3.5,
                                         8.0 * static_cast<double>(bz) + 3.5};
                // A voxel of the brick lies at most the half diagonal from its centre, so if one
                // is within maxBand of the triangle, the centre is within reach. Testing the
                // centre alone misses no needed brick, though it may admit a few extra.
                if (distanceToTri(t, centre) <= reach) {
                    out.push_back({brickIndex(bx, by, bz), static_cast<int32_t>(ti)});
                }
            }
        }
    }
}

void Sdf::clear() {
    release(tris);
    release(brickSlots);
    release(values);
    release(pairs);
    release(slotPairStart);
    release(columnStart);
    release(columnTris);
    empty = true;
}

void Sdf::brickFirstVoxel(int64_t brick, int64_t& x0, int64_t& y0, int64_t& z0) const {
    const int64_t cy = brickCount[1];
    const int64_t cz = brickCount[2];
    // Undoes brickIndex, where z runs fastest: with counts 2, 3, 4, brick 17 is 17 / 12 = 1, (17 /
    // 4) % 3 = 1 and 17 % 4 = 1 before the origin is added.
    x0 = (brick / (cy * cz) + brickOrigin[0]) * 8;
    y0 = ((brick / cz) % cy + brickOrigin[1]) * 8;
    z0 = (brick % cz + brickOrigin[2]) * 8;
}

void Sdf::fillBrick(int64_t slot, double scale, BrickCandidates& scratch) {
    const int32_t first = slotPairStart[static_cast<size_t>(slot)];
    const int32_t last = slotPairStart[static_cast<size_t>(slot) + 1];
    int64_t origin[3];
    brickFirstVoxel(pairs[static_cast<size_t>(first)].brick, origin[0], origin[1], origin[2]);

    double dist[512];
    brickDistances(tris, pairs.data() + first, last - first, origin, maxBand, scale, scratch, dist);

    float* out = values.data() + slot * 512;
    for (int64_t a = 0; a < 8; ++a) {
        for (int64_t b = 0; b < 8; ++b) {
            const int64_t x = origin[0] + a;
            const int64_t y = origin[1] + b;
            int c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            int total = 0;
            if (hasColumn(x, y)) {
                const int64_t col = columnIndex(x, y);
                for (int32_t e = columnStart[static_cast<size_t>(col)];
                     e < columnStart[static_cast<size_t>(col) + 1]; ++e) {
                    double h = 0;
                    int o = 0;
                    if (columnCrossing(tris[static_cast<size_t>(columnTris[static_cast<size_t>(e)])],
                                       static_cast<double>(x), static_cast<double>(y), h, o)) {
                        total += o;
                        for (int k = 0; k < 8; ++k) {
                            // c[k] sums the orientations of the crossings strictly below voxel k,
                            // total those of the whole column.
                            if (static_cast<double>(origin[2] + k) > h) {
                                c[k] += o;
                            }
                        }
                    }
                }
            }
            for (int k = 0; k < 8; ++k) {
                // Inside needs unbalanced crossings both below and above. Over a closed box with
                // -1 at the bottom and +1 at the top, total is 0 and c is -1 between them, so
                // inside, and 0 elsewhere. A single open sheet has total 1 with c either 0 or 1,
                // so it encloses nothing.
                const bool inside = c[k] != 0 && c[k] != total;
                out[a * 64 + b * 8 + k] = bandValue(dist[a * 64 + b * 8 + k], inside, voxelSize, bandIn,
                                                    bandOut, bandInWorld, bandOutWorld);
            }
        }
    }
}

// Looks at the stop by the bricks and by the column entries it reads.
void Sdf::classifyFarBricks(int64_t first, int64_t last, const CookStop& stop) {
    StopCounter steps(stop, kStepsPerLook);
    for (int64_t brick = first; brick < last; ++brick) {
        checkStretch(stop, brick);
        if (brickSlots[static_cast<size_t>(brick)] >= 0) {
            continue;
        }
        int64_t x0 = 0;
        int64_t y0 = 0;
        int64_t z0 = 0;
        // With no triangle within the band, the surface does not pass through the brick, so its
        // first voxel decides for all 512.
        brickFirstVoxel(brick, x0, y0, z0);
        // Bricks start at multiples of 8, so the first column can lie before lo; it then has no
        // entries and the brick stays outside.
        if (!hasColumn(x0, y0)) {
            continue;
        }
        const int64_t col = columnIndex(x0, y0);
        steps.add(columnStart[static_cast<size_t>(col) + 1] - columnStart[static_cast<size_t>(col)]);
        int below = 0;
        int total = 0;
        for (int32_t e = columnStart[static_cast<size_t>(col)]; e < columnStart[static_cast<size_t>(col) + 1];
             ++e) {
            double h = 0;
            int o = 0;
            if (columnCrossing(tris[static_cast<size_t>(columnTris[static_cast<size_t>(e)])],
                               static_cast<double>(x0), static_cast<double>(y0), h, o)) {
                total += o;
                if (static_cast<double>(z0) > h) {
                    below += o;
                }
            }
        }
        if (below != 0 && below != total) {
            brickSlots[static_cast<size_t>(brick)] = -2;
        }
    }
}

}  // namespace zv::geo::volume
