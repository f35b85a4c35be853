// Polygon triangulation over a quadrilateral grid against a plain loop doing
// the same convexity test on raw position arrays, and the ear clipper on comb
// polygons across sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/attribute.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/polygons/ear_clip.h"
#include "geo/polygons/triangulate_primitive.h"

namespace zv {
namespace {

// 1000 x 1000 quadrilaterals.
const geo::Detail& quadGrid() {
    // The detail is built with the address of strings, so the table comes first. Both are function
    // statics, shared by the two grid benchmarks.
    static StringsTable strings;
    static geo::Detail d(&strings);
    // Only the first call finds no primitives and builds the grid; later calls return the same
    // one.
    if (d.primitiveCount() == 0) {
        geo::generators::GridShape shape;
        // Rows and columns count points, so 1001 of them make 1000 quads, and a size of 1000 gives
        // each quad a side of 1.
        shape.rows = 1001;
        shape.cols = 1001;
        shape.size[0] = shape.size[1] = 1000;
        geo::generators::buildGrid(d, shape, nullptr);
    }
    return d;
}

void BM_TriangulatePrimitiveGrid(benchmark::State& state) {
    const geo::Detail& d = quadGrid();
    // Both vectors live outside the loops, so their memory can be reused from one primitive to the
    // next. The summed sizes go to DoNotOptimize, which keeps the work from being dropped.
    TrackedVector<math::Vec3d> scratch;
    TrackedVector<int32_t> triangles;
    for (auto _ : state) {
        int64_t total = 0;
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            geo::triangulatePrimitive(d, d.primitiveInfo(p), scratch, triangles);
            total += static_cast<int64_t>(triangles.size());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * d.primitiveCount());
}
BENCHMARK(BM_TriangulatePrimitiveGrid)->Unit(benchmark::kMillisecond);

// The same quads as flat arrays: Newell normal, the reflex test, the two triangles.
void BM_TriangulatePlainLoopGrid(benchmark::State& state) {
    const geo::Detail& d = quadGrid();
    // Positions, connectivity and primitive ranges are flattened before timing, so the loop
    // measures arithmetic on plain arrays alone.
    std::vector<float> positions(static_cast<size_t>(3 * d.pointCount()));
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int k = 0; k < 3; ++k) {
            positions[static_cast<size_t>(3 * p + k)] = static_cast<float>(d.P()->getAsDouble(p, k));
        }
    }
    std::vector<int64_t> vertexPoints(static_cast<size_t>(d.vertexCount()));
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        vertexPoints[static_cast<size_t>(v)] = static_cast<int64_t>(d.vertexPoint.get(v, 0));
    }
    std::vector<int64_t> starts(static_cast<size_t>(d.primitiveCount()));
    std::vector<int32_t> counts(static_cast<size_t>(d.primitiveCount()));
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(p);
        starts[static_cast<size_t>(p)] = info.start;
        counts[static_cast<size_t>(p)] = info.vertexCount;
    }
    std::vector<int32_t> triangles;
    for (auto _ : state) {
        int64_t total = 0;
        for (size_t p = 0; p < starts.size(); ++p) {
            triangles.clear();
            const int32_t n = counts[p];
            // Room for exactly four corners, and the indices below wrap at 4. This loop is valid
            // only because quadGrid holds nothing but quads.
            double q[4][3];
            for (int32_t i = 0; i < n; ++i) {
                const float* x =
                    &positions[static_cast<size_t>(3 * vertexPoints[static_cast<size_t>(starts[p] + i)])];
                q[i][0] = x[0];
                q[i][1] = x[1];
                q[i][2] = x[2];
            }
            // Sums over the edges from the previous corner b to c. For the counter-clockwise unit
            // square only the top edge adds to nz, (1 - 0) * (1 + 1) = 2: twice the area, pointing
            // to +z.
            double nx = 0;
            double ny = 0;
            double nz = 0;
            for (int32_t i = 0; i < n; ++i) {
                const double* c = q[i];
                const double* b = q[(i + n - 1) % n];
                nx += (b[1] - c[1]) * (b[2] + c[2]);
                ny += (b[2] - c[2]) * (b[0] + c[0]);
                nz += (b[0] - c[0]) * (b[1] + c[1]);
            }
            int32_t reflex = -1;
            for (int32_t k = 0; k < n; ++k) {
                const double* a = q[(k + n - 1) % n];
                const double* b = q[k];
                const double* c = q[(k + 1) % n];
                const double e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const double e1[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
                const double x = e0[1] * e1[2] - e0[2] * e1[1];
                const double y = e0[2] * e1[0] - e0[0] * e1[2];
                const double z = e0[0] * e1[1] - e0[1] * e1[0];
                // The cross product of the edges into and out of corner k points against the
                // normal where the corner is reflex. On a unit square it is 1 * 2 = 2 at each
                // corner, so none is marked. A straight corner gives 0 and does not count.
                if (x * nx + y * ny + z * nz < 0) {
                    reflex = k;
                }
            }
            // Both triangles share the diagonal from f to f + 2, and starting at a reflex corner
            // keeps it inside the quad. f = 0 gives 0 1 2 and 2 3 0; f = 1 gives 1 2 3 and 3 0 1.
            const int32_t f = reflex < 0 ? 0 : reflex;
            triangles.insert(triangles.end(), {f, (f + 1) % 4, (f + 2) % 4, (f + 2) % 4, (f + 3) % 4, f});
            total += static_cast<int64_t>(triangles.size());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(starts.size()));
}
BENCHMARK(BM_TriangulatePlainLoopGrid)->Unit(benchmark::kMillisecond);

// A comb of n / 4 teeth, counter-clockwise: the bottom edge, then each tooth
// from the right, with a notch down to height 1 between teeth.
TrackedVector<double> comb(int n) {
    // The ring ends up with 4 * teeth points, so n should be a multiple of 4. Two teeth give (0,0)
    // (3,0) (3,10) (2,10) (2,1) (1,1) (1,10) (0,10).
    const int teeth = n / 4;
    TrackedVector<double> ring = {0, 0, 2.0 * teeth - 1, 0};
    for (int k = teeth - 1; k >= 0; --k) {
        ring.insert(ring.end(), {2.0 * k + 1, 10, 2.0 * k, 10});
        // The leftmost tooth has no notch after it; the ring closes from (0, 10) down to (0, 0).
        if (k > 0) {
            ring.insert(ring.end(), {2.0 * k, 1, 2.0 * k - 1, 1});
        }
    }
    return ring;
}

void BM_EarClipComb(benchmark::State& state) {
    const TrackedVector<double> ring = comb(static_cast<int>(state.range(0)));
    const int n = static_cast<int>(ring.size() / 2);
    TrackedVector<int> triangles;
    int cut = 0;
    for (auto _ : state) {
        triangles.clear();
        cut = geo::polygons::earClip(ring, triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    // A simple polygon with n corners takes n - 2 triangles, 1998 for 2000 corners. The counter
    // shows 1 only when the last run cut that many, so a clipper that gives up early is not
    // mistaken for a fast one.
    state.counters["complete"] = cut == n - 2 ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EarClipComb)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
