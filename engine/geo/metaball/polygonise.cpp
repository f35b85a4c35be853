/*
 * Builds a polygon surface where the summed field of the balls crosses 1, on a regular grid split
 * into blocks of 8 x 8 x 8 points. The scratch carries the state between the steps, which build on
 * each other: balls, grid axes, finishGrid, binBalls, sweep, placeVertices, then
 * blendBallAttribute. The sweep walks slabs of cells along x with two sample planes and two edge
 * maps alive, and records vertices only as integer keys. Positions are found later by bisecting
 * the field along the grid edge that a key names. Sampling, case codes, placement and blending run
 * in parallel, while the extraction that numbers the vertices is serial.
 */
#include "geo/metaball/polygonise.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "geo/metaball/case_table.h"

namespace zv::metaball {

namespace {

constexpr const char* kTooManyDivisions = "Too many grid divisions.";
// The limit for one axis; kMaxBlocks bounds the product of the three.
constexpr double kMaxCells = 1000000;
// Block indices stay below this, so they fit the int32_t entries of activeBlocks.
constexpr int64_t kMaxBlocks = int64_t{1} << 28;
constexpr int64_t kPointLimit = int64_t{1} << 31;
// Halving an edge 52 times narrows it to about the resolution of a double.
constexpr int kHalvings = 52;
constexpr int kMaxBlended = 16;

int64_t yzBlocks(const ConvertMetaScratch& s) {
    return s.blocks[1] * s.blocks[2];
}

// z runs fastest and x slowest, so the blocks of one bx are contiguous and start at bx * yzBlocks.
// samplePlane relies on this.
int64_t blockIndex(const ConvertMetaScratch& s, int64_t bx, int64_t by, int64_t bz) {
    return (bx * s.blocks[1] + by) * s.blocks[2] + bz;
}

int64_t yzBlockOf(const ConvertMetaScratch& s, int64_t y, int64_t z) {
    return (y >> 3) * s.blocks[2] + (z >> 3);
}

// The place of a point in its 8 x 8 tile: y = 10, z = 3 lies in tile (1, 0) at 2 * 8 + 3 = 19.
int64_t within(int64_t y, int64_t z) {
    return (y & 7) * 8 + (z & 7);
}

math::Vec3d gridPosition(const ConvertMetaScratch& s, int64_t x, int64_t y, int64_t z) {
    return {s.origin[0] + s.step[0] * static_cast<double>(x),
            s.origin[1] + s.step[1] * static_cast<double>(y),
            s.origin[2] + s.step[2] * static_cast<double>(z)};
}

// The sample of grid point (x, y, z) in its plane; exists is false when its
// yz block was not sampled (the sample then counts as 0).
float sampleAt(const ConvertMetaScratch& s, int64_t x, int64_t y, int64_t z, bool* exists = nullptr) {
    // Two planes alternate by the parity of x, so only the last two sampled planes can be read: x
    // and x + 1 during a slab.
    const SamplePlane& plane = s.planes[x & 1];
    const int32_t slot = plane.sampleSlots[static_cast<size_t>(yzBlockOf(s, y, z))];
    if (exists) {
        *exists = slot >= 0;
    }
    return slot < 0 ? 0.0f
                    : plane.samples[static_cast<size_t>(slot) * 64 + static_cast<size_t>(within(y, z))];
}

void resetEdgeMap(ConvertMetaScratch& s, EdgeMap& map) {
    map.chunkSlots.assign(static_cast<size_t>(yzBlocks(s)), -1);
    map.chunks.clear();
}

// Returns the vertex number stored for a grid point: slots 0 to 2 are the edges leaving it along
// x, y and z, slot 3 is the point itself, and -1 means no vertex yet. Tiles get their 64 * 4 = 256
// entries on first use. That growth may move the storage, so a returned reference must not be held
// across another call.
int32_t& edgeEntry(ConvertMetaScratch& s, int64_t x, int64_t y, int64_t z, int slot) {
    EdgeMap& map = s.edgeMaps[x & 1];
    int32_t& chunk = map.chunkSlots[static_cast<size_t>(yzBlockOf(s, y, z))];
    if (chunk < 0) {
        chunk = static_cast<int32_t>(map.chunks.size() / 256);
        map.chunks.resize(map.chunks.size() + 256, -1);
    }
    return map.chunks[static_cast<size_t>(chunk) * 256 + static_cast<size_t>(within(y, z)) * 4 +
                      static_cast<size_t>(slot)];
}

// The low two bits are left free for the slot, and decodeKey undoes the rest. With 4 cells on y
// and z, the y edge at (1, 2, 3) has the key 4 * ((1 * 5 + 2) * 5 + 3) + 1 = 153.
int64_t pointKey(const ConvertMetaScratch& s, int64_t x, int64_t y, int64_t z) {
    const int64_t ny = s.cells[1] + 1;
    const int64_t nz = s.cells[2] + 1;
    return 4 * ((x * ny + y) * nz + z);
}

// Counts a lookup per neighbour block of each block.
void numberCellBlocks(ConvertMetaScratch& s, int64_t x, StopCounter& steps) {
    s.cellBlockSlots.assign(static_cast<size_t>(yzBlocks(s)), -1);
    int32_t count = 0;
    for (int64_t by = 0; by < s.blocks[1]; ++by) {
        steps.add(8 * s.blocks[2]);
        for (int64_t bz = 0; bz < s.blocks[2]; ++bz) {
            bool active = false;
            // The cells of a block also use corners in the next block on y and z, and on x when x
            // is the last plane of its block. A cell block is therefore active when one of these
            // neighbours lists a ball, even if its own block lists none.
            for (const int64_t bx : {x >> 3, (x + 1) >> 3}) {
                for (int64_t dy = 0; dy < 2 && bx < s.blocks[0]; ++dy) {
                    for (int64_t dz = 0; dz < 2; ++dz) {
                        if (by + dy < s.blocks[1] && bz + dz < s.blocks[2] &&
                            s.blockSlots[static_cast<size_t>(blockIndex(s, bx, by + dy, bz + dz))] >= 0) {
                            active = true;
                        }
                    }
                }
            }
            if (active) {
                s.cellBlockSlots[static_cast<size_t>(by * s.blocks[2] + bz)] = count++;
            }
        }
    }
    // Starts as 0, the code that sweep skips; computeCaseCodes fills in 64 codes per active block.
    s.caseCodes.assign(static_cast<size_t>(count) * 64, 0);
}

bool rowHasCellBlock(const ConvertMetaScratch& s, int64_t by) {
    const auto first = s.cellBlockSlots.begin() + by * s.blocks[2];
    return std::any_of(first, first + s.blocks[2], [](int32_t slot) { return slot >= 0; });
}

// Turns the case code of a cell into polygons, creating shared vertices on demand. Vertex numbers
// count from 0 within the sweep; firstPoint only enters the check against the point limit.
class Extractor {
public:
    Extractor(ConvertMetaScratch& s, int64_t firstPoint) : s_(s), firstPoint_(firstPoint) {}

