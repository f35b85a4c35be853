// The torus's full rebuild against memcpy of the bytes it writes, a grid
// cooked from scratch through a transform against memset of the bytes of
// its output, and the normal operator against the vertex normal computation
// it wraps.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/generators/torus.h"
#include "geo/normals/normals.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/generators/grid.h"
#include "sops/measure/normal.h"
#include "sops/network/xform.h"

namespace zv {
namespace {

constexpr int32_t kSide = 1000;

// "P", the vertex-to-point table and the primitive starts of a 1000 x 1000
// quadrilateral torus; the vertex counts and closed flags are constant pages.
constexpr size_t kTorusBytes = size_t{kSide} * kSide * (3 * sizeof(float) + 4 * 8 + 8);

void BM_TorusFullRebuild(benchmark::State& state) {
    StringsTable strings;
    geo::Detail out(&strings);
    geo::generators::TorusBuilder builder;
    geo::generators::TorusShape shape;
    shape.rows = kSide;
    shape.cols = kSide;
    builder.build(out, shape, nullptr);
    for (auto _ : state) {
        builder.build(out, shape, nullptr);
        benchmark::DoNotOptimize(out.pointCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTorusBytes));
}
BENCHMARK(BM_TorusFullRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyTorusBytes(benchmark::State& state) {
    std::vector<char> source(kTorusBytes, 1);
    std::vector<char> target(kTorusBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kTorusBytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTorusBytes));
}
BENCHMARK(BM_MemcpyTorusBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

// "P", the vertex-to-point table and the primitive starts of a grid of
// 1000 x 1000 quadrilaterals; the vertex counts and closed flags are
// constant pages.
constexpr size_t kGridBytes =
    size_t{kSide + 1} * (kSide + 1) * 3 * sizeof(float) + size_t{kSide} * kSide * (4 * 8 + 8);

// New grid and transform operators each time, so that nothing of an earlier
// cook is built on.
void BM_GridThroughTransformFromScratch(benchmark::State& state) {
    StringsTable strings;
    for (auto _ : state) {
        Grid grid(1, TrackedString("grid1"), &strings, 0);
        grid.findParm("rows")->setNumeric(0, kSide + 1);
        grid.findParm("cols")->setNumeric(0, kSide + 1);
        Xform xform(2, TrackedString("xform1"), &strings, 0);
        xform.connect(0, &grid, 0);
        xform.findParm("t")->setNumeric(0, 0.5);
        xform.findParm("r")->setNumeric(1, 30);
        xform.findParm("s")->setNumeric(2, 2);
        grid.cook();
        xform.cook();
        benchmark::DoNotOptimize(xform.outputGeo(0)->pointCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kGridBytes));
}
BENCHMARK(BM_GridThroughTransformFromScratch)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MemsetGridBytes(benchmark::State& state) {
    std::vector<char> target(kGridBytes, 1);
    int value = 0;
    for (auto _ : state) {
        std::memset(target.data(), ++value & 0xff, kGridBytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kGridBytes));
}
BENCHMARK(BM_MemsetGridBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

// An operator whose output is a 1000 x 1000 quadrilateral grid.
class GridSource : public SopNode {
public:
    explicit GridSource(StringsTable* strings) : SopNode(1, TrackedString("grid"), strings, 0, 0, 1) {
        geo::generators::GridShape shape;
        shape.rows = kSide + 1;
        shape.cols = kSide + 1;
        geo::generators::buildGrid(*output(), shape, nullptr);
    }
    void cook() override {}
};

void BM_NormalOperatorVertexNormals(benchmark::State& state) {
    StringsTable strings;
    GridSource source(&strings);
    Normal normal(2, TrackedString("normal"), &strings, 0);
    normal.connect(0, &source, 0);
    for (auto _ : state) {
        normal.cook();
        benchmark::DoNotOptimize(normal.outputGeo(0)->vertexCount());
    }
}
BENCHMARK(BM_NormalOperatorVertexNormals)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ComputeVertexNormals(benchmark::State& state) {
    StringsTable strings;
    GridSource source(&strings);
    geo::normals::NormalScratch scratch;
    TrackedVector<float> normals;
    for (auto _ : state) {
        geo::normals::computeVertexNormals(*source.outputGeo(0), geo::normals::kWeightAngle, 60.0, normals,
                                           scratch);
        benchmark::DoNotOptimize(normals.data());
    }
}
BENCHMARK(BM_ComputeVertexNormals)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
