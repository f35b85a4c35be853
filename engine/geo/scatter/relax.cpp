/*
 * Pushes overlapping points apart along the geometry they lie on. relaxPoints first runs setup,
 * which turns the density at each point into a disc radius and gives the point a position and
 * normal. Each iteration then sorts the points into hashed grid cells, lets displace sum the
 * pushes from overlapping neighbours, and lets project bring the moved points back onto a
 * primitive. The working arrays live in ScatterScratch. Radii stay as setup left them, so the cell
 * size taken from the largest one holds for every iteration.
 */
#include "geo/scatter/relax.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/cook_stop_work.h"
#include "core/math/mix64.h"
#include "core/page_values.h"
#include "geo/scatter/parallel_steps.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {

namespace {

// keyOf sets no bit above bit 62, so no cell can have this key.
constexpr uint64_t kEmptyKey = ~uint64_t{0};
// In hexagonal packing a disc of radius r takes up an area of 2 * sqrt(3) * r^2.
constexpr double kTwoSqrt3 = 3.4641016151377544;

// Hash table from cell key to cell number, with linear probing, over arrays borrowed from the
// scratch. mask is the capacity less one, and the capacity must be a power of two. Cell k holds
// the entries of sortedOrder from starts[k] up to, but not including, starts[k + 1].
struct CellTable {
    TrackedVector<uint64_t>& keys;
    TrackedVector<int32_t>& values;
    TrackedVector<int32_t>& starts;
    uint64_t mask = 0;

    static uint64_t hash(uint64_t k) {
        // The mask keeps only low bits, so the high bits, where x sits in the key, have to be
        // folded down.
        const uint64_t h = (k ^ (k >> 33)) * 0xff51afd7ed558ccdull;
        return h ^ (h >> 33);
    }

    // The cell of key, or -1.
    int32_t find(uint64_t key) const {
        // The search ends because an empty slot always exists: buildCells allots at least twice as
        // many slots as there are cells.
        for (uint64_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            if (keys[slot] == kEmptyKey) {
                return -1;
            }
            if (keys[slot] == key) {
                return values[slot];
            }
        }
    }