    void cell(int64_t x, int64_t y, int64_t z, int code) {
        const CasePolygons& row = kCasePolygons[static_cast<size_t>(code)];
        // A table row holds the polygon count, then for each polygon its size followed by that
        // many edge numbers. A row starting 1, 3 has one triangle whose edges sit at indices 2 to
        // 4.
        int at = 1;
        for (int p = 0; p < row[0]; ++p) {
            const int n = row[static_cast<size_t>(at++)];
            const size_t start = s_.polygonVertices.size();
            for (int i = 0; i < n; ++i) {
                const int32_t v = vertex(x, y, z, row[static_cast<size_t>(at + i)]);
                // Different edges can yield the same vertex when a grid point lies exactly on the
                // surface, so consecutive repeats are dropped here; emit handles a repeat across
                // the end and the start.
                if (s_.polygonVertices.size() == start || s_.polygonVertices.back() != v) {
                    s_.polygonVertices.push_back(v);
                }
            }
            at += n;
            emit(start);
        }
    }

private:
    int32_t vertex(int64_t x, int64_t y, int64_t z, int e) {
        const CubeEdge& edge = kCubeEdges[static_cast<size_t>(e)];
        int64_t sp[3] = {x + edge.dx, y + edge.dy, z + edge.dz};
        const bool startInside = sampleAt(s_, sp[0], sp[1], sp[2]) > 1.0f;
        int64_t op[3] = {sp[0], sp[1], sp[2]};
        // The edge crosses the surface, so exactly one end is inside. If the start is inside, the
        // outside end is one step further along the axis.
        if (startInside) {
            ++op[edge.axis];
        }
        bool exists = false;
        const float outside = sampleAt(s_, op[0], op[1], op[2], &exists);
        int64_t key = 0;
        int32_t* entry = nullptr;
        // An outside sample of exactly 1 puts the vertex on the grid point itself. Slot 3 makes
        // the edges that meet there share one vertex instead of creating several at the same
        // place.
        if (exists && outside == 1.0f) {
            key = 3 + pointKey(s_, op[0], op[1], op[2]);
            entry = &edgeEntry(s_, op[0], op[1], op[2], 3);
        } else {
            key = edge.axis + pointKey(s_, sp[0], sp[1], sp[2]);
            entry = &edgeEntry(s_, sp[0], sp[1], sp[2], edge.axis);
        }
        if (*entry < 0) {
            const auto number = static_cast<int64_t>(s_.vertexKeys.size());
            // Checked before the number is narrowed, so firstPoint plus a vertex number stays
            // within int32_t.
            if (firstPoint_ + number + 1 >= kPointLimit) {
                throw CookError{"Too many points."};
            }
            *entry = static_cast<int32_t>(number);
            s_.vertexKeys.push_back(key);
            s_.vertexStartInside.push_back(startInside ? 1 : 0);
        }
        return *entry;
    }

