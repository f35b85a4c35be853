// The Boolean operator's union of two offset geodesic spheres against the
// bare exact union of the same triangles (both meshes built in the run), the
// mesh Boolean alone, and the operator's own steps after it across sizes;
// and its subtraction of spheres of 9,680 and 250,880 triangles each against
// the bare exact difference of the same triangles.

// As in the engine's exact-kernel files: GCC 12 misreads the inlined tests.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "fixed_source.h"
#include "geo/boolean/boolean_output.h"
#include "geo/boolean/boolean_scratch.h"
#include "geo/generators/sphere.h"
#include "geo/meshbool/meshbool.h"
#include "sops/booleans/boolean.h"

namespace zv {
namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// A geodesic sphere of 20 f^2 triangles moved by t, with point "N" and "Cd"
// and a primitive group of every other triangle.
void buildSphere(geo::Detail& d, int32_t f, const float t[3], const char* group) {
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = f;
    for (int k = 0; k < 3; ++k) {
        shape.t[k] = t[k];
    }
    geo::generators::SphereBuilder().build(d, shape, nullptr);
    geo::Attribute* n = d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3,
                                       geo::kTypeInfoNormal, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3,
                                        geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            const double x = d.P()->getAsDouble(p, k) - t[k];
            n->setFromDouble(p, k, x);
            cd->setFromDouble(p, k, 0.5 + 0.5 * x);
        }
    }
    geo::ElementGroup* g = d.addGroup(geo::AttributeOwner::Primitive, group, false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); prim += 2) {
        g->add(prim);
    }
}

// key: the sphere frequency, plus 1000 for a subtraction.
struct Fixture {
    explicit Fixture(int32_t key)
        : a(&strings), b(&strings), node(3, TrackedString("boolean1"), &strings, 0) {
        const int32_t f = key % 1000;
        const float zero[3] = {0, 0, 0};
        const float moved[3] = {0.5f, 0.3f, 0.2f};
        buildSphere(*a.output(), f, zero, "ga");
        buildSphere(*b.output(), f, moved, "gb");
        node.connect(0, &a, 0);
        node.connect(1, &b, 0);
        if (key >= 1000) {
            node.findParm("booleanop")->setNumeric(0, 2);
            options.parts.push_back(geo::meshbool::Part::AMinusB);
        } else {
            options.parts.push_back(geo::meshbool::Part::Union);
        }
    }
    StringsTable strings;
    bench::FixedSource a;
    bench::FixedSource b;
    Boolean node;
    geo::meshbool::Options options;
};

// The whole cook with the release of its buffers that the session runs after it.
void BM_BooleanUnionCook(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fx.node.cook();
        fx.node.releaseCookBuffers();
        benchmark::DoNotOptimize(fx.node.outputGeo(0));
    }
    state.counters["triangles"] = static_cast<double>(fx.a.output()->primitiveCount());
    state.counters["out_polygons"] = static_cast<double>(fx.node.outputGeo(0)->primitiveCount());
}
BENCHMARK(BM_BooleanUnionCook)->Arg(71)->Unit(benchmark::kMillisecond)->UseRealTime();

// The triangles as the engine hands them on: float positions, wound outward.
ExactMesh exactMesh(const geo::Detail& d) {
    ExactMesh m;
    std::vector<ExactMesh::Vertex_index> v;
    v.reserve(static_cast<size_t>(d.pointCount()));
    const geo::Attribute* p = d.P();
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        v.push_back(m.add_vertex(Kernel::Point_3(static_cast<float>(p->getAsDouble(i, 0)),
                                                 static_cast<float>(p->getAsDouble(i, 1)),
                                                 static_cast<float>(p->getAsDouble(i, 2)))));
    }
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const int64_t s = d.primitiveInfo(prim).start;
        auto at = [&](int64_t k) {
            return v[static_cast<size_t>(d.vertexPoint.get(s + k, 0))];
        };
        m.add_face(at(0), at(2), at(1));
    }
    return m;
}

// Both exact meshes built from the same triangles, then their union, or
// their difference for a subtraction's key.
void BM_BooleanBareCgalUnion(benchmark::State& state) {
    const auto key = static_cast<int32_t>(state.range(0));
    Fixture& fx = bench::fixtureFor<Fixture>(key);
    for (auto _ : state) {
        ExactMesh ma = exactMesh(*fx.a.output());
        ExactMesh mb = exactMesh(*fx.b.output());
        ExactMesh out;
        const bool ok = key >= 1000
                            ? CGAL::Polygon_mesh_processing::corefine_and_compute_difference(ma, mb, out)
                            : CGAL::Polygon_mesh_processing::corefine_and_compute_union(ma, mb, out);
        benchmark::DoNotOptimize(ok);
        state.counters["out_faces"] = static_cast<double>(out.number_of_faces());
    }
}
BENCHMARK(BM_BooleanBareCgalUnion)->Arg(71)->Unit(benchmark::kMillisecond)->UseRealTime();

// The subtraction cook, as BM_BooleanUnionCook.
void BM_BooleanSubtractCook(benchmark::State& state) {
    BM_BooleanUnionCook(state);
}
BENCHMARK(BM_BooleanSubtractCook)->Arg(1022)->Arg(1112)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BooleanBareCgalDifference(benchmark::State& state) {
    BM_BooleanBareCgalUnion(state);
}
BENCHMARK(BM_BooleanBareCgalDifference)->Arg(1022)->Arg(1112)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mesh Boolean alone on the operands and options of the cook.
void BM_BooleanMeshBoolRun(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        geo::meshbool::Result result;
        TrackedString error;
        const bool ok = geo::meshbool::run({fx.a.output().get(), nullptr, false},
                                           {fx.b.output().get(), nullptr, false}, fx.options, result, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.polygons.data());
    }
}
BENCHMARK(BM_BooleanMeshBoolRun)->Arg(71)->Unit(benchmark::kMillisecond)->UseRealTime();

// The operator's steps after the mesh Boolean (pass-through, output
// topology, transfer of attributes, groups and edge groups) from the
// records of one run, into an output reused from one iteration to the next.
void BM_BooleanOwnSteps(benchmark::State& state) {
    Fixture& fx = bench::fixtureFor<Fixture>(static_cast<int32_t>(state.range(0)));
    const geo::Detail& a = *fx.a.output();
    const geo::Detail& b = *fx.b.output();
    geo::meshbool::Result records;
    TrackedString error;
    if (!geo::meshbool::run({&a, nullptr, false}, {&b, nullptr, false}, fx.options, records, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    geo::Detail out(&fx.strings);
    auto scratch = makeTracked<geo::boolean::BooleanScratch>();
    for (auto _ : state) {
        state.PauseTiming();
        scratch->result = records;
        state.ResumeTiming();
        geo::boolean::buildOutput(out, a, b, nullptr, *scratch, true);
        benchmark::DoNotOptimize(out.primitiveCount());
    }
    state.counters["triangles"] = static_cast<double>(a.primitiveCount());
    state.counters["out_polygons"] = static_cast<double>(out.primitiveCount());
}
BENCHMARK(BM_BooleanOwnSteps)->Arg(71)->Arg(224)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