    // Does not look for an equal key, so each key may be inserted only once.
    void insert(uint64_t key, int32_t cell) {
        uint64_t slot = hash(key) & mask;
        while (keys[slot] != kEmptyKey) {
            slot = (slot + 1) & mask;
        }
        keys[slot] = key;
        values[slot] = cell;
    }
};

// Cell numbers as two's-complement words, so that neighbours wrap instead
// of overflowing; only their low 21 bits make the key.
struct CellIndex {
    uint64_t x;
    uint64_t y;
    uint64_t z;
};

// Floor, not truncation: with cell = 1, -0.5 belongs to cell -1, while truncation would put it in
// cell 0 together with 0.5.
uint64_t cellNumber(float x, double cell) {
    return static_cast<uint64_t>(fromDouble<long long>(std::floor(static_cast<double>(x) / cell)));
}

CellIndex cellOf(const math::Vec3f& p, double cell) {
    return {cellNumber(p.x, cell), cellNumber(p.y, cell), cellNumber(p.z, cell)};
}

uint64_t keyOf(const CellIndex& c) {
    constexpr uint64_t kField = (uint64_t{1} << 21) - 1;
    // Cells 2^21 apart along an axis share a key. That only costs extra tests, since displace
    // checks the real distance.
    const uint64_t key = ((static_cast<uint64_t>(c.x) & kField) << 42) |
                         ((static_cast<uint64_t>(c.y) & kField) << 21) |
                         (static_cast<uint64_t>(c.z) & kField);
    // Flips the top bit of each field so that negative cells sort before positive ones: -1 becomes
    // 0x0fffff and 0 becomes 0x100000.
    return key ^ 0x4000020000100000ull;
}

math::Vec3d wide(const math::Vec3f& v) {
    return {v.x, v.y, v.z};
}

math::Vec3f narrow(const math::Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// A direction that depends only on the pair.
math::Vec3d pairDirection(int64_t i, int64_t j) {
    // Ordering the indices makes (i, j) and (j, i) hash alike, so both points of a coincident pair
    // get the same vector and displace can send them opposite ways by sign alone.
    const auto lo = static_cast<uint64_t>(std::min(i, j));
    const auto hi = static_cast<uint64_t>(std::max(i, j));
    const uint64_t h1 = lo ^ math::mix64(hi + kGamma);
    const uint64_t h2 = math::mix64(h1 + kGamma);
    math::Vec3d e;
    for (int k = 1; k <= 3; ++k) {
        e[k - 1] = unitOf(math::mix64(h2 + static_cast<uint64_t>(k) * kGamma)) - 0.5;
    }
    return e;
}

struct Relaxer {
    ScatterScratch& s;
    const InputSurface& surface;
    const DensityContext& density;
    const NormalSource& normals;
    const RelaxSettings& settings;
    double cell = 0;

    // Position and normal of point i from its coordinates.
    void place(int64_t i, const PrimRecord& prim, const math::Vec3d* p, const math::Vec3d* geometric) {
        const int32_t n = prim.vertexCount;
        const double u = s.pointU[static_cast<size_t>(i)];
        const double v = s.pointV[static_cast<size_t>(i)];
        VertexBuffer<double> w(n);
        vertexWeights(prim.shape, n, w.data(), u, v);
        s.position[static_cast<size_t>(i)] = n > 0 ? narrow(positionAt(w.data(), p, n)) : math::Vec3f{};
        s.normal[static_cast<size_t>(i)] = narrow(surfaceNormal(normals, prim, p, geometric, u, v));
    }

    // The steps of setup, displace and project: the vertices walked, the
    // cells looked up and the neighbours tested.
    int64_t setup(int64_t i) {
        const int32_t slot = s.pointPrim[static_cast<size_t>(i)];
        const PrimRecord prim = surface.record(slot);
        VertexBuffer<math::Vec3d> p(prim.vertexCount);
        surface.gather(prim, p.data());
        const double d = densityAtPoint(density, slot, true, s.pointU[static_cast<size_t>(i)],
                                        s.pointV[static_cast<size_t>(i)]);
        double r = 0;
        // Zero, negative and NaN densities all start from an infinite radius. With a positive
        // scale a maximum cuts it down; without a maximum it ends as 0 below.
        if (!(d > 0)) {
            r = std::numeric_limits<double>::infinity();
        } else if (std::isinf(d)) {
            r = 0;
        } else {
            // On a curve the discs touch at a spacing of 1 / d, so density 4 gives 0.125. On a
            // surface each disc gets an area of 1 / d, so density 1 gives about 0.537.
            r = prim.shape == PrimShape::Curve ? 0.5 / d : std::sqrt(1 / (d * kTwoSqrt3));
        }
        r *= settings.radius.scale;
        if (settings.radius.useMax && settings.radius.maxRadius < r) {
            r = settings.radius.maxRadius;
        }
        // A point of radius 0 never moves, because displace limits the move to the radius, but it
        // still pushes points whose discs cover it.
        s.radius[static_cast<size_t>(i)] = std::isfinite(r) && r > 0 ? static_cast<float>(r) : 0.0f;
        place(i, prim, p.data(), nullptr);
        return prim.vertexCount;
    }

    int64_t displace(int64_t i, const CellTable& table) {
        const math::Vec3d pi = wide(s.position[static_cast<size_t>(i)]);
        const math::Vec3d ni = wide(s.normal[static_cast<size_t>(i)]);
        const double ri = s.radius[static_cast<size_t>(i)];
        const CellIndex c = cellOf(s.position[static_cast<size_t>(i)], cell);
        int64_t steps = 27;
        math::Vec3d D;
        // Counts -1, 0, 1 in wrapping arithmetic. One cell each way is enough: a cell is twice the
        // largest radius wide, and no two discs overlap from further apart.
        for (uint64_t dx = ~uint64_t{0}; dx != 2; ++dx) {
            for (uint64_t dy = ~uint64_t{0}; dy != 2; ++dy) {
                for (uint64_t dz = ~uint64_t{0}; dz != 2; ++dz) {
                    const int32_t found = table.find(keyOf({c.x + dx, c.y + dy, c.z + dz}));
                    if (found < 0) {
                        continue;
                    }
                    steps += s.cellStarts[static_cast<size_t>(found) + 1] -
                             s.cellStarts[static_cast<size_t>(found)];
                    for (int32_t a = s.cellStarts[static_cast<size_t>(found)];
                         a < s.cellStarts[static_cast<size_t>(found) + 1]; ++a) {
                        const int32_t j = s.sortedOrder[static_cast<size_t>(a)];
                        if (j == i || (settings.ownPrimitive && s.pointPrim[static_cast<size_t>(j)] !=
                                                                    s.pointPrim[static_cast<size_t>(i)])) {
                            continue;
                        }
                        const math::Vec3d delta = pi - wide(s.position[static_cast<size_t>(j)]);
                        const double dist = math::length(delta);
                        const double R = ri + s.radius[static_cast<size_t>(j)];
                        if (dist >= R) {
                            continue;
                        }
                        // Each point takes half of the overlap: with R = 1 and dist = 0.6 both
                        // move 0.2 and end up 1 apart. Closer than this threshold, delta is too
                        // short to give a usable direction.
                        if (dist > R * 1e-12) {
                            D += delta * ((R - dist) * 0.5 / dist);
                            continue;
                        }
                        const math::Vec3d e = pairDirection(i, j);
                        // Only the part of e across the normal is used, scaled to half of R. An e
                        // parallel to the normal gives no push.
                        const math::Vec3d et = e - ni * math::dot(e, ni);
                        const double l2 = math::lengthSquared(et);
                        if (l2 > 0) {
                            D += et * (R * (i < j ? 0.5 : -0.5) / std::sqrt(l2));
                        }
                    }
                }
            }
        }
        // Pushes from neighbours on a bent surface can point off it; only the tangential part is
        // kept. On curves the normal is zero and nothing is taken away.
        D -= ni * math::dot(D, ni);
        const double l2 = math::lengthSquared(D);
        // Many neighbours can add up to a long push, so a single move is held to the point's own
        // radius.
        if (l2 > 0 && ri < std::sqrt(l2)) {
            D *= ri / std::sqrt(l2);
        }
        s.displacement[static_cast<size_t>(i)] = narrow(D);
        return steps;
    }

    int64_t project(int64_t i) {
        const math::Vec3f& d = s.displacement[static_cast<size_t>(i)];
        // An unmoved point keeps its stored coordinates exactly, with no projection to disturb
        // them.
        if (d.x == 0 && d.y == 0 && d.z == 0) {
            return 1;
        }
        const math::Vec3d q = wide(s.position[static_cast<size_t>(i)]) + wide(d);
        ClosestHit hit;
        int64_t steps = 0;
        if (settings.ownPrimitive) {
            const int32_t slot = s.pointPrim[static_cast<size_t>(i)];
            const PrimRecord prim = surface.record(slot);
            VertexBuffer<math::Vec3d> p(prim.vertexCount);
            surface.gather(prim, p.data());
            closestOnPrimitive(prim.vertexCount, prim.shape, p.data(), q, hit);
            steps = prim.vertexCount;
            // Without a closest point, the point stays where it was.
            if (hit.sub < 0) {
                return steps;
            }
            hit.slot = slot;
        } else {
            // The search covers the whole surface, so the point may change to another primitive
            // here.
            const ClosestResult closest = s.bvh.closestPrimitive(q, surface);
            hit = closest.hit;
            steps = closest.tested;
            if (hit.slot < 0) {
                return steps;
            }
        }
        const PrimRecord prim = surface.record(hit.slot);
        VertexBuffer<math::Vec3d> p(prim.vertexCount);
        surface.gather(prim, p.data());
        const UvNormal uvn = closestToUV(prim.shape, prim.vertexCount, hit, p.data(), q);
        float& u = s.pointU[static_cast<size_t>(i)];
        float& v = s.pointV[static_cast<size_t>(i)];
        s.pointPrim[static_cast<size_t>(i)] = hit.slot;
        u = static_cast<float>(uvn.u);
        v = static_cast<float>(uvn.v);
        if (prim.shape == PrimShape::Triangle) {
            // Rounding to float can lift the sum past 1, where vertexWeights would mirror the
            // point. v steps down one float at a time until the stored pair lies in the triangle
            // again.
            while (static_cast<double>(u) + static_cast<double>(v) > 1) {
                v = std::nextafterf(v, 0.0f);
            }
        }
        place(i, prim, p.data(), &uvn.normal);
        return steps + prim.vertexCount;
    }
};

void buildCells(ScatterScratch& s, int64_t n, double cell, const CookStop& stop, CellTable& table) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i < r.end(); ++i) {
            checkStretch(stop, i);
            s.gridKeys[static_cast<size_t>(i)] = cellKey(s.position[static_cast<size_t>(i)], cell);
        }
    });
    std::iota(s.sortedOrder.begin(), s.sortedOrder.end(), 0);
    // (key, index) orders every pair, so any sort gives the one order.
    tbb::parallel_sort(s.sortedOrder.begin(), s.sortedOrder.end(), [&](int32_t a, int32_t b) {
        const uint64_t ka = s.gridKeys[static_cast<size_t>(a)];
        const uint64_t kb = s.gridKeys[static_cast<size_t>(b)];
        return ka != kb ? ka < kb : a < b;
    });
    // The table does not grow, so the distinct keys are counted before it is sized.
    int64_t cells = 0;
    for (int64_t a = 0; a < n; ++a) {
        checkStretch(stop, a);
        cells += a == 0 || s.gridKeys[static_cast<size_t>(s.sortedOrder[static_cast<size_t>(a)])] !=
                               s.gridKeys[static_cast<size_t>(s.sortedOrder[static_cast<size_t>(a - 1)])];
    }
    // 100 cells need 200 slots and get 256.
    uint64_t capacity = 64;
    while (capacity < static_cast<uint64_t>(2 * cells)) {
        capacity *= 2;
    }
    s.cellKeys.assign(capacity, kEmptyKey);
    // Old values may remain, as find reads a value only where the key matches.
    s.cellValues.resize(capacity);
    s.cellStarts.clear();
    table.mask = capacity - 1;
    for (int64_t a = 0; a < n; ++a) {
        checkStretch(stop, a);
        const uint64_t key = s.gridKeys[static_cast<size_t>(s.sortedOrder[static_cast<size_t>(a)])];
        if (a == 0 || key != s.gridKeys[static_cast<size_t>(s.sortedOrder[static_cast<size_t>(a - 1)])]) {
            table.insert(key, static_cast<int32_t>(s.cellStarts.size()));
            s.cellStarts.push_back(static_cast<int32_t>(a));
        }
    }
    // The end of the last cell: sorted keys A, A, B give the starts 0, 2, 3.
    s.cellStarts.push_back(static_cast<int32_t>(n));
}

}  // namespace