    // Drops a polygon that collapsed below three vertices.
    void emit(size_t start) {
        auto& list = s_.polygonVertices;
        size_t n = list.size() - start;
        // The list is a closed loop, so a last vertex equal to the first is redundant: 5, 7, 9, 5
        // becomes the triangle 5, 7, 9, while 5, 7, 5 shrinks to two and is removed.
        while (n > 2 && list[start + n - 1] == list[start]) {
            --n;
        }
        if (n <= 2) {
            list.resize(start);
            return;
        }
        list.resize(start + n);
        s_.polygonSizes.push_back(static_cast<int32_t>(n));
    }

    ConvertMetaScratch& s_;
    int64_t firstPoint_;
};

// Runs body(i) for every i in [0, n) in parallel; body returns the units of
// work it did, and each thread looks at the stop once per unitsPerLook
// units of its own.
template <class Body>
void parallelRange(int64_t n, const CookStop& stop, int64_t unitsPerLook, Body&& body) {
    if (n < 1) {
        return;
    }
    // Counters are per thread, so the workers count without sharing state.
    tbb::enumerable_thread_specific<StopCounter> counters(stop, unitsPerLook);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, n, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            StopCounter& units = counters.local();
            for (int64_t i = r.begin(); i < r.end(); ++i) {
                units.add(body(i));
            }
        },
        tbb::auto_partitioner());
}

// The balls listed in the block of that slot, 0 for none.
int64_t ballCount(const ConvertMetaScratch& s, int32_t slot) {
    return slot < 0 ? 0
                    : s.ballOffsets[static_cast<size_t>(slot) + 1] - s.ballOffsets[static_cast<size_t>(slot)];
}

// The inverse of pointKey plus its slot, valid only while s.cells is unchanged. With 5 points on y
// and z, key 153 gives k = 1 and q = 38, hence z = 3, y = 7 % 5 = 2 and x = 38 / 25 = 1.
void decodeKey(const ConvertMetaScratch& s, int64_t key, int64_t& k, int64_t& x, int64_t& y, int64_t& z) {
    const int64_t ny = s.cells[1] + 1;
    const int64_t nz = s.cells[2] + 1;
    k = key & 3;
    const int64_t q = key >> 2;
    z = q % nz;
    y = (q / nz) % ny;
    x = q / (nz * ny);
}

}  // namespace

// Starts from the inverted infinite box of a default ball, so without balls lo stays above hi.
void ballBox(const ConvertMetaScratch& s, math::Vec3d& lo, math::Vec3d& hi) {
    const Ball empty;
    lo = empty.boundsMin;
    hi = empty.boundsMax;
    for (const Ball& b : s.balls) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], b.boundsMin[a]);
            hi[a] = std::max(hi[a], b.boundsMax[a]);
        }
    }
}

