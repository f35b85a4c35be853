// The attribute operators against plain loops doing the same work on raw
// arrays: AttribRandomize with its defaults, AttribPromote of point "Cd" to
// the quadrilaterals of a grid by mean, and Color "Ramp from Attribute"; and
// the growth of piece and string mode promotions from 100k to 1M elements.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/attributes/randomize.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/params/ramp.h"
#include "nodes/sop_node.h"
#include "sops/attributes/attrib_promote.h"
#include "sops/attributes/attrib_randomize.h"
#include "sops/attributes/color.h"

namespace zv {
namespace {

using bench::FixedSource;

// With three floats per element this makes 30 million floats, or 120 MB, for each raw result
// array.
constexpr int64_t kTenMillion = 10000000;

// Like setText below, writes component 0 of a parameter that must exist on the node.
void setOperatorNumber(NodeBase& node, const char* name, double value) {
    node.findParm(name)->setNumeric(0, value);
}

void setText(NodeBase& node, const char* name, const char* text) {
    node.findParm(name)->setString(0, TrackedString(text));
}

void BM_AttribRandomizeDefaults10M(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    // Bare points are enough, as the node adds its attribute itself; all its parameters stay at
    // their defaults.
    source.output()->setPointCount(kTenMillion);
    AttribRandomize node(2, TrackedString("attribrandomize"), &strings, 0);
    node.connect(0, &source, 0);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * kTenMillion);
}
BENCHMARK(BM_AttribRandomizeDefaults10M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawRandomFloats10M(benchmark::State& state) {
    // Allocated once outside the loop, so the timed passes only overwrite it.
    std::vector<float> values(static_cast<size_t>(3 * kTenMillion));
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, kTenMillion), [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t e = r.begin(); e < r.end(); ++e) {
                    for (int64_t k = 0; k < 3; ++k) {
                        // The element and component numbers are passed in, so no generator object
                        // has to be shared or advanced in order between threads.
                        values[3 * e + k] = static_cast<float>(geo::attributes::random01(0, e, k));
                    }
                }
            });
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTenMillion);
}
BENCHMARK(BM_RawRandomFloats10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1001 x 1001 points, 1M quadrilaterals, with a point "Cd".
void buildColouredGrid(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 1001;
    shape.cols = 1001;
    geo::generators::buildGrid(d, shape, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 5, nullptr);
    // The type given to std::get has to agree with the Float storage requested above, otherwise it
    // throws.
    auto& store = std::get<geo::PageAttribute<float>>(cd->values);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            // Fractions in [0, 1) that differ by channel: point 50 gets 50/97, 3/97 and 53/97, the
            // last two from 100 and 150 modulo 97.
            store.set(p, k, static_cast<float>((p * (k + 1)) % 97) / 97.0f);
        }
    }
}

