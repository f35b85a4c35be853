// The sweep operator with its defaults (copy order "each", quads, curve
// frames) carrying one closed cross section of 16 points with a float
// vertex "Cd" along open wavy backbones, cooked as the session does (cook,
// then release the buffers), against a plain parallel loop that carries a
// frame along each backbone by minimal rotations and writes the placed
// section points, the quads' vertex counts and point lists and "Cd" into
// arrays allocated once. The argument is the backbone count; one backbone
// has 200000 points, the others 20 each.
//
// With "computeuvs" and the length-weighted defaults: the whole cook, the
// texture-coordinate phases alone (cross-section u, page preparation,
// measuring and the grid stage) against a plain loop writing u and v from
// the same samples and positions into a flat array, and with the six
// index labels on as well.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/math/orient.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/sweep/curve_us.h"
#include "geo/sweep/uv_grid.h"
#include "geo/sweep/uv_pages.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

// The section is closed, so 16 serves both as the points in one ring and as the quads in the band
// between two neighbouring rings.
constexpr int64_t kSection = 16;
constexpr int64_t kLongBackbone = 200000;

// Counts 1 and 10000 give the same total of 200000 backbone points (1 x 200000 and 10000 x 20), so
// those two runs differ in how the work is split, not in its size. A count of 100000 gives 2000000
// points.
int64_t backboneLength(int64_t count) {
    return count == 1 ? kLongBackbone : 20;
}

// Backbone c owns the consecutive points c * n to c * n + n - 1, and vertex v links to point v.
// The plain loop relies on this layout: it finds a backbone's first point as prim * n without
// asking the primitive.
void buildBackbones(geo::Detail& d, int64_t count) {
    const int64_t n = backboneLength(count);
    const int64_t points = count * n;
    d.setPointCount(points);
    for (int64_t i = 0; i < points; ++i) {
        const double c = static_cast<double>(i / n);
        const double k = static_cast<double>(i % n);
        // The phase moves with both the point and the backbone, so neighbouring backbones bend
        // differently.
        const double a = 0.31 * k + 0.7 * c;
        // Backbones stand on a lattice 2 apart, 100 to a row: backbone 250 is centred on x = 100,
        // y = 4. The waves reach at most 0.3 and the section radius is 0.1, so neighbouring tubes
        // stay apart.
        d.positions().set(i, 0, static_cast<float>(0.2 * std::sin(a) + 2 * std::fmod(c, 100)));
        d.positions().set(i, 1, static_cast<float>(0.3 * std::cos(1.3 * a) + 2 * std::floor(c / 100)));
        d.positions().set(i, 2, static_cast<float>(0.25 * k));
    }
    d.setVertexAndPrimitiveCounts(points, count);
    for (int64_t prim = 0; prim < count; ++prim) {
        d.setPrimitive(prim, prim * n, static_cast<int32_t>(n), false);
    }
    for (int64_t v = 0; v < points; ++v) {
        d.setVertexPoint(v, v);
    }
}

void buildSection(geo::Detail& d) {
    d.setPointCount(kSection);
    d.setVertexAndPrimitiveCounts(kSection, 1);
    geo::Attribute* cd =
        d.addAttribute(geo::AttributeOwner::Vertex, "Cd", geo::Storage::Float, 3, 5, nullptr);
    for (int64_t k = 0; k < kSection; ++k) {
        // The angle stops one step short of the full turn, because the closed flag set below joins
        // point 15 back to point 0. Repeating the first point would add an edge of zero length.
        const double a = 2 * 3.14159265358979323846 * static_cast<double>(k) / kSection;
        d.positions().set(k, 0, static_cast<float>(0.1 * std::cos(a)));
        d.positions().set(k, 1, static_cast<float>(0.1 * std::sin(a)));
        d.positions().set(k, 2, 0.0f);
        d.setVertexPoint(k, k);
        for (int c = 0; c < 3; ++c) {
            // Neighbouring vertices get different colours (vertex 3 holds 0.3, 0.4, 0.5), so a
            // copy from the wrong section vertex would show in the values.
            cd->setFromDouble(k, c, 0.1 * static_cast<double>(k + c));
        }
    }
    d.setPrimitive(0, 0, static_cast<int32_t>(kSection), true);
}