void setUpGridAxis(ConvertMetaScratch& s, int axis, double lo, double hi, bool adjust,
                   const AxisSpacing& spacing) {
    double h = spacing.step;
    if (spacing.divisions) {
        h = (hi - lo) / static_cast<double>(std::max<int64_t>(spacing.count, 1));
        // A box without extent would give a step of 0, and the divisions below need a positive
        // one.
        if (!(h > 0)) {
            h = 1;
        }
    }
    // First and last grid lines in whole steps. The 1e-6 tolerance keeps rounding from adding a
    // cell: lo / h = 2.9999999 counts as 3, and hi / h = 5.0000001 counts as 5.
    const double first = std::floor(lo / h + 1e-6);
    double n = std::ceil(hi / h - 1e-6) - first;
    // Adjusting puts the grid lines on multiples of h, so the grid may reach past the box;
    // otherwise the step is changed to fit the box exactly. For lo = 0.3, hi = 1.9 and h = 0.5, n
    // is 4: adjusted, the grid runs from 0 to 2 by 0.5; otherwise from 0.3 to 1.9 by 0.4.
    if (adjust) {
        s.origin[axis] = first * h;
        s.step[axis] = h;
    } else {
        s.origin[axis] = lo;
        s.step[axis] = n >= 1 && hi > lo ? (hi - lo) / n : h;
    }
    n = std::max(1.0, n);
    // NaN fails here too.
    if (!(n <= kMaxCells)) {
        throw CookError{kTooManyDivisions};
    }
    s.cells[axis] = static_cast<int64_t>(n);
    // Blocks cover points, of which there is one more than cells: 7 cells fit one block, 8 cells
    // need two.
    s.blocks[axis] = (s.cells[axis] + 8) / 8;
}

// Must follow setUpGridAxis for all three axes, since it multiplies their block counts, and
// precede binBalls, which expects the slots at -1 and the active list empty.
void finishGrid(ConvertMetaScratch& s) {
    const int64_t total = s.blocks[0] * s.blocks[1] * s.blocks[2];
    if (total > kMaxBlocks) {
        throw CookError{kTooManyDivisions};
    }
    s.blockSlots.assign(static_cast<size_t>(total), -1);
    s.activeBlocks.clear();
}

void binBalls(ConvertMetaScratch& s, const CookStop& stop) {
    TrackedVector<int32_t> counts;
    // A step per block that a ball reaches.
    StopCounter steps(stop, kStepsPerLook);
    // The first pass numbers the blocks reached and counts their balls; the second visits the same
    // blocks in the same order and writes the indices. Within a block the balls therefore stay in
    // ascending order.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t b = 0; b < s.balls.size(); ++b) {
            const Ball& ball = s.balls[b];
            int64_t first[3];
            int64_t last[3];
            bool reaches = true;
            for (int a = 0; a < 3; ++a) {
                const double u0 = (ball.boundsMin[a] - s.origin[a]) / s.step[a];
                const double u1 = (ball.boundsMax[a] - s.origin[a]) / s.step[a];
                // Block b is taken to span 8b to 8b + 8, its far border included, because
                // placeVertices bisects the edge from point 8b + 7 to 8b + 8 with the list of
                // block b. A ball from 9 to 17 grid steps gets f = ceil(0.125) = 1 and l =
                // floor(2.125) = 2.
                const double f = std::max(0.0, std::ceil((u0 - 8) * 0.125));
                const double l = std::min(static_cast<double>(s.blocks[a] - 1), std::floor(u1 * 0.125));
                // Fails for a ball beside the grid and for one whose box is still the inverted
                // default.
                if (!(f <= l)) {
                    reaches = false;
                    break;
                }
                first[a] = static_cast<int64_t>(f);
                last[a] = static_cast<int64_t>(l);
            }
            if (!reaches) {
                continue;
            }
            for (int64_t bx = first[0]; bx <= last[0]; ++bx) {
                for (int64_t by = first[1]; by <= last[1]; ++by) {
                    steps.add(last[2] - first[2] + 1);
                    for (int64_t bz = first[2]; bz <= last[2]; ++bz) {
                        int32_t& slot = s.blockSlots[static_cast<size_t>(blockIndex(s, bx, by, bz))];
                        if (slot < 0) {
                            slot = static_cast<int32_t>(s.activeBlocks.size());
                            s.activeBlocks.push_back(static_cast<int32_t>(blockIndex(s, bx, by, bz)));
                            counts.push_back(0);
                        }
                        if (pass == 1) {
                            s.ballIndices[static_cast<size_t>(s.ballOffsets[static_cast<size_t>(slot)] +
                                                              counts[static_cast<size_t>(slot)])] =
                                static_cast<int32_t>(b);
                        }
                        ++counts[static_cast<size_t>(slot)];
                    }
                }
            }
        }
        if (pass == 0) {
            // Running sums turn counts into ranges: 2, 3, 1 gives the offsets 0, 2, 5, 6. The
            // counts are then zeroed to serve as write positions in the second pass.
            s.ballOffsets.assign(s.activeBlocks.size() + 1, 0);
            for (size_t i = 0; i < s.activeBlocks.size(); ++i) {
                s.ballOffsets[i + 1] = s.ballOffsets[i] + counts[i];
            }
            s.ballIndices.assign(static_cast<size_t>(s.ballOffsets.back()), 0);
            std::fill(counts.begin(), counts.end(), 0);
        }
    }
}