void BM_AttribPromoteCdMeanGrid(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    buildColouredGrid(*source.output());
    AttribPromote node(2, TrackedString("attribpromote"), &strings, 0);
    node.connect(0, &source, 0);
    setText(node, "inname", "Cd");
    // Selects primitives as the target class, which is why items are counted in primitives below.
    setOperatorNumber(node, "outclass", 1);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * source.output()->primitiveCount());
}
BENCHMARK(BM_AttribPromoteCdMeanGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawPromoteCdMeanGrid(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    buildColouredGrid(d);
    const int64_t prims = d.primitiveCount();
    // Topology and colours are flattened before the loop, so only the averaging is timed.
    std::vector<int64_t> vertexPoint(static_cast<size_t>(d.vertexCount()));
    std::vector<int64_t> start(static_cast<size_t>(prims)), count(static_cast<size_t>(prims));
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        vertexPoint[v] = d.vertexPoint.get(v, 0);
    }
    for (int64_t p = 0; p < prims; ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(p);
        start[p] = info.start;
        count[p] = info.vertexCount;
    }
    std::vector<float> colours(static_cast<size_t>(3 * d.pointCount()));
    const geo::Attribute* cd = d.findAttribute(geo::AttributeOwner::Point, "Cd");
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            colours[3 * p + k] = static_cast<float>(cd->getAsDouble(p, k));
        }
    }
    std::vector<float> means(static_cast<size_t>(3 * prims));
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, prims), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                for (int64_t k = 0; k < 3; ++k) {
                    // Summed in double and rounded once at the end. Each primitive needs at least
                    // one vertex, or the division has a zero count; the grid's have four.
                    double sum = 0;
                    for (int64_t i = 0; i < count[p]; ++i) {
                        // Goes from the primitive to its first vertex, from the vertex to its
                        // point, and from there to the colour, so a colour is read once for each
                        // corner that uses its point.
                        sum += colours[3 * vertexPoint[start[p] + i] + k];
                    }
                    means[3 * p + k] = static_cast<float>(sum / static_cast<double>(count[p]));
                }
            }
        });
        benchmark::DoNotOptimize(means.data());
    }
    // Counts primitives and not points, so that the rate compares directly with
    // BM_AttribPromoteCdMeanGrid.
    state.SetItemsProcessed(state.iterations() * prims);
}
BENCHMARK(BM_RawPromoteCdMeanGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10M points with a scalar "s" in [0, 1).
void buildScalarPoints(geo::Detail& d) {
    d.setPointCount(kTenMillion);
    geo::Attribute* s = d.addAttribute(geo::AttributeOwner::Point, "s", geo::Storage::Float, 1, 0, nullptr);
    auto& store = std::get<geo::PageAttribute<float>>(s->values);
    for (int64_t p = 0; p < kTenMillion; ++p) {
        // Repeats every 1,000 points: point 1234 gets 0.234. Consecutive lookups thus sweep across
        // the whole ramp.
        store.set(p, 0, static_cast<float>(p % 1000) / 1000.0f);
    }
}

void BM_ColorRampFromAttribute10M(benchmark::State& state) {
    StringsTable strings;
    FixedSource source(&strings);
    buildScalarPoints(*source.output());
    Color node(2, TrackedString("color"), &strings, 0);
    node.connect(0, &source, 0);
    // Selects "Ramp from Attribute", with "s" as the attribute that is looked up; the ramp itself
    // stays at its default.
    setOperatorNumber(node, "colortype", 3);
    setText(node, "rampattribute", "s");
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * kTenMillion);
}
BENCHMARK(BM_ColorRampFromAttribute10M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawRampLookups10M(benchmark::State& state) {
    StringsTable strings;
    geo::Detail d(&strings);
    buildScalarPoints(d);
    // Neither connected nor cooked: it only supplies the default ramp parameters, so that the raw
    // loop evaluates the same ramp as BM_ColorRampFromAttribute10M.
    Color node(2, TrackedString("color"), &strings, 0);
    // One ramp per colour channel, built before timing, so reading the parameters is not part of
    // the measurement.
    const params::Ramp ramps[3] = {params::Ramp::fromColorParms(node.parms(), "ramp", 0),
                                   params::Ramp::fromColorParms(node.parms(), "ramp", 1),
                                   params::Ramp::fromColorParms(node.parms(), "ramp", 2)};
    std::vector<double> values(static_cast<size_t>(kTenMillion));
    const geo::Attribute* s = d.findAttribute(geo::AttributeOwner::Point, "s");
    // The scalars are converted to a flat array of doubles up front, which leaves only lookups and
    // writes in the timed loop.
    for (int64_t p = 0; p < kTenMillion; ++p) {
        values[p] = s->getAsDouble(p, 0);
    }
    std::vector<float> colours(static_cast<size_t>(3 * kTenMillion));
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, kTenMillion),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t e = r.begin(); e < r.end(); ++e) {
                                  for (int64_t k = 0; k < 3; ++k) {
                                      // Three lookups per point, one for each channel, all at the
                                      // same position.
                                      colours[3 * e + k] = static_cast<float>(ramps[k].lookup(values[e]));
                                  }
                              }
                          });
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * kTenMillion);
}
BENCHMARK(BM_RawRampLookups10M)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: point count; "piece" takes 100,000 distinct values.
void BM_AttribPromoteByPieces(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    d.setPointCount(n);
    geo::Attribute* piece =
        d.addAttribute(geo::AttributeOwner::Point, "piece", geo::Storage::Int, 1, 0, nullptr);
    geo::Attribute* a = d.addAttribute(geo::AttributeOwner::Point, "a", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < n; ++p) {
        // 7919 shares no factor with 100,000, so any 100,000 points in a row take every value
        // once, in scattered order: point 13 gets 102,947 modulo 100,000, that is 2947. The
        // smaller run has one point per piece and the larger has ten.
        piece->setFromDouble(p, 0, static_cast<double>((p * 7919) % 100000));
        a->setFromDouble(p, 0, static_cast<double>(p % 13));
    }
    AttribPromote node(2, TrackedString("attribpromote"), &strings, 0);
    node.connect(0, &source, 0);
    setText(node, "inname", "a");
    // Turns on grouping by the attribute named in "pieceattrib"; both are set so that values are
    // gathered per piece.
    setOperatorNumber(node, "usepieceattrib", 1);
    setText(node, "pieceattrib", "piece");
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AttribPromoteByPieces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: vertex count, two vertices per point, quadrilaterals, 100,000
// distinct texts.
void BM_AttribPromoteStringMode(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source(&strings);
    geo::Detail& d = *source.output();
    d.setPointCount(n / 2);
    // n has to be a multiple of 4, so that the quadrilaterals use up all vertices; 100,000
    // vertices give 50,000 points and 25,000 primitives.
    d.setVertexAndPrimitiveCounts(n, n / 4);
    for (int64_t v = 0; v < n; ++v) {
        // Integer division pairs the vertices: 6 and 7 both refer to point 3.
        d.setVertexPoint(v, v / 2);
    }
    for (int64_t p = 0; p < n / 4; ++p) {
        // Each primitive takes the next four vertices: primitive 2 starts at vertex 8 and runs to
        // 11, which covers points 4 and 5 twice each. The shape does not matter here, only the
        // sharing.
        d.setPrimitive(p, 4 * p, 4, true);
    }
    geo::Attribute* s = d.addAttribute(geo::AttributeOwner::Vertex, "s", geo::Storage::String, 1, 0, nullptr);
    // A string attribute stores integers, and addString returns the number to store for a text.
    auto& ids = std::get<geo::PageAttribute<int>>(s->values);
    for (int64_t v = 0; v < n; ++v) {
        // The same scattering as for the pieces: each text occurs once at 100,000 vertices and ten
        // times at 1,000,000. The two vertices of a point always carry different texts, since
        // their numbers are 7919 apart modulo 100,000.
        ids.set(v, 0, s->addString("text" + std::to_string((v * 7919) % 100000)));
    }
    AttribPromote node(2, TrackedString("attribpromote"), &strings, 0);
    node.connect(0, &source, 0);
    setText(node, "inname", "s");
    // The same number has two meanings here: 3 selects vertices as the source class in "inclass"
    // and the mode in "method".
    setOperatorNumber(node, "inclass", 3);
    setOperatorNumber(node, "method", 3);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    // Counts source vertices, so equal rates at both sizes would mean linear growth.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AttribPromoteStringMode)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv
