// The object merge against a plain merge of the same cooked containers, and
// its cost per sibling when one wildcard matches thousands of operators.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "geo/merge/merge_details.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "session/session.h"

namespace {

// A session with /obj/geo1 holding `count` cooked grids of rows x cols points
// and an object merge "om" over "../grid*".
struct GridNetwork {
    GridNetwork(int count, int rows) : session(11) {
        std::lock_guard hold(session.apiMutex());
        session.createNode(0, "geo", "geo1", false, &geo);
        for (int i = 0; i < count; ++i) {
            int32_t id = -1;
            session.createNode(geo, "grid", ("grid" + std::to_string(i)).c_str(), false, &id);
            zv::NodeBase* grid = session.getNode(id);
            grid->findParm("rows")->setNumeric(0, rows);
            grid->findParm("cols")->setNumeric(0, rows);
            grids.push_back(static_cast<zv::SopNode*>(grid));
        }
        session.createNode(geo, "object_merge", "om", false, &omId);
        om = static_cast<zv::SopNode*>(session.getNode(omId));
        om->findParm("objpath1")->setString(0, TrackedString("../grid*"));
    }
    // Cooks the merge through the session, which cooks every grid first.
    void cookAll() {
        session.cook(omId, nullptr);
        session.waitCook(omId, -1);
    }

    zv::Session session;
    int32_t geo = -1;
    int32_t omId = -1;
    zv::SopNode* om = nullptr;
    std::vector<zv::SopNode*> grids;
};

// 64 grids of 100 x 100 points: 640,000 points.
void BM_ObjectMergeGrids(benchmark::State& state) {
    GridNetwork net(64, 100);
    net.cookAll();
    for (auto _ : state) {
        net.om->cook();
        net.om->releaseCookBuffers();
    }
    state.counters["points"] = static_cast<double>(net.om->outputGeo(0)->pointCount());
}
BENCHMARK(BM_ObjectMergeGrids)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MergeDetailsGrids(benchmark::State& state) {
    GridNetwork net(64, 100);
    net.cookAll();
    std::vector<const zv::geo::Detail*> sources;
    for (const zv::SopNode* grid : net.grids) {
        sources.push_back(grid->outputGeo(0));
    }
    zv::geo::Detail target(net.om->strings());
    for (auto _ : state) {
        zv::mergeDetails(target, sources.data(), static_cast<int>(sources.size()));
    }
    state.counters["points"] = static_cast<double>(target.pointCount());
}
BENCHMARK(BM_MergeDetailsGrids)->UseRealTime()->Unit(benchmark::kMillisecond);

// "../*" over n small grids (2 x 2 points); time per sibling should not grow with n.
void BM_ObjectMergeSiblings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GridNetwork net(n, 2);
    net.om->findParm("objpath1")->setString(0, TrackedString("../*"));
    net.cookAll();
    for (auto _ : state) {
        net.om->cook();
        net.om->releaseCookBuffers();
    }
    state.counters["per_sibling"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectMergeSiblings)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// mergeDetails alone on the same n small grids, for the share of the merge.
void BM_MergeDetailsSiblings(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GridNetwork net(n, 2);
    net.cookAll();
    std::vector<const zv::geo::Detail*> sources;
    for (const zv::SopNode* grid : net.grids) {
        sources.push_back(grid->outputGeo(0));
    }
    zv::geo::Detail target(net.om->strings());
    for (auto _ : state) {
        zv::mergeDetails(target, sources.data(), static_cast<int>(sources.size()));
    }
    state.counters["per_sibling"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeDetailsSiblings)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