// The strings table is declared before the sources and the node because all three are built with
// its address. Members are constructed in declaration order and destroyed in reverse, so the table
// outlives its users.
struct SweepFixture {
    explicit SweepFixture(int32_t count)
        : backbones(&strings), section(&strings), node(3, TrackedString("sweep1"), &strings, 0) {
        buildBackbones(*backbones.output(), count);
        buildSection(*section.output());
        // Input 0 takes the backbones and input 1 the cross section.
        node.connect(0, &backbones, 0);
        node.connect(1, &section, 0);
        const int64_t n = backboneLength(count);
        const auto rings = static_cast<std::size_t>(count * n);
        // An open backbone of n rings has n - 1 bands of 16 quads: 10000 backbones of 20 points
        // give 10000 * 19 * 16 = 3040000 quads.
        const auto quads = static_cast<std::size_t>(count * (n - 1) * kSection);
        positions.resize(3 * kSection * rings);
        faceCounts.resize(quads);
        facePoints.resize(4 * quads);
        // Twelve floats for each quad: three colour components at each of its four corners.
        colors.resize(12 * quads);
    }
    StringsTable strings;
    bench::FixedSource backbones;
    bench::FixedSource section;
    Sweep node;
    std::vector<float> positions;
    std::vector<int32_t> faceCounts;
    std::vector<int32_t> facePoints;
    std::vector<float> colors;
};

void BM_SweepCook(benchmark::State& state) {
    SweepFixture& fx = bench::fixtureFor<SweepFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
        // The release is inside the timed loop, so its cost counts in each iteration. It has to
        // follow the read of the output above.
        fx.node.releaseCookBuffers();
    }
    // An item is one placed section point: 10000 backbones of 20 points with 16 section points
    // make 3200000 items a cook.
    state.SetItemsProcessed(state.iterations() * state.range(0) * backboneLength(state.range(0)) * kSection);
}
// Real time is measured because the work is spread over worker threads, whose time the CPU clock
// of the calling thread would not include.
BENCHMARK(BM_SweepCook)->Arg(10000)->Arg(1)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference points into d, so d must outlive it. std::get throws std::bad_variant_access if
// the positions are not stored as floats.
const geo::PageAttribute<float>& positionsOf(const geo::Detail& d) {
    return std::get<geo::PageAttribute<float>>(d.P()->values);
}

math::Vec3d pointOf(const geo::PageAttribute<float>& p, int64_t i) {
    return {p.get(i, 0), p.get(i, 1), p.get(i, 2)};
}

