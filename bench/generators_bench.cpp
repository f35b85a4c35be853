// The torus's full rebuild against memcpy of the bytes it writes, a grid
// cooked from scratch through a transform against memset of the bytes of
// its output, the normal operator against the vertex normal computation it
// wraps, and every generator cooked by its operator from scratch, Add over
// a large grid of points included.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/generators/torus.h"
#include "geo/normals/normals.h"
#include "nodes/node_factories.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/sop_node.h"
#include "sops/generators/grid.h"
#include "sops/measure/normal.h"
#include "sops/network/xform.h"
#include "sops/sop_factories.h"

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

struct GeneratorParmWrite {
    const char* name;
    int component;
    double value;
};

// One surface or primitive type of a generator, at a size that cooks in tens
// to hundreds of milliseconds.
struct GeneratorCook {
    const char* name;
    NodeFactory make;
    std::vector<GeneratorParmWrite> writes;
};

// "divrate" at n on every axis, then the other writes.
std::vector<GeneratorParmWrite> boxDivisions(int n, std::vector<GeneratorParmWrite> more = {}) {
    more.insert(more.begin(),
                {{"divrate", 0, double(n)}, {"divrate", 1, double(n)}, {"divrate", 2, double(n)}});
    return more;
}

const GeneratorCook kGeneratorCooks[] = {
    {"box_quads", makeBox, boxDivisions(400)},
    {"box_triangles_separate_normals", makeBox,
     boxDivisions(500, {{"surftype", 0, 3}, {"consolidatepts", 0, 0}, {"vertexnormals", 0, 1}})},
    {"box_alttriangles", makeBox, boxDivisions(400, {{"surftype", 0, 5}})},
    {"box_rowcol", makeBox, boxDivisions(450, {{"surftype", 0, 2}})},
    {"tube_quads_caps", makeTube, {{"rows", 0, 2500}, {"cols", 0, 2500}, {"cap", 0, 1}}},
    {"tube_triangles_separate_caps",
     makeTube,
     {{"rows", 0, 2000}, {"cols", 0, 2000}, {"surftype", 0, 3}, {"cap", 0, 1}, {"consolidatepts", 0, 0}}},
    {"tube_quads_normals", makeTube, {{"rows", 0, 1500}, {"cols", 0, 1500}, {"vertexnormals", 0, 1}}},
    {"tube_rowcol", makeTube, {{"rows", 0, 6000}, {"cols", 0, 6000}, {"surftype", 0, 2}}},
    {"sphere_polygon", makeSphere, {{"type", 0, 0}, {"freq", 0, 400}}},
    {"sphere_mesh_quads", makeSphere, {{"rows", 0, 5000}, {"cols", 0, 5000}}},
    {"sphere_mesh_quad_poles", makeSphere, {{"rows", 0, 5000}, {"cols", 0, 5000}, {"triangularpoles", 0, 0}}},
    {"sphere_mesh_alttriangles", makeSphere, {{"rows", 0, 4000}, {"cols", 0, 4000}, {"surftype", 0, 5}}},
    {"sphere_mesh_rowcol_unique_poles",
     makeSphere,
     {{"rows", 0, 6000}, {"cols", 0, 6000}, {"surftype", 0, 2}, {"upole", 0, 1}}},
    {"circle_polygon", makeCircle, {{"divs", 0, 50000000}}},
    {"circle_sliced_arc", makeCircle, {{"divs", 0, 25000000}, {"arc", 0, 3}, {"angle", 1, 270}}},
    {"circle_nurbs", makeCircle, {{"type", 0, 1}, {"divs", 0, 400000}}},
    {"circle_bezier_open_arc", makeCircle, {{"type", 0, 2}, {"divs", 0, 300000}, {"arc", 0, 1}}},
    {"circle_nurbs_closed_arc", makeCircle, {{"type", 0, 1}, {"divs", 0, 300000}, {"arc", 0, 2}}},
    {"grid_quads", makeGrid, {{"rows", 0, 6000}, {"cols", 0, 6000}}},
    {"grid_triangles", makeGrid, {{"rows", 0, 4500}, {"cols", 0, 4500}, {"surftype", 0, 3}}},
    {"grid_rowcol", makeGrid, {{"rows", 0, 6000}, {"cols", 0, 6000}, {"surftype", 0, 2}}},
    {"torus_quads", makeTorus, {{"rows", 0, 4000}, {"cols", 0, 4000}}},
    {"torus_alttriangles", makeTorus, {{"rows", 0, 3500}, {"cols", 0, 3500}, {"surftype", 0, 5}}},
    {"torus_rowcol", makeTorus, {{"rows", 0, 6000}, {"cols", 0, 6000}, {"surftype", 0, 2}}},
};

