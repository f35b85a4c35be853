// The polygon extrude operator cooked as the session cooks it (cook, then
// the release of its buffers), against plain loops that write the same
// output arrays into storage allocated once: every face of a grid as its
// own piece and as one piece, an output-bound grid at 20 divisions, the
// growth with divisions, faces and spine length, and open curves; the
// vertex normals step with cusps against the normals computation alone; and
// the side texture coordinates matched to the incident texture scale.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "fixed_source.h"
#include "geo/extrude/extrude_normals.h"
#include "geo/extrude/face_path.h"
#include "geo/extrude/side_uvs.h"
#include "geo/normals/normals.h"
#include "nodes/params/parm.h"
#include "sops/polygons/poly_extrude.h"

namespace zv {
namespace {

// An n by n grid of unit quads at z = 0, each wound so that it faces -z.
void buildGrid(geo::Detail& d, int32_t n) {
    const int64_t row = n + 1;
    d.setPointCount(row * row);
    geo::Attribute* P = d.P();
    for (int64_t j = 0; j <= n; ++j) {
        for (int64_t i = 0; i <= n; ++i) {
            P->setFromDouble(j * row + i, 0, static_cast<double>(i));
            P->setFromDouble(j * row + i, 1, static_cast<double>(j));
        }
    }
    const int64_t quads = int64_t{n} * n;
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    for (int64_t q = 0; q < quads; ++q) {
        const int64_t a = (q / n) * row + q % n;
        d.setPrimitive(q, 4 * q, 4, true);
        d.setVertexPoint(4 * q, a);
        d.setVertexPoint(4 * q + 1, a + 1);
        d.setVertexPoint(4 * q + 2, a + row + 1);
        d.setVertexPoint(4 * q + 3, a + row);
    }
}

struct Fixture {
    explicit Fixture(int32_t n) : source(&strings), node(2, TrackedString("polyextrude1"), &strings, 0) {
        buildGrid(*source.output(), n);
        node.connect(0, &source, 0);
        node.findParm("dist")->setNumeric(0, 0.1);
    }
    StringsTable strings;
    bench::FixedSource source;
    PolyExtrude node;
};

// The output arrays a baseline writes, allocated once.
struct Arrays {
    std::vector<float> positions;
    std::vector<int64_t> vertexPoint;
    std::vector<int64_t> firstVertex;
    std::vector<int32_t> vertexCount;
    std::vector<uint8_t> closed;
    void size(int64_t points, int64_t vertices, int64_t prims) {
        positions.assign(static_cast<size_t>(3 * points), 0.0f);
        vertexPoint.assign(static_cast<size_t>(vertices), 0);
        firstVertex.assign(static_cast<size_t>(prims), 0);
        vertexCount.assign(static_cast<size_t>(prims), 0);
        closed.assign(static_cast<size_t>(prims), 0);
    }
};

void cookAsTheSession(benchmark::State& state, Fixture& fx) {
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    const geo::Detail& out = *fx.node.outputGeo(0);
    state.counters["points"] = static_cast<double>(out.pointCount());
    state.counters["vertices"] = static_cast<double>(out.vertexCount());
}

// range(0): 0 every face alone, 1 the grid as one piece.
void BM_PolyExtrudeGrid(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(1000);
    fx.node.findParm("splittype")->setNumeric(0, static_cast<double>(state.range(0)));
    fx.node.findParm("divs")->setNumeric(0, 1);
    cookAsTheSession(state, fx);
}
BENCHMARK(BM_PolyExtrudeGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same output arrays by a plain loop on one thread: kept points copied,
// front points moved, then the back-free topology of kept, front and side
// faces.
void BM_PolyExtrudeGridBaseline(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(1000);
    const geo::Detail& in = *fx.source.output();
    const bool component = state.range(0) != 0;
    const int64_t n = 1000;
    const int64_t quads = n * n;
    const int64_t kept = in.pointCount();
    const int64_t front = component ? kept : 4 * quads;
    const int64_t sides = component ? 4 * n : 4 * quads;
    Arrays a;
    a.size(kept + front, 4 * quads + 4 * sides, quads + sides);
    const auto& P = std::get<geo::PageAttribute<float>>(in.P()->values);
    for (auto _ : state) {
        for (int64_t p = 0; p < kept; ++p) {
            for (int64_t k = 0; k < 3; ++k) {
                a.positions[static_cast<size_t>(3 * p + k)] = P.get(p, k);
            }
        }
        for (int64_t f = 0; f < front; ++f) {
            const int64_t src = component ? f : in.vertexPoint.get(f, 0);
            const size_t at = static_cast<size_t>(3 * (kept + f));
            a.positions[at] = P.get(src, 0);
            a.positions[at + 1] = P.get(src, 1);
            a.positions[at + 2] = P.get(src, 2) - 0.1f;
        }
        for (int64_t q = 0; q < quads; ++q) {
            a.firstVertex[static_cast<size_t>(q)] = 4 * q;
            a.vertexCount[static_cast<size_t>(q)] = 4;
            a.closed[static_cast<size_t>(q)] = 1;
            for (int64_t c = 0; c < 4; ++c) {
                const int64_t v = 4 * q + c;
                a.vertexPoint[static_cast<size_t>(v)] = kept + (component ? in.vertexPoint.get(v, 0) : v);
            }
        }
        for (int64_t s = 0; s < sides; ++s) {
            const int64_t prim = quads + s;
            const int64_t v = 4 * quads + 4 * s;
            a.firstVertex[static_cast<size_t>(prim)] = v;
            a.vertexCount[static_cast<size_t>(prim)] = 4;
            a.closed[static_cast<size_t>(prim)] = 1;
            const int64_t e0 = component ? s % kept : in.vertexPoint.get(s, 0);
            const int64_t e1 = component ? (s + 1) % kept : in.vertexPoint.get((s / 4) * 4 + (s + 1) % 4, 0);
            const int64_t f0 = component ? e0 : s;
            const int64_t f1 = component ? e1 : (s / 4) * 4 + (s + 1) % 4;
            a.vertexPoint[static_cast<size_t>(v)] = e0;
            a.vertexPoint[static_cast<size_t>(v + 1)] = e1;
            a.vertexPoint[static_cast<size_t>(v + 2)] = kept + f1;
            a.vertexPoint[static_cast<size_t>(v + 3)] = kept + f0;
        }
        benchmark::DoNotOptimize(a.positions.data());
        benchmark::DoNotOptimize(a.vertexPoint.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolyExtrudeGridBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Output-bound: every face of a 316 by 316 grid alone at 20 divisions.
void BM_PolyExtrudeDivisions(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(316);
    fx.node.findParm("splittype")->setNumeric(0, 0);
    fx.node.findParm("divs")->setNumeric(0, 20);
    cookAsTheSession(state, fx);
}
BENCHMARK(BM_PolyExtrudeDivisions)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same arrays by a plain parallel loop over the faces, with the ring
// points interpolated between each face and its front.
void BM_PolyExtrudeDivisionsBaseline(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(316);
    const geo::Detail& in = *fx.source.output();
    const int64_t quads = 316 * 316;
    const int64_t divs = 20;
    const int64_t kept = in.pointCount();
    const int64_t perFace = 4 * divs;  // ring points and front points of one face
    const int64_t sidesPerFace = 4 * divs;
    Arrays a;
    a.size(kept + quads * perFace, quads * 4 + quads * sidesPerFace * 4, quads + quads * sidesPerFace);
    const auto& P = std::get<geo::PageAttribute<float>>(in.P()->values);
    for (auto _ : state) {
        tbb::parallel_for(int64_t{0}, quads, [&](int64_t q) {
            for (int64_t c = 0; c < 4; ++c) {
                const int64_t src = in.vertexPoint.get(4 * q + c, 0);
                for (int64_t k = 0; k < 3; ++k) {
                    a.positions[static_cast<size_t>(3 * src + k)] = P.get(src, k);
                }
                for (int64_t r = 1; r <= divs; ++r) {
                    const size_t at = static_cast<size_t>(3 * (kept + q * perFace + (r - 1) * 4 + c));
                    a.positions[at] = P.get(src, 0);
                    a.positions[at + 1] = P.get(src, 1);
                    a.positions[at + 2] = -0.1f * static_cast<float>(r) / static_cast<float>(divs);
                }
            }
            a.firstVertex[static_cast<size_t>(q)] = 4 * q;
            a.vertexCount[static_cast<size_t>(q)] = 4;
            a.closed[static_cast<size_t>(q)] = 1;
            for (int64_t c = 0; c < 4; ++c) {
                a.vertexPoint[static_cast<size_t>(4 * q + c)] = kept + q * perFace + (divs - 1) * 4 + c;
            }
            for (int64_t s = 0; s < sidesPerFace; ++s) {
                const int64_t prim = quads + q * sidesPerFace + s;
                const int64_t v = 4 * prim - 3 * quads;
                a.firstVertex[static_cast<size_t>(prim)] = v;
                a.vertexCount[static_cast<size_t>(prim)] = 4;
                a.closed[static_cast<size_t>(prim)] = 1;
                const int64_t row = s / 4;
                const int64_t e = s % 4;
                const auto ringPoint = [&](int64_t r, int64_t pos) {
                    return r == 0 ? in.vertexPoint.get(4 * q + pos, 0)
                                  : kept + q * perFace + (r - 1) * 4 + pos;
                };
                a.vertexPoint[static_cast<size_t>(v)] = ringPoint(row, e);
                a.vertexPoint[static_cast<size_t>(v + 1)] = ringPoint(row, (e + 1) % 4);
                a.vertexPoint[static_cast<size_t>(v + 2)] = ringPoint(row + 1, (e + 1) % 4);
                a.vertexPoint[static_cast<size_t>(v + 3)] = ringPoint(row + 1, e);
            }
        });
        benchmark::DoNotOptimize(a.positions.data());
        benchmark::DoNotOptimize(a.vertexPoint.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolyExtrudeDivisionsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Growth: faces of an n by n grid alone at range(1) divisions.
void BM_PolyExtrudeGrowth(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    fx.node.findParm("splittype")->setNumeric(0, 0);
    fx.node.findParm("divs")->setNumeric(0, static_cast<double>(state.range(1)));
    cookAsTheSession(state, fx);
}
BENCHMARK(BM_PolyExtrudeGrowth)
    ->Args({316, 10})
    ->Args({316, 100})
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A spine of range(0) points bent into a quarter circle.
void setSpine(geo::Detail& d, int64_t points) {
    d.clear();
    d.setPointCount(points);
    for (int64_t i = 0; i < points; ++i) {
        const double a = 1.5707963267948966 * static_cast<double>(i) / static_cast<double>(points - 1);
        d.P()->setFromDouble(i, 0, std::sin(a));
        d.P()->setFromDouble(i, 2, 1 - std::cos(a));
    }
    d.setVertexAndPrimitiveCounts(points, 1);
    d.setPrimitive(0, 0, static_cast<int32_t>(points), false);
    for (int64_t i = 0; i < points; ++i) {
        d.setVertexPoint(i, i);
    }
}

struct SpineFixture {
    explicit SpineFixture(int32_t)
        : source(&strings), spine(&strings), node(2, TrackedString("pe"), &strings, 0) {
        buildGrid(*source.output(), 32);
        node.connect(0, &source, 0);
        node.connect(1, &spine, 0);
        node.findParm("dist")->setNumeric(0, 1);
        node.findParm("splittype")->setNumeric(0, 0);
        node.findParm("spinetype")->setNumeric(0, 2);
    }
    StringsTable strings;
    bench::FixedSource source;
    bench::FixedSource spine;
    PolyExtrude node;
};

// About 1,000 faces alone along a spine of range(0) points at range(1) divisions.
void BM_PolyExtrudeSpine(benchmark::State& state) {
    SpineFixture& fx = bench::fixtureFor<SpineFixture>(0);
    setSpine(*fx.spine.output(), state.range(0));
    fx.node.findParm("divs")->setNumeric(0, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["points"] = static_cast<double>(fx.node.outputGeo(0)->pointCount());
}
BENCHMARK(BM_PolyExtrudeSpine)
    ->Args({200, 100})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// curves open polylines of 1000 points each, along x, one per row of y.
void buildCurves(geo::Detail& d, int64_t curves) {
    constexpr int64_t kLength = 1000;
    d.setPointCount(curves * kLength);
    geo::Attribute* P = d.P();
    for (int64_t c = 0; c < curves; ++c) {
        for (int64_t i = 0; i < kLength; ++i) {
            P->setFromDouble(c * kLength + i, 0, static_cast<double>(i));
            P->setFromDouble(c * kLength + i, 1, static_cast<double>(c));
        }
    }
    d.setVertexAndPrimitiveCounts(curves * kLength, curves);
    for (int64_t c = 0; c < curves; ++c) {
        d.setPrimitive(c, c * kLength, static_cast<int32_t>(kLength), false);
        for (int64_t i = 0; i < kLength; ++i) {
            d.setVertexPoint(c * kLength + i, c * kLength + i);
        }
    }
}

// Keyed by the input's vertex count.
struct CurveFixture {
    explicit CurveFixture(int32_t vertices)
        : source(&strings), node(2, TrackedString("polyextrude1"), &strings, 0) {
        buildCurves(*source.output(), vertices / 1000);
        node.connect(0, &source, 0);
        node.findParm("dist")->setNumeric(0, 0.1);
    }
    StringsTable strings;
    bench::FixedSource source;
    PolyExtrude node;
};

// 1,000 polylines of 1,000 points at 10 divisions.
void BM_PolyExtrudeCurves(benchmark::State& state) {
    CurveFixture& fx = bench::fixtureFor<CurveFixture>(1000000);
    fx.node.findParm("divs")->setNumeric(0, 10);
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["vertices"] = static_cast<double>(fx.node.outputGeo(0)->vertexCount());
}
BENCHMARK(BM_PolyExtrudeCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same output arrays by a plain loop on one thread: front and ring
// points between each curve and its offset, then the side quads.
void BM_PolyExtrudeCurvesBaseline(benchmark::State& state) {
    CurveFixture& fx = bench::fixtureFor<CurveFixture>(1000000);
    const geo::Detail& in = *fx.source.output();
    constexpr int64_t kCurves = 1000;
    constexpr int64_t kLength = 1000;
    constexpr int64_t kDivs = 10;
    const int64_t source = in.pointCount();
    const int64_t quads = kCurves * (kLength - 1) * kDivs;
    Arrays a;
    a.size(source * (kDivs + 1), 4 * quads, quads);
    const auto& P = std::get<geo::PageAttribute<float>>(in.P()->values);
    for (auto _ : state) {
        for (int64_t p = 0; p < source; ++p) {
            for (int64_t k = 0; k < 3; ++k) {
                a.positions[static_cast<size_t>(3 * p + k)] = P.get(p, k);
            }
        }
        // Row r of curve c, column k: point k of the curve moved r / divs of
        // the way; rows stored curve after curve as the operator does.
        const auto rowPoint = [&](int64_t c, int64_t r, int64_t k) -> int64_t {
            if (r == 0) {
                return c * kLength + kLength - 1 - k;
            }
            if (r == kDivs) {
                return source + c * kLength + k;
            }
            return source + source + (c * (kDivs - 1) + r - 1) * kLength + k;
        };
        for (int64_t c = 0; c < kCurves; ++c) {
            for (int64_t r = 1; r <= kDivs; ++r) {
                for (int64_t k = 0; k < kLength; ++k) {
                    const int64_t src = c * kLength + kLength - 1 - k;
                    const size_t at = static_cast<size_t>(3 * rowPoint(c, r, k));
                    a.positions[at] = P.get(src, 0);
                    a.positions[at + 1] = P.get(src, 1) + 0.1f * static_cast<float>(r) / kDivs;
                    a.positions[at + 2] = P.get(src, 2);
                }
            }
        }
        int64_t q = 0;
        for (int64_t c = 0; c < kCurves; ++c) {
            for (int64_t r = 0; r < kDivs; ++r) {
                for (int64_t k = 0; k + 1 < kLength; ++k, ++q) {
                    a.firstVertex[static_cast<size_t>(q)] = 4 * q;
                    a.vertexCount[static_cast<size_t>(q)] = 4;
                    a.closed[static_cast<size_t>(q)] = 1;
                    const size_t v = static_cast<size_t>(4 * q);
                    a.vertexPoint[v] = rowPoint(c, r, k);
                    a.vertexPoint[v + 1] = rowPoint(c, r, k + 1);
                    a.vertexPoint[v + 2] = rowPoint(c, r + 1, k + 1);
                    a.vertexPoint[v + 3] = rowPoint(c, r + 1, k);
                }
            }
        }
        benchmark::DoNotOptimize(a.positions.data());
        benchmark::DoNotOptimize(a.vertexPoint.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolyExtrudeCurvesBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Growth: the curve path at range(0) input vertices, 4 divisions.
void BM_PolyExtrudeCurveGrowth(benchmark::State& state) {
    CurveFixture& fx = bench::fixtureFor<CurveFixture>(static_cast<int32_t>(state.range(0)));
    fx.node.findParm("divs")->setNumeric(0, 4);
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
}
BENCHMARK(BM_PolyExtrudeCurveGrowth)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1000 x 1000 grid extruded by 0.1 with every face alone (20M vertices),
// the output and the cook scratch kept, with its front and back seam edges
// as a separate hard-edge group.
struct NormalsFixture {
    explicit NormalsFixture(int32_t n) : input(&strings), output(&strings), cusps(nullptr, {}, false) {
        buildGrid(input, n);
        const auto prims = static_cast<int32_t>(input.primitiveCount());
        for (int32_t p = 0; p < prims; ++p) {
            s.facePrims.push_back(p);
        }
        s.selectedMask.assign(static_cast<size_t>(prims), 1);
        geo::extrude::FaceSettings fs;
        fs.distance = 0.1;
        fs.outputFront = true;
        fs.outputSide = true;
        fs.thickness = [](double) {
            return 1.0;
        };
        fs.twistAngle = [](double) {
            return 0.0;
        };
        TrackedString message;
        ok = geo::extrude::extrudeFaces(output, input, fs, s, message) == geo::extrude::FacePathResult::Done;
        keptPoints = input.pointCount();
        settings.addVertexNormals = true;
        settings.cuspFront = true;
        settings.cuspBack = true;
        settings.cuspAngle = 60;
        geo::extrude::writeFaceNormals(output, settings, true, keptPoints, s);
        cusps.reserve(s.cuspEdges.count());
        s.cuspEdges.forEachEdge([&](int64_t a, int64_t b) { cusps.add(a, b); });
    }
    StringsTable strings;
    geo::Detail input;
    geo::Detail output;
    geo::extrude::CookScratch s;
    geo::extrude::NormalSettings settings;
    bool ok = false;
    int64_t keptPoints = 0;
    geo::EdgeGroup cusps;
    TrackedVector<float> values;
    geo::normals::NormalScratch scratch;
};

// The operator's normals step: the cusp edges, the vertex normals and the
// page-parallel write of vertex "N".
void BM_PolyExtrudeVertexNormals(benchmark::State& state) {
    NormalsFixture& fx = bench::fixtureFor<NormalsFixture>(1000);
    if (!fx.ok) {
        state.SkipWithError("the extrusion failed");
    }
    for (auto _ : state) {
        geo::extrude::writeFaceNormals(fx.output, fx.settings, true, fx.keptPoints, fx.s);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(fx.output.vertexCount());
    state.counters["cusps"] = static_cast<double>(fx.cusps.count());
}
BENCHMARK(BM_PolyExtrudeVertexNormals)->Unit(benchmark::kMillisecond)->UseRealTime();

// The vertex normals alone on the same output with the same cusp edges.
void BM_PolyExtrudeVertexNormalsBaseline(benchmark::State& state) {
    NormalsFixture& fx = bench::fixtureFor<NormalsFixture>(1000);
    for (auto _ : state) {
        geo::normals::computeVertexNormals(fx.output, geo::normals::kWeightAngleFace, 60.0, &fx.cusps,
                                           fx.values, fx.scratch);
        benchmark::DoNotOptimize(fx.values.data());
    }
}
BENCHMARK(BM_PolyExtrudeVertexNormalsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every face of an n by n grid with a texture "uv" of twice its positions
// extruded alone once, keyed by n; the side coordinates are then written
// again on each run.
struct SideUVFixture {
    explicit SideUVFixture(int32_t n) : input(&strings), output(&strings) {
        buildGrid(input, n);
        geo::Attribute* uv = input.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3,
                                                geo::kTypeInfoTexture, nullptr);
        for (int64_t v = 0; v < input.vertexCount(); ++v) {
            const int64_t p = input.vertexPoint.get(v, 0);
            uv->setFromDouble(v, 0, 2 * input.P()->getAsDouble(p, 0));
            uv->setFromDouble(v, 1, 2 * input.P()->getAsDouble(p, 1));
        }
        fs.distance = 0.1;
        fs.outputFront = true;
        fs.outputSide = true;
        fs.generateUVs = true;
        fs.uvStyle = geo::extrude::kProportional;
        fs.uvScaling = geo::extrude::kMatchUV;
        fs.thickness = [](double) {
            return 1.0;
        };
        fs.twistAngle = [](double) {
            return 0.0;
        };
        s.selectedMask.assign(static_cast<size_t>(input.primitiveCount()), 1);
        for (int32_t p = 0; p < input.primitiveCount(); ++p) {
            s.facePrims.push_back(p);
        }
        TrackedString message;
        ready =
            geo::extrude::extrudeFaces(output, input, fs, s, message) == geo::extrude::FacePathResult::Done;
        firstSideVertex = output.vertexCount() - 16 * input.primitiveCount();
    }
    StringsTable strings;
    geo::Detail input;
    geo::Detail output;
    geo::extrude::CookScratch s;
    geo::extrude::FaceSettings fs;
    int64_t firstSideVertex = 0;
    bool ready = false;
};

// "matchuv" side coordinates of range(0) by range(0) faces extruded alone.
void BM_PolyExtrudeMatchedUVs(benchmark::State& state) {
    SideUVFixture& fx = bench::fixtureFor<SideUVFixture>(static_cast<int32_t>(state.range(0)));
    if (!fx.ready) {
        state.SkipWithError("the extrusion failed");
        return;
    }
    for (auto _ : state) {
        geo::extrude::writeFaceSideUVs(fx.output, fx.input, fx.fs, fx.s, fx.firstSideVertex);
        benchmark::DoNotOptimize(fx.output.findAttribute(geo::AttributeOwner::Vertex, "uv"));
    }
    state.counters["faces"] = static_cast<double>(fx.input.primitiveCount());
}
BENCHMARK(BM_PolyExtrudeMatchedUVs)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
