// The parameter calls on nodes with many spare floats: a whole float array
// read against evaluating the same components directly, writes of growing
// size, and the records of a light against as many plain floats.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "capi/session_table.h"
#include "nodes/node_base.h"
#include "session/session.h"
#include "session/spare_parm_template.h"
#include "zorvan.h"

namespace {

// A box in geo1 with n spare floats after its own parameters.
struct SpareFloatNode {
    explicit SpareFloatNode(int32_t n) {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<uint32_t>(id);
        ZV_NodeId geo = -1;
        zvCreateNode(session, 0, "geo", "geo1", 0, &geo);
        zvCreateNode(session, geo, "box", "box1", 0, &node);
        zv::Session* s = zv::capi::sessionTable().find(session).get();
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        first = s->getNode(node)->parms().count();
        for (int32_t i = 0; i < n; ++i) {
            const std::string name = "f" + std::to_string(i);
            zv::SpareParmTemplate r{};
            r.type = zv::kSpareFloat;
            r.name = name.c_str();
            r.size = 1;
            r.defaults[0] = i;
            s->addSpareParm(node, r, -1, nullptr);
        }
    }
    ~SpareFloatNode() { zvCloseSession(session); }

    uint32_t session = 0;
    ZV_NodeId node = -1;
    int32_t first = 0;
};

constexpr int32_t kSpares = 10000;

// Length of the node's float array, read from its records.
int32_t floatLength(uint32_t session, ZV_NodeId node, int32_t parmCount) {
    std::vector<ZV_ParmInfo> infos(static_cast<size_t>(parmCount));
    zvGetParameters(session, node, infos.data(), 0, parmCount);
    int32_t length = 0;
    for (const ZV_ParmInfo& r : infos) {
        if (r.floatValueStart >= 0) {
            length = r.floatValueStart + r.size;
        }
    }
    return length;
}

void BM_FloatArrayRead(benchmark::State& state) {
    SpareFloatNode n(kSpares);
    const int32_t length = floatLength(n.session, n.node, n.first + kSpares);
    std::vector<float> values(static_cast<size_t>(length));
    for (auto _ : state) {
        zvGetParmFloatValues(n.session, n.node, values.data(), 0, length);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_FloatArrayRead);

// The same components through Parm::evalNumeric in a plain loop.
void BM_FloatArrayEvalLoop(benchmark::State& state) {
    SpareFloatNode n(kSpares);
    const int32_t length = floatLength(n.session, n.node, n.first + kSpares);
    zv::params::ParmsList& list = zv::capi::sessionTable().find(n.session)->getNode(n.node)->parms();
    std::vector<float> values(static_cast<size_t>(length));
    for (auto _ : state) {
        size_t k = 0;
        for (int32_t i = 0; i < list.count(); ++i) {
            const zv::params::Parm* p = list.parmAt(i);
            if (p->type != zv::params::kTypeFloat) {
                continue;
            }
            for (int32_t c = 0; c < p->size; ++c) {
                values[k++] = static_cast<float>(p->evalNumeric(c));
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_FloatArrayEvalLoop);

// Writes of the last state.range(0) spare floats in one call.
void BM_FloatArrayWrite(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    SpareFloatNode node(n);
    const int32_t length = floatLength(node.session, node.node, node.first + n);
    std::vector<float> values(static_cast<size_t>(n));
    float v = 0.0f;
    for (auto _ : state) {
        v += 1.0f;
        for (float& x : values) {
            x = v;
        }
        zvSetParmFloatValues(node.session, node.node, values.data(), length - n, n);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloatArrayWrite)->Arg(1000)->Arg(10000);

// Every record of a node: a light with its conditions, or a box with as many
// parameters, most of them spare floats without conditions.
void BM_LightRecords(benchmark::State& state) {
    int32_t id = -1;
    zvCreateSession(&id);
    const auto session = static_cast<uint32_t>(id);
    ZV_NodeId light = -1;
    zvCreateNode(session, 0, "hlight", "light1", 0, &light);
    const int32_t count = zv::capi::sessionTable().find(session)->getNode(light)->parms().count();
    std::vector<ZV_ParmInfo> infos(static_cast<size_t>(count));
    for (auto _ : state) {
        zvGetParameters(session, light, infos.data(), 0, count);
        benchmark::DoNotOptimize(infos.data());
    }
    state.counters["parameters"] = count;
    zvCloseSession(session);
}
BENCHMARK(BM_LightRecords);

void BM_SpareFloatRecords(benchmark::State& state) {
    int32_t id = -1;
    zvCreateSession(&id);
    const auto probe = static_cast<uint32_t>(id);
    ZV_NodeId light = -1;
    zvCreateNode(probe, 0, "hlight", "light1", 0, &light);
    const int32_t lightCount = zv::capi::sessionTable().find(probe)->getNode(light)->parms().count();
    zvCloseSession(probe);

    SpareFloatNode n(0);
    SpareFloatNode sized(lightCount > n.first ? lightCount - n.first : 0);
    const int32_t count = sized.first + (lightCount > n.first ? lightCount - n.first : 0);
    std::vector<ZV_ParmInfo> infos(static_cast<size_t>(count));
    for (auto _ : state) {
        zvGetParameters(sized.session, sized.node, infos.data(), 0, count);
        benchmark::DoNotOptimize(infos.data());
    }
    state.counters["parameters"] = count;
}
BENCHMARK(BM_SpareFloatRecords);

}  // namespace