// Two passes for each backbone: the first carries the frame from ring to ring and places the
// points, the second writes the quads. Each backbone writes only its own slices of the shared
// arrays, so the parallel loop needs no locks.
void BM_SweepPlainLoop(benchmark::State& state) {
    SweepFixture& fx = bench::fixtureFor<SweepFixture>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& d = *fx.backbones.output();
    const geo::PageAttribute<float>& bp = positionsOf(d);
    const geo::Detail& s = *fx.section.output();
    const geo::PageAttribute<float>& sp = positionsOf(s);
    const geo::Attribute* cd = s.findAttribute(geo::AttributeOwner::Vertex, "Cd");
    const int64_t n = backboneLength(state.range(0));
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, d.primitiveCount()),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t prim = r.begin(); prim != r.end(); ++prim) {
                                  const int64_t first = prim * n;
                                  // The starting frame looks down +z, the direction in which the
                                  // backbones advance. It is set anew for each backbone, since one
                                  // range can hold several and a frame must not leak from one into
                                  // the next.
                                  math::Vec3d up{0, 1, 0};
                                  math::Vec3d previous{0, 0, 1};
                                  for (int64_t k = 0; k < n; ++k) {
                                      const math::Vec3d at = pointOf(bp, first + k);
                                      // The neighbours are clamped at the ends: the first point
                                      // uses the step from 0 to 1, the last the step from n - 2 to
                                      // n - 1, and the others span both neighbours. Since z grows
                                      // by 0.25 a point, the difference is not zero and can be
                                      // normalised.
                                      const math::Vec3d next = pointOf(bp, first + (k + 1 < n ? k + 1 : k));
                                      const math::Vec3d back = pointOf(bp, first + (k > 0 ? k - 1 : k));
                                      const math::Vec3d tangent = math::normalized(next - back);
                                      // The rotation that takes the previous tangent to this one
                                      // is applied to up, which keeps up perpendicular to the
                                      // tangent without added twist. previous may be replaced only
                                      // after this step.
                                      up = math::rotateMinimal(up, previous, tangent);
                                      previous = tangent;
                                      // With up = (0, 1, 0) and tangent = (0, 0, 1) this gives (1,
                                      // 0, 0), so the section's x runs along side and its y along
                                      // up.
                                      const math::Vec3d side = math::cross(up, tangent);
                                      float* out = fx.positions.data() + 3 * kSection * (first + k);
                                      for (int64_t j = 0; j < kSection; ++j) {
                                          const double x = sp.get(j, 0);
                                          const double y = sp.get(j, 1);
                                          const math::Vec3d p = at + side * x + up * y;
                                          out[3 * j] = static_cast<float>(p.x);
                                          out[3 * j + 1] = static_cast<float>(p.y);
                                          out[3 * j + 2] = static_cast<float>(p.z);
                                      }
                                  }
                                  // The last ring starts no band, hence the stop at k + 1 < n.
                                  for (int64_t k = 0; k + 1 < n; ++k) {
                                      for (int64_t j = 0; j < kSection; ++j) {
                                          // Quads are numbered by backbone, then band, then
                                          // section edge. For n = 20, prim = 2, k = 3 and j = 5, q
                                          // is (2 * 19 + 3) * 16 + 5 = 661.
                                          const int64_t q = (prim * (n - 1) + k) * kSection + j;
                                          const int64_t row = (first + k) * kSection;
                                          // The wrap closes the tube: for j = 15 the next column
                                          // is 0.
                                          const int64_t jn = (j + 1) % kSection;
                                          // The corners go along ring k and come back along ring k
                                          // + 1, so they walk round the quad instead of crossing
                                          // it. With first = 0, k = 0 and j = 15 they are 15, 0,
                                          // 16, 31.
                                          const int64_t corners[4] = {row + j, row + jn, row + kSection + jn,
                                                                      row + kSection + j};
                                          // The section vertex behind each corner, in the same
                                          // order as corners. Both rings carry the same section,
                                          // so only the columns matter: 15, 0, 0, 15 in the
                                          // example above.
                                          const int64_t sources[4] = {j, jn, jn, j};
                                          fx.faceCounts[static_cast<std::size_t>(q)] = 4;
                                          for (int c = 0; c < 4; ++c) {
                                              fx.facePoints[static_cast<std::size_t>(4 * q + c)] =
                                                  static_cast<int32_t>(corners[c]);
                                              for (int t = 0; t < 3; ++t) {
                                                  fx.colors[static_cast<std::size_t>(12 * q + 3 * c + t)] =
                                                      static_cast<float>(cd->getAsDouble(sources[c], t));
                                              }
                                          }
                                      }
                                  }
                              }
                          });
        benchmark::DoNotOptimize(fx.positions.data());
        benchmark::DoNotOptimize(fx.colors.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * n * kSection);
}
BENCHMARK(BM_SweepPlainLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixture cooked with texture coordinates (a negative key adds the
// six index labels) and the plain loop's arrays, sized when it runs.
struct SweepUvFixture : SweepFixture {
    // The sign only selects the labels, and the base gets the absolute value: key -10000 builds
    // 10000 backbones with the labels on. The parameters are set here, before a benchmark cooks
    // the node.
    explicit SweepUvFixture(int32_t key) : SweepFixture(key < 0 ? -key : key) {
        node.findParm("computeuvs")->setNumeric(0, 1);
        if (key < 0) {
            for (const char* toggle :
                 {"addptrow", "addptcol", "addprimrow", "addprimcol", "addcurvenum", "addcrosssectionnum"}) {
                node.findParm(toggle)->setNumeric(0, 1);
            }
        }
    }
    std::vector<float> uvs;
    std::vector<double> rowV;
};

void BM_SweepCookUvs(benchmark::State& state) {
    SweepUvFixture& fx = bench::fixtureFor<SweepUvFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
        fx.node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * backboneLength(state.range(0)) * kSection);
}
BENCHMARK(BM_SweepCookUvs)->Arg(10000)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepCookUvsLabels(benchmark::State& state) {
    // Only the fixture key is negated. The item count below uses the positive argument.
    SweepUvFixture& fx = bench::fixtureFor<SweepUvFixture>(-static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
        fx.node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * backboneLength(state.range(0)) * kSection);
}
BENCHMARK(BM_SweepCookUvsLabels)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texture-coordinate phases over the scratch of one kept cook.
void BM_SweepUvPhases(benchmark::State& state) {
    SweepUvFixture& fx = bench::fixtureFor<SweepUvFixture>(static_cast<int32_t>(state.range(0)));
    // Cooked once outside the timing and not released, because out, scratch and job below are used
    // through the whole loop.
    fx.node.cook();
    geo::Detail& out = *fx.node.outputGeo(0);
    const geo::sweep::Scratch& scratch = *fx.node.cookScratch();
    const geo::Detail& cross = *fx.section.output();
    geo::sweep::UvSettings s;
    s.output = &out;
    s.backbones = fx.backbones.output().get();
    s.uMode = 0;
    s.vMode = 1;
    s.useMeshEdgeLengths = true;
    s.propScalePerCurve = true;
    // One u for each cross-section vertex. The job inputs keep a pointer to this vector, so it
    // must stay alive while they are in use.
    TrackedVector<float> us(static_cast<std::size_t>(cross.vertexCount()), 0.0F);
    geo::sweep::UvJobInputs in;
    in.crossSections = &cross;
    in.crossSectionUs = &us;
    in.flip = true;
    in.lengthWeighted = true;
    // front() needs at least one entry, and the fixture turns computeuvs on before the cook that
    // fills this list.
    const geo::sweep::UvSource job = scratch.uvSources.front();
    for (auto _ : state) {
        // The order matters: the section's u values go into us, which the last call reaches
        // through in.crossSectionUs, and the destination pages are prepared before that call fills
        // them.
        geo::sweep::computeCurveUVs(cross, scratch.crossList, false, true, us);
        geo::sweep::prepareUvPages(job.dest, out.vertexCount());
        geo::sweep::computePieceUVs(s, scratch, job, in);
        benchmark::DoNotOptimize(job.dest);
    }
    // Items are output vertices here, while the cook benchmarks count placed points, so the two
    // rates are not directly comparable.
    state.SetItemsProcessed(state.iterations() * out.vertexCount());
}
BENCHMARK(BM_SweepUvPhases)->Arg(10000)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Per backbone: the ring lengths and the mean column steps between rings
// from the output positions, the normalised-u snapped-v table, then u and
// v of every vertex from its sample and its point's ring.
void BM_SweepUvPlainLoop(benchmark::State& state) {
    SweepUvFixture& fx = bench::fixtureFor<SweepUvFixture>(static_cast<int32_t>(state.range(0)));
    fx.node.cook();
    const geo::Detail& out = *fx.node.outputGeo(0);
    const geo::sweep::Scratch& scratch = *fx.node.cookScratch();
    const geo::PageAttribute<float>& p = positionsOf(out);
    const TrackedVector<float>& us = scratch.crossSectionUs;
    const int64_t n = backboneLength(state.range(0));
    fx.uvs.resize(static_cast<std::size_t>(2 * out.vertexCount()));
    // One table of n running lengths for each piece. Both arrays are sized before the timed loop,
    // so allocation is not measured.
    fx.rowV.resize(scratch.pieces.size() * static_cast<std::size_t>(n));
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, scratch.pieces.size()),
            [&](const tbb::blocked_range<std::size_t>& r) {
                for (std::size_t k = r.begin(); k != r.end(); ++k) {
                    const geo::sweep::Piece& piece = scratch.pieces[k];
                    double* table = fx.rowV.data() + static_cast<std::ptrdiff_t>(k) * n;
                    double total = 0;
                    double longest = 0;
                    table[0] = 0;
                    // Each row measures its own ring for longest, then the step to the next ring
                    // for total.
                    for (int64_t row = 0; row < n; ++row) {
                        const int64_t a = piece.firstPoint + row * kSection;
                        double ring = 0;
                        for (int64_t j = 0; j < kSection; ++j) {
                            // The modulo brings in the closing edge from point 15 back to point 0.
                            ring += math::length(pointOf(p, a + (j + 1) % kSection) - pointOf(p, a + j));
                        }
                        longest = std::max(longest, ring);
                        // The last ring is measured too, but has no ring after it. Going on would
                        // read points past the piece and write past its table.
                        if (row + 1 == n) {
                            break;
                        }
                        double step = 0;
                        for (int64_t j = 0; j < kSection; ++j) {
                            step += math::length(pointOf(p, a + kSection + j) - pointOf(p, a + j));
                        }
                        // The step between two rings is the mean over the 16 columns, so
                        // table[row] holds the mean distance from the first ring.
                        total += step / kSection;
                        table[row + 1] = total;
                    }
                    // v ends on a whole number of repeats, the length over the longest ring,
                    // rounded and at least 1. With total = 5 and longest = 0.6, 8.33 rounds to 8,
                    // the scale is 1.6 and the last row gets v = 8. A zero length or ring falls
                    // back to 1, which avoids dividing by zero.
                    const double scale = total != 0 && longest != 0
                                             ? std::max(1.0, std::nearbyint(total / longest)) / total
                                             : 1;
                    for (int64_t v = piece.firstVertex; v < piece.firstVertex + piece.vertexCount; ++v) {
                        const geo::sweep::CsSample& sample =
                            scratch.vertexSamples[static_cast<std::size_t>(v)];
                        // A sample with the bit of value 2 set in its code takes u = 1 without a
                        // look at the table; the others read the u of their section vertex.
                        const float u =
                            (sample.code & 2) != 0 ? 1.0F : us[static_cast<std::size_t>(sample.a)];
                        // The points of a piece lie ring after ring, 16 to a ring, so integer
                        // division gives the row: an offset of 53 from firstPoint is row 3.
                        const int64_t row = (out.vertexPoint.get(v, 0) - piece.firstPoint) / kSection;
                        fx.uvs[static_cast<std::size_t>(2 * v)] = 1 - u;
                        fx.uvs[static_cast<std::size_t>(2 * v + 1)] = static_cast<float>(table[row] * scale);
                    }
                }
            });
        benchmark::DoNotOptimize(fx.uvs.data());
    }
    state.SetItemsProcessed(state.iterations() * out.vertexCount());
}
BENCHMARK(BM_SweepUvPlainLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
