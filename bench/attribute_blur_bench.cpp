// AttribBlur of "P" by connectivity, 10 iterations on a 1000 x 1000 grid,
// the whole cook, against a plain loop that builds the same border flags and
// neighbour lists into raw arrays and runs the same 20 passes on all cores;
// and proximity blurring (8 neighbours within twice the spacing) at 100k and
// 1M points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/attributes/attrib_blur.h"

namespace zv {
namespace {

using bench::FixedSource;

// Sets component 0 only; the node must have a parameter of that name.
void setBlurNumber(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

// 1000 x 1000 points, the heights rippled so that smoothing moves them.
void buildRippledGrid(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 1000;
    shape.cols = 1000;
    shape.size[0] = shape.size[1] = 1000;
    geo::generators::buildGrid(d, shape, nullptr);
    auto& p = d.positions();
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        // Component 1 is the height. As 7919 leaves 2 when divided by 13, the steps run 0, 2, 4 up
        // to 12, then 1, 3 and so on, giving heights from 0 to 1.2 that differ between points next
        // to each other in number.
        p.set(i, 1, static_cast<float>((i * 7919) % 13) * 0.1f);
    }
}

void BM_AttribBlurGridConnectivity(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    buildRippledGrid(*source.output());
    AttribBlur node(2, TrackedString("attribblur"), &strings, 0);
    node.connect(0, &source, 0);
    // Ten iterations stand against 20 passes in the raw loop, so one iteration corresponds to two
    // passes.
    setBlurNumber(node, "iterations", 10);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * source.output()->pointCount());
}
BENCHMARK(BM_AttribBlurGridConnectivity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawBlurGridConnectivity(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    buildRippledGrid(d);
    const int64_t n = d.pointCount();
    const int64_t prims = d.primitiveCount();
    // Works only while "P" is stored as float pages; std::get throws for another storage type. The
    // reference stays valid because d is not changed afterwards.
    const auto& positions = std::get<geo::PageAttribute<float>>(d.P()->values);
    for (auto _ : state) {
        // The topology and positions in raw arrays.
        std::vector<int64_t> starts(prims);
        // These arrays are built anew in each pass, so their cost is timed, as the whole cook is
        // on the other side.
        std::vector<int32_t> counts(prims);
        std::vector<int32_t> vertexPoints(d.vertexCount());
        for (int64_t q = 0; q < prims; ++q) {
            const geo::PrimitiveInfo info = d.primitiveInfo(q);
            starts[q] = info.start;
            counts[q] = info.vertexCount;
        }
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            vertexPoints[v] = static_cast<int32_t>(d.vertexPoint.get(v, 0));
        }
        std::vector<float> a(3 * n), b(3 * n);
        // Border flags from edge use counts.
        std::unordered_map<int64_t, int32_t> uses;
        // A polygon has as many edges as vertices, so there are never more distinct edges than
        // vertices, and twice that number avoids rehashing while counting.
        uses.reserve(static_cast<size_t>(2 * d.vertexCount()));
        for (int64_t q = 0; q < prims; ++q) {
            for (int32_t j = 0; j < counts[q]; ++j) {
                const int64_t p0 = vertexPoints[starts[q] + j];
                // The modulo closes the polygon: in a quadrilateral, corner 3 is joined to corner
                // 0.
                const int64_t p1 = vertexPoints[starts[q] + (j + 1) % counts[q]];
                // The smaller point number goes in the upper 32 bits, so both directions share a
                // key: 5 to 2 and 2 to 5 both become (2 << 32) | 5. Point numbers must fit in 31
                // bits.
                ++uses[(std::min(p0, p1) << 32) | std::max(p0, p1)];
            }
        }
        std::vector<float> mask(n, 1.0f);
        for (int64_t q = 0; q < prims; ++q) {
            for (int32_t j = 0; j < counts[q]; ++j) {
                const int64_t p0 = vertexPoints[starts[q] + j];
                const int64_t p1 = vertexPoints[starts[q] + (j + 1) % counts[q]];
                // An inner edge is used by two polygons; any other count marks a border. Only the
                // edge's first point is masked, which relies on neighbouring faces winding the
                // same way, so that each border point is the first point of some border edge.
                if (uses[(std::min(p0, p1) << 32) | std::max(p0, p1)] != 2) {
                    mask[p0] = 0.0f;
                }
            }
        }
        // Neighbour lists: distinct edge neighbours in order of appearance.
        std::vector<int32_t> offsets(n + 1, 0);
        for (int64_t q = 0; q < prims; ++q) {
            for (int32_t j = 0; j < counts[q]; ++j) {
                // Reserves two places for each use of a point, an upper limit. An inner grid point
                // with four quadrilaterals reserves 8 places but fills only 4, as each neighbour
                // turns up twice. Counting into the next slot lets the running sum below turn
                // counts into starts.
                offsets[vertexPoints[starts[q] + j] + 1] += 2;
            }
        }
        for (int64_t i = 0; i < n; ++i) {
            // Counts of 2 and 4 become the offsets 0, 2 and 6. The last entry is the total size.
            offsets[i + 1] += offsets[i];
        }
        std::vector<int32_t> neighbours(offsets[n]);
        // How many neighbours each point really has. The blur must read this number of entries and
        // not the distance to the next offset, because the rest of the run is unused.
        std::vector<int32_t> fill(n, 0);
        for (int64_t q = 0; q < prims; ++q) {
            const int32_t c = counts[q];
            for (int32_t j = 0; j < c; ++j) {
                const int32_t p = vertexPoints[starts[q] + j];
                // The previous and the next corner; adding c before subtracting 1 keeps the index
                // from going negative, so corner 0 of 4 gives 3.
                for (const int32_t other :
                     {vertexPoints[starts[q] + (j + c - 1) % c], vertexPoints[starts[q] + (j + 1) % c]}) {
                    int32_t* run = neighbours.data() + offsets[p];
                    // Skips an edge from a point to itself and neighbours already listed. The runs
                    // are short, so a linear search is enough.
                    if (other != p && std::find(run, run + fill[p], other) == run + fill[p]) {
                        run[fill[p]++] = other;
                    }
                }
            }
        }
        // Reloads the original positions, so that every timed pass smooths the same input.
        positions.copyVec3Range(0, n, a.data(), 3);
        for (int pass = 0; pass < 20; ++pass) {
            // Reads only a and writes only b, so the result does not depend on how the ranges are
            // split or in which order they run.
            tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024),
                              [&](const tbb::blocked_range<int64_t>& r) {
                                  for (int64_t i = r.begin(); i < r.end(); ++i) {
                                      const int32_t count = fill[i];
                                      // Border points and points without neighbours keep their
                                      // position. They still have to be copied, because b becomes
                                      // the current array after the swap; the count test also
                                      // guards the division below.
                                      if (mask[i] == 0.0f || count == 0) {
                                          std::copy(a.data() + 3 * i, a.data() + 3 * i + 3, b.data() + 3 * i);
                                          continue;
                                      }
                                      float sum[3] = {0, 0, 0};
                                      const float w = 1.0f / static_cast<float>(count);
                                      for (int32_t e = offsets[i]; e < offsets[i] + count; ++e) {
                                          for (int k = 0; k < 3; ++k) {
                                              sum[k] += a[3 * neighbours[e] + k] * w;
                                          }
                                      }
                                      for (int k = 0; k < 3; ++k) {
                                          // Moves the point halfway to the mean of its neighbours:
                                          // a height of 0.4 with a mean of 0.8 becomes 0.6.
                                          b[3 * i + k] = (sum[k] - a[3 * i + k]) * 0.5f + a[3 * i + k];
                                      }
                                  }
                              });
            // Makes the newest positions the input of the next pass, so the final result is in a.
            a.swap(b);
        }
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RawBlurGridConnectivity)->Unit(benchmark::kMillisecond)->UseRealTime();

// Random points in the plane at density 1 (spacing 1), blurred over their 8
// nearest within radius 2.
void BM_AttribBlurProximity(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    d.setPointCount(n);
    std::mt19937 random(3);
    // The area equals n, which keeps the density at 1 for both sizes; 100,000 points give a side
    // of about 316. A circle of radius 2 then holds about 12.6 points on average, so the limit of
    // 8 usually takes effect.
    const float side = std::sqrt(static_cast<float>(n));
    std::uniform_real_distribution<float> coordinate(0, side);
    auto& p = d.positions();
    for (int64_t i = 0; i < n; ++i) {
        p.set(i, 0, coordinate(random));
        p.set(i, 2, coordinate(random));
    }
    AttribBlur node(2, TrackedString("attribblur"), &strings, 0);
    node.connect(0, &source, 0);
    // Switches the node from connectivity to proximity; these points have no polygons to take
    // neighbours from.
    setBlurNumber(node, "influencetype", 1);
    setBlurNumber(node, "maxneigh", 8);
    // Twice the spacing of 1. Changing the density above means changing this radius as well.
    node.findParm("proxrad")->setNumeric(0, 2);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AttribBlurProximity)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