// Sums only the balls listed for the block, so p must lie in it or on its far border; elsewhere
// contributing balls could be absent from the list.
double blockField(const ConvertMetaScratch& s, int64_t block, const math::Vec3d& p) {
    const int32_t slot = s.blockSlots[static_cast<size_t>(block)];
    double sum = 0;
    if (slot < 0) {
        return sum;
    }
    for (int32_t i = s.ballOffsets[static_cast<size_t>(slot)];
         i < s.ballOffsets[static_cast<size_t>(slot) + 1]; ++i) {
        sum += s.balls[static_cast<size_t>(s.ballIndices[static_cast<size_t>(i)])].field(p, nullptr);
    }
    return sum;
}

// Replaces the plane of x - 2, which shares its parity. Active tiles are listed serially first, so
// that each parallel task owns one tile of 64 samples and writes nothing else.
void samplePlane(ConvertMetaScratch& s, int64_t x, const CookStop& stop) {
    SamplePlane& plane = s.planes[x & 1];
    plane.sampleSlots.assign(static_cast<size_t>(yzBlocks(s)), -1);
    TrackedVector<int64_t> listed;
    const int64_t bx = x >> 3;
    for (int64_t i = 0; i < yzBlocks(s); ++i) {
        checkStretch(stop, i);
        if (s.blockSlots[static_cast<size_t>(bx * yzBlocks(s) + i)] >= 0) {
            plane.sampleSlots[static_cast<size_t>(i)] = static_cast<int32_t>(listed.size());
            listed.push_back(i);
        }
    }
    // Places of a border tile that lie past the grid are not computed and keep this 0.
    plane.samples.assign(listed.size() * 64, 0.0f);
    // Units: the field's terms, 64 samples times the block's balls.
    parallelRange(static_cast<int64_t>(listed.size()), stop, kStopStretch, [&](int64_t n) {
        const int64_t i = listed[static_cast<size_t>(n)];
        const int64_t by = i / s.blocks[2];
        const int64_t bz = i % s.blocks[2];
        float* out = plane.samples.data() + n * 64;
        for (int64_t h = 0; h < 8; ++h) {
            for (int64_t j = 0; j < 8; ++j) {
                const int64_t y = 8 * by + h;
                const int64_t z = 8 * bz + j;
                if (y <= s.cells[1] && z <= s.cells[2]) {
                    out[h * 8 + j] =
                        static_cast<float>(blockField(s, bx * yzBlocks(s) + i, gridPosition(s, x, y, z)));
                }
            }
        }
        return 64 * ballCount(s, s.blockSlots[static_cast<size_t>(bx * yzBlocks(s) + i)]);
    });
}

void computeCaseCodes(ConvertMetaScratch& s, int64_t x, const CookStop& stop) {
    // Units: a row's samples, eight a cell.
    parallelRange(s.cells[1], stop, kStepsPerLook, [&](int64_t y) {
        for (int64_t z = 0; z < s.cells[2]; ++z) {
            const int32_t slot = s.cellBlockSlots[static_cast<size_t>(yzBlockOf(s, y, z))];
            if (slot < 0) {
                continue;
            }
            int code = 0;
            for (int c = 0; c < 8; ++c) {
                // Bit 0 of c steps in x, bit 1 in y and bit 2 in z: corner 5 is (x + 1, y, z + 1),
                // and if it alone is inside, the code is 32. Both planes of the slab must be
                // sampled by now.
                if (sampleAt(s, x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1)) > 1.0f) {
                    code |= 1 << c;
                }
            }
            // A cell wholly inside has no surface either, so 255 is stored as 0 and sweep needs a
            // single test.
            s.caseCodes[static_cast<size_t>(slot) * 64 + static_cast<size_t>(within(y, z))] =
                static_cast<uint8_t>(code == 255 ? 0 : code);
        }
        return 8 * s.cells[2];
    });
}