int64_t cookNewGenerator(const GeneratorCook& c, StringsTable& strings) {
    TrackedPtr<NodeBase> node = c.make(NodeArgs{1, TrackedString("generator1"), &strings, 0});
    for (const GeneratorParmWrite& w : c.writes) {
        node->findParm(w.name)->setNumeric(w.component, w.value);
    }
    node->cook();
    return static_cast<SopNode&>(*node).outputGeo(0)->vertexCount();
}

// A new node each time, so that nothing of an earlier cook is built on. One
// cook before the timed ones takes the first faults of the memory it uses.
void cookGeneratorFromScratch(benchmark::State& state, const GeneratorCook& c) {
    StringsTable strings;
    cookNewGenerator(c, strings);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cookNewGenerator(c, strings));
    }
}

// Add over a grid of side x side points without primitives: patterns (one
// instance of "prims" each) or a group mode, the points it takes made into
// polygons.
struct AddCook {
    const char* name;
    int32_t side;
    std::vector<const char*> patterns;
    std::vector<GeneratorParmWrite> writes;
    const char* attribute;
};

const AddCook kAddCooks[] = {
    {"every_point_twice", 3000, {"*", "!0-8999999:3"}, {}, nullptr},
    {"stepped_range_unused_removed", 3000, {"8999999-0:5,2"}, {{"remove", 0, 1}}, nullptr},
    {"groups_of_four", 3000, {}, {{"switcher1", 0, 1}, {"add", 0, 1}, {"inc", 0, 4}}, nullptr},
    {"every_seventh_skipped", 3000, {}, {{"switcher1", 0, 1}, {"add", 0, 2}, {"inc", 0, 7}}, nullptr},
    {"by_position", 800, {}, {{"switcher1", 0, 1}, {"add", 0, 4}}, "P"},
};

void cookAdd(benchmark::State& state, const AddCook& c) {
    StringsTable strings;
    Grid grid(1, TrackedString("grid1"), &strings, 0);
    grid.findParm("rows")->setNumeric(0, c.side);
    grid.findParm("cols")->setNumeric(0, c.side);
    grid.findParm("surftype")->setNumeric(0, 0);
    grid.cook();
    grid.outputGeo(0)->setVertexAndPrimitiveCounts(0, 0);
    const auto cookOnce = [&] {
        TrackedPtr<NodeBase> node = makeAdd(NodeArgs{2, TrackedString("add1"), &strings, 0});
        auto& add = static_cast<SopNode&>(*node);
        add.connect(0, &grid, 0);
        params::ParmsList& list = add.parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == "prims") {
                list.setInstanceCount(i, static_cast<int32_t>(c.patterns.size()));
            }
        }
        for (size_t k = 0; k < c.patterns.size(); ++k) {
            add.findParm(("prim" + std::to_string(k)).c_str())->setString(0, TrackedString(c.patterns[k]));
        }
        for (const GeneratorParmWrite& w : c.writes) {
            add.findParm(w.name)->setNumeric(w.component, w.value);
        }
        if (c.attribute) {
            add.findParm("attrname")->setString(0, TrackedString(c.attribute));
        }
        add.cook();
        return add.outputGeo(0)->vertexCount();
    };
    cookOnce();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cookOnce());
    }
}

[[maybe_unused]] const bool kGeneratorCooksRegistered = [] {
    for (const GeneratorCook& c : kGeneratorCooks) {
        benchmark::RegisterBenchmark((std::string("BM_GeneratorCook/") + c.name).c_str(),
                                     cookGeneratorFromScratch, c)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const AddCook& c : kAddCooks) {
        benchmark::RegisterBenchmark((std::string("BM_AddCook/") + c.name).c_str(), cookAdd, c)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace zv
