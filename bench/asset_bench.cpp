// Saving and loading the asset of a subnet that holds a chain of xforms, each
// fed by the one before and reading its scale through ch().
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "capi/session_table.h"
#include "zorvan.h"

namespace {

// The index of parameter `name` of the node; -1 when it has none.
int32_t parmIndex(uint32_t session, ZV_NodeId node, const char* name) {
    // Only a raw pointer is kept, so the session has to stay open until this function returns.
    zv::Session* s = zv::capi::sessionTable().find(session).get();
    std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
    const zv::params::ParmsList& parms = s->getNode(node)->parms();
    for (int32_t i = 0; i < parms.count(); ++i) {
        // Empty entries are skipped but still counted, so the result is a position in the whole
        // list, the index that zvSetParmExpression is given below.
        if (parms.parmAt(i) && parms.parmAt(i)->name == name) {
            return i;
        }
    }
    return -1;
}

// Owns one session from construction to destruction. A copy would close the same session a second
// time, so the benchmarks hold it as one local object.
struct ChainAsset {
    explicit ChainAsset(int64_t count) {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<uint32_t>(id);
        ZV_NodeId geo = -1;
        zvCreateNode(session, 0, "geo", "geo1", 0, &geo);
        zvCreateNode(session, geo, "subnet", "subnet1", 0, &subnet);
        // All nodes first: every creation re-resolves the session's references.
        std::vector<ZV_NodeId> nodes(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            zvCreateNode(session, subnet, "xform", ("x" + std::to_string(i)).c_str(), 0, &nodes[i]);
        }
        // Looked up once on the first node and used for all of them, since every node in the chain
        // is an xform; count must be at least 1.
        const int32_t scale = parmIndex(session, nodes[0], "scale");
        // Starts at 1 because x0 has no predecessor: it keeps its own scale and ends the chain of
        // references. Node x2, for example, gets ch("/obj/geo1/subnet1/x1/scale") * 1.01, a path
        // that holds only while the names geo1 and subnet1 above stay the same.
        for (int64_t i = 1; i < count; ++i) {
            zvConnectNodeInput(session, nodes[i], 0, nodes[i - 1], 0);
            const std::string expression =
                "ch(\"/obj/geo1/subnet1/x" + std::to_string(i - 1) + "/scale\") * 1.01";
            zvSetParmExpression(session, nodes[i], expression.c_str(), scale, 0);
        }
    }
    ~ChainAsset() { zvCloseSession(session); }

    std::string text() const {
        int32_t length = 0;
        // Must come before zvGetAssetString, which is given no node: the subnet is named only
        // here.
        zvGetAssetStringBufLength(session, subnet, &length);
        std::string out(static_cast<size_t>(length), '\0');
        zvGetAssetString(session, out.data(), length);
        // The length includes the terminating null, which the string must not keep: a length of 6
        // leaves 5 characters.
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    uint32_t session = 0;
    ZV_NodeId subnet = -1;
};

void BM_SaveChainAsset(benchmark::State& state) {
    const ChainAsset chain(state.range(0));
    for (auto _ : state) {
        int32_t length = 0;
        // Only this call is timed, as it is the one that names the node to save; copying the text
        // out is left out.
        zvGetAssetStringBufLength(chain.session, chain.subnet, &length);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveChainAsset)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each load goes into a new geometry object, deleted again outside the timing.
void BM_LoadChainAsset(benchmark::State& state) {
    const ChainAsset chain(state.range(0));
    // Saved once before the loop, so that each pass times loading alone.
    const std::string text = chain.text();
    for (auto _ : state) {
        state.PauseTiming();
        ZV_NodeId geo = -1;
        zvCreateNode(chain.session, 0, "geo", "target", 0, &geo);
        state.ResumeTiming();
        ZV_NodeId loaded = -1;
        zvLoadAssetString(chain.session, geo, text.c_str(), 0, &loaded);
        state.PauseTiming();
        // Takes the loaded subnet away with its parent, so the session does not grow from one pass
        // to the next.
        zvDeleteNode(chain.session, geo);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadChainAsset)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