void sweep(ConvertMetaScratch& s, int64_t firstPoint, int64_t expectedPoints, const CookStop& stop) {
    s.vertexKeys.clear();
    s.vertexStartInside.clear();
    s.polygonSizes.clear();
    s.polygonVertices.clear();
    const auto expected = static_cast<size_t>(std::max<int64_t>(expectedPoints, 0));
    s.vertexKeys.reserve(expected);
    s.vertexStartInside.reserve(expected);
    s.polygonSizes.reserve(expected);
    s.polygonVertices.reserve(expected * 4);
    // Plane 0 is prepared ahead, as each slab only samples its far plane x + 1.
    samplePlane(s, 0, stop);
    resetEdgeMap(s, s.edgeMaps[0]);
    Extractor extractor(s, firstPoint);
    // A step per block of a slab and per cell of its rows.
    StopCounter steps(stop, kStepsPerLook);
    for (int64_t x = 0; x < s.cells[0]; ++x) {
        samplePlane(s, x + 1, stop);
        // Only the map of the far plane is cleared. The near one keeps the vertices the previous
        // slab made on the shared plane, which is how neighbouring slabs connect.
        resetEdgeMap(s, s.edgeMaps[(x + 1) & 1]);
        numberCellBlocks(s, x, steps);
        computeCaseCodes(s, x, stop);
        for (int64_t y = 0; y < s.cells[1]; ++y) {
            if ((y & 7) == 0 && !rowHasCellBlock(s, y >> 3)) {
                steps.add(s.blocks[2]);
                // Jumps to the last row of the block, and the loop's increment then enters the
                // next: 8 becomes 15, then 16.
                y |= 7;
                continue;
            }
            steps.add(s.cells[2]);
            for (int64_t z = 0; z < s.cells[2];) {
                const int32_t slot = s.cellBlockSlots[static_cast<size_t>(yzBlockOf(s, y, z))];
                if (slot < 0) {
                    z = (z | 7) + 1;
                    continue;
                }
                const int code =
                    s.caseCodes[static_cast<size_t>(slot) * 64 + static_cast<size_t>(within(y, z))];
                if (code != 0) {
                    // Runs serially, because vertices are numbered in the order they are first met
                    // and the lists are shared.
                    extractor.cell(x, y, z, code);
                }
                ++z;
            }
        }
    }
}

// To be called only after sweep; placeVertices and blendBallAttribute work from the keys, the
// block slots and the ball lists, which are kept.
void releaseSweepBuffers(ConvertMetaScratch& s) {
    s.cellBlockSlots.clear();
    s.caseCodes.clear();
    for (SamplePlane& plane : s.planes) {
        plane = SamplePlane();
    }
    for (EdgeMap& map : s.edgeMaps) {
        map = EdgeMap();
    }
}