uint64_t cellKey(const math::Vec3f& p, double cell) {
    return keyOf(cellOf(p, cell));
}

void relaxPoints(ScatterScratch& s, const InputSurface& surface, int64_t slotCount,
                 const DensityContext& density, const NormalSource& normals, const RelaxSettings& settings) {
    const auto n = static_cast<int64_t>(s.pointPrim.size());
    const auto size = static_cast<size_t>(n);
    s.radius.resize(size);
    s.position.resize(size);
    s.normal.resize(size);
    s.displacement.resize(size);
    s.gridKeys.resize(size);
    s.sortedOrder.resize(size);
    Relaxer relaxer{s, surface, density, normals, settings};
    const CookStop& stop = settings.stop;
    parallelForSteps(n, 1024, stop, [&](int64_t i) { return relaxer.setup(i); });
    float maxR = 0;
    for (float r : s.radius) {
        maxR = std::max(maxR, r);
    }
    // Comes before the early return, so the tree is built even when no point can move.
    if (!settings.ownPrimitive && slotCount > 0) {
        s.bvh.build(slotCount, surface, stop);
    }
    // With all radii 0, or no points, nothing can overlap, and a cell size of 0 would be divided
    // by in cellNumber.
    if (!(maxR > 0)) {
        return;
    }
    relaxer.cell = 2.0 * maxR;
    CellTable table{s.cellKeys, s.cellValues, s.cellStarts};
    for (int64_t iteration = 0; iteration < settings.iterations; ++iteration) {
        // project has moved the points, so the cells are rebuilt each time.
        buildCells(s, n, relaxer.cell, stop, table);
        // Each point writes only its own entries; visiting them cell by cell
        // keeps neighbours close in memory.
        parallelForSteps(n, 256, stop, [&](int64_t a) {
            return relaxer.displace(s.sortedOrder[static_cast<size_t>(a)], table);
        });
        // Starts only when every displacement is known. Moving points during displace would let
        // some neighbours be read at old positions and others at new ones, and the result would
        // depend on thread timing.
        parallelForSteps(n, 256, stop,
                         [&](int64_t a) { return relaxer.project(s.sortedOrder[static_cast<size_t>(a)]); });
    }
}

}  // namespace zv::geo::scatter
