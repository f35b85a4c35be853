// The C API's cook round trip on a clean network and its geometry readers
// against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "capi/session_table.h"
#include "nodes/params/parm.h"
#include "zorvan.h"

namespace {

struct BenchSession {
    BenchSession() {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<uint32_t>(id);
        zvCreateNode(session, 0, "geo", "geo1", 0, &geo);
    }
    ~BenchSession() { zvCloseSession(session); }

    ZV_NodeId create(const char* type, const char* name) {
        ZV_NodeId id = -1;
        zvCreateNode(session, geo, type, name, 0, &id);
        return id;
    }

    uint32_t session = 0;
    ZV_NodeId geo = -1;
};

// zvCookNode + zvWaitCook on the end of a 100-node chain of objects, each
// parented to the one before, with nothing to cook.
void BM_CookCleanChain(benchmark::State& state) {
    BenchSession s;
    ZV_NodeId last = -1;
    for (int i = 0; i < 100; ++i) {
        ZV_NodeId id = -1;
        zvCreateNode(s.session, 0, "null", ("n" + std::to_string(i)).c_str(), 0, &id);
        if (last >= 0) {
            zvConnectNodeInput(s.session, id, 0, last, 0);
        }
        last = id;
    }
    zvCookNode(s.session, last, nullptr);
    zvWaitCook(s.session, last, -1);
    for (auto _ : state) {
        zvCookNode(s.session, last, nullptr);
        zvWaitCook(s.session, last, -1);
    }
}
BENCHMARK(BM_CookCleanChain)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A cooked grid of 1000 x 1000 quads, read through the part view with the
// given face limit; -1 when the catalog has no grid.
ZV_NodeId cookedMillionQuadGrid(BenchSession& s, int32_t maxFaceSize) {
    const ZV_NodeId grid = s.create("grid", "grid1");
    if (grid < 0) {
        return -1;
    }
    zv::Session* session = zv::capi::sessionTable().find(s.session).get();
    {
        std::lock_guard<std::recursive_mutex> lock(session->apiMutex());
        zv::NodeBase* node = session->getNode(grid);
        node->findParm("rows")->setNumeric(0, 1001);
        node->findParm("cols")->setNumeric(0, 1001);
    }
    ZV_CookOptions options = zvCookOptions_Create();
    options.maxFaceSize = maxFaceSize;
    zvCookNode(s.session, grid, &options);
    zvWaitCook(s.session, grid, -1);
    return grid;
}

void BM_ReadMillionQuadGrid(benchmark::State& state) {
    BenchSession s;
    const ZV_NodeId grid = cookedMillionQuadGrid(s, static_cast<int32_t>(state.range(0)));
    if (grid < 0) {
        state.SkipWithError("no grid operator in the catalog");
        return;
    }
    ZV_PartInfo part{};
    zvGetPartInfo(s.session, grid, 0, &part);
    std::vector<int32_t> vertices(static_cast<size_t>(part.vertexCount));
    std::vector<int32_t> counts(static_cast<size_t>(part.faceCount));
    std::vector<float> positions(static_cast<size_t>(3 * part.pointCount));
    for (auto _ : state) {
        ZV_AttributeInfo info{};
        info.owner = ZV_ATTROWNER_POINT;
        zvGetVertexList(s.session, grid, 0, vertices.data(), 0, part.vertexCount);
        zvGetFaceCounts(s.session, grid, 0, counts.data(), 0, part.faceCount);
        zvGetAttributeFloatData(s.session, grid, 0, "P", &info, 0, positions.data(), 0, part.pointCount);
        benchmark::DoNotOptimize(positions.data());
    }
    const int64_t bytes = static_cast<int64_t>(vertices.size() + counts.size() + positions.size()) * 4;
    state.SetBytesProcessed(state.iterations() * bytes);
}
// Argument: the maximum face size; 0 reads the quads, 3 their triangles.
BENCHMARK(BM_ReadMillionQuadGrid)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// memcpy of as many bytes as the grid read delivers.
void BM_MemcpyMillionQuadGridBytes(benchmark::State& state) {
    const size_t bytes = (4000000 + 1000000 + 3 * 1002001) * sizeof(int32_t);
    std::vector<char> source(bytes, 1);
    std::vector<char> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyMillionQuadGridBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