void placeVertices(ConvertMetaScratch& s, bool normals, const CookStop& stop) {
    const auto count = static_cast<int64_t>(s.vertexKeys.size());
    s.positions.resize(static_cast<size_t>(count) * 3);
    s.normals.resize(normals ? static_cast<size_t>(count) * 3 : 0);
    // Units: the field's terms, per halving and for the gradient.
    parallelRange(count, stop, kStopStretch, [&](int64_t v) -> int64_t {
        int64_t k = 0;
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        decodeKey(s, s.vertexKeys[static_cast<size_t>(v)], k, x, y, z);
        // The block of the edge's start point serves the whole edge, since binBalls also lists the
        // balls that touch its far border.
        const int64_t block = blockIndex(s, x >> 3, y >> 3, z >> 3);
        const int64_t terms = ballCount(s, s.blockSlots[static_cast<size_t>(block)]);
        math::Vec3d p0 = gridPosition(s, x, y, z);
        math::Vec3d position = p0;
        // Slot 3 is a vertex on the grid point itself, so there is nothing to bisect.
        if (k != 3) {
            math::Vec3d p1 = p0;
            p1[static_cast<int>(k)] += s.step[k];
            const bool startInside = s.vertexStartInside[static_cast<size_t>(v)] != 0;
            for (int step = 0; step < kHalvings; ++step) {
                const math::Vec3d m = (p0 + p1) * 0.5;
                // p0 stays on the start's side of the surface and p1 on the other, whichever of
                // them is inside.
                if ((blockField(s, block, m) > 1) == startInside) {
                    p0 = m;
                } else {
                    p1 = m;
                }
            }
            position = (p0 + p1) * 0.5;
        }
        float* out = s.positions.data() + v * 3;
        for (int a = 0; a < 3; ++a) {
            out[a] = static_cast<float>(position[a]);
        }
        if (!normals) {
            return kHalvings * terms;
        }
        math::Vec3d g{0, 0, 0};
        const int32_t slot = s.blockSlots[static_cast<size_t>(block)];
        for (int32_t i = slot < 0 ? 0 : s.ballOffsets[static_cast<size_t>(slot)];
             slot >= 0 && i < s.ballOffsets[static_cast<size_t>(slot) + 1]; ++i) {
            math::Vec3d gi;
            s.balls[static_cast<size_t>(s.ballIndices[static_cast<size_t>(i)])].field(position, &gi);
            g += gi;
        }
        const double len2 = g.x * g.x + g.y * g.y + g.z * g.z;
        // The gradient points towards the higher field, so it is negated to make normals point out
        // of the surface. A zero gradient gives a zero normal instead of a division by zero.
        const math::Vec3d n = len2 > 0 ? g * (-1 / std::sqrt(len2)) : math::Vec3d{0, 0, 0};
        float* nout = s.normals.data() + v * 3;
        for (int a = 0; a < 3; ++a) {
            nout[a] = static_cast<float>(n[a]);
        }
        return (kHalvings + 1) * terms;
    });
}

void blendBallAttribute(const ConvertMetaScratch& s, geo::Attribute& attribute, int64_t firstNew,
                        int64_t newPoints, int64_t count, const TrackedVector<double>& values,
                        const CookStop& stop) {
    const int64_t t = std::min<int64_t>(count, kMaxBlended);
    // Blended tuples, then one flag per point: whether any weight was not 0.
    TrackedVector<double> blended(static_cast<size_t>(newPoints * t));
    TrackedVector<uint8_t> weighted(static_cast<size_t>(newPoints), 0);
    // Units: the field's terms.
    parallelRange(newPoints, stop, kStopStretch, [&](int64_t i) -> int64_t {
        int64_t k = 0;
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        decodeKey(s, s.vertexKeys[static_cast<size_t>(i)], k, x, y, z);
        const int32_t slot = s.blockSlots[static_cast<size_t>(blockIndex(s, x >> 3, y >> 3, z >> 3))];
        if (slot < 0) {
            return 1;
        }
        const float* pf = s.positions.data() + i * 3;
        const math::Vec3d p{pf[0], pf[1], pf[2]};
        double wsum = 0;
        double acc[kMaxBlended] = {};
        for (int32_t j = s.ballOffsets[static_cast<size_t>(slot)];
             j < s.ballOffsets[static_cast<size_t>(slot) + 1]; ++j) {
            const int32_t b = s.ballIndices[static_cast<size_t>(j)];
            const double w = s.balls[static_cast<size_t>(b)].field(p, nullptr);
            if (w == 0) {
                continue;
            }
            wsum += w;
            for (int64_t c = 0; c < t; ++c) {
                acc[c] += values[static_cast<size_t>(b * count + c)] * w;
            }
        }
        // No ball contributes, or positive and negative weights cancel; the point stays unflagged
        // and keeps the value the attribute already has.
        if (wsum == 0) {
            return ballCount(s, slot);
        }
        weighted[static_cast<size_t>(i)] = 1;
        for (int64_t c = 0; c < t; ++c) {
            blended[static_cast<size_t>(i * t + c)] = acc[c] / wsum;
        }
        return ballCount(s, slot);
    });
    // The attribute is written on the calling thread only; vertex i of the sweep is point firstNew
    // + i.
    for (int64_t i = 0; i < newPoints; ++i) {
        checkStretch(stop, i);
        if (weighted[static_cast<size_t>(i)]) {
            for (int64_t c = 0; c < t; ++c) {
                attribute.setFromDouble(firstNew + i, c, blended[static_cast<size_t>(i * t + c)]);
            }
        }
    }
}

}  // namespace zv::metaball
