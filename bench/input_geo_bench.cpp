// A host mesh of a million quads through the input-geometry calls: the whole
// first pass against memcpy of the same bytes, and one changed value
// committed and cooked again against the first pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/memory_tracker.h"
#include "zorvan.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// 1000 x 1000 points on a torus-like grid, each the corner of one quad:
// 1M points with "P" and "N", 4M vertices, 1M faces with an int "piece".
struct HostMesh {
    static constexpr int32_t kSide = 1000;
    static constexpr int32_t kPoints = kSide * kSide;

    HostMesh()
        : positions(3 * kPoints),
          normals(3 * kPoints),
          list(4 * kPoints),
          counts(kPoints, 4),
          pieces(kPoints) {
        for (int32_t j = 0; j < kSide; ++j) {
            for (int32_t i = 0; i < kSide; ++i) {
                const int32_t p = j * kSide + i;
                positions[3 * p] = static_cast<float>(i);
                positions[3 * p + 1] = 0.0f;
                positions[3 * p + 2] = static_cast<float>(j);
                normals[3 * p + 1] = 1.0f;
                const int32_t right = j * kSide + (i + 1) % kSide;
                const int32_t below = ((j + 1) % kSide) * kSide;
                list[4 * p] = p;
                list[4 * p + 1] = below + i;
                list[4 * p + 2] = below + (i + 1) % kSide;
                list[4 * p + 3] = right;
                pieces[p] = j;
            }
        }
    }

    // The bytes the host hands over and reads back.
    int64_t bytes() const {
        return static_cast<int64_t>(2 * positions.size() + normals.size() + list.size() + counts.size() +
                                    pieces.size()) *
               4;
    }

    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<int32_t> list;
    std::vector<int32_t> counts;
    std::vector<int32_t> pieces;
};

ZV_AttributeInfo attribute(ZV_AttributeOwner owner, ZV_StorageType storage, int32_t tupleSize) {
    ZV_AttributeInfo info{};
    info.owner = owner;
    info.storage = storage;
    info.tupleSize = tupleSize;
    return info;
}

struct InputSession {
    InputSession() {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<uint32_t>(id);
        zvCreateInputNode(session, -1, &node, "mesh");
    }
    ~InputSession() { zvCloseSession(session); }

    // Setters, commit and cook.
    void firstPass(const HostMesh& m) {
        ZV_PartInfo part{};
        part.type = ZV_PARTTYPE_MESH;
        part.faceCount = HostMesh::kPoints;
        part.vertexCount = 4 * HostMesh::kPoints;
        part.pointCount = HostMesh::kPoints;
        const ZV_AttributeInfo p = attribute(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        const ZV_AttributeInfo n = attribute(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        const ZV_AttributeInfo piece = attribute(ZV_ATTROWNER_PRIM, ZV_STORAGETYPE_INT, 1);
        zvSetPartInfo(session, node, 0, &part);
        zvSetFaceCounts(session, node, 0, m.counts.data(), 0, part.faceCount);
        zvSetVertexList(session, node, 0, m.list.data(), 0, part.vertexCount);
        zvSetAttributeFloatData(session, node, 0, "P", &p, m.positions.data(), 0, part.pointCount);
        zvAddAttribute(session, node, 0, "N", &n);
        zvSetAttributeFloatData(session, node, 0, "N", &n, m.normals.data(), 0, part.pointCount);
        zvAddAttribute(session, node, 0, "piece", &piece);
        zvSetAttributeIntData(session, node, 0, "piece", &piece, m.pieces.data(), 0, part.faceCount);
        commitAndCook();
    }

    void commitAndCook() {
        zvCommitGeo(session, node);
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = 0;
        zvCookNode(session, node, &options);
        zvWaitCook(session, node, -1);
    }

    void readPositions(std::vector<float>& out) {
        ZV_AttributeInfo info = attribute(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        zvGetAttributeFloatData(session, node, 0, "P", &info, 3, out.data(), 0, HostMesh::kPoints);
    }

    uint32_t session = 0;
    ZV_NodeId node = -1;
};

// Counters: memcpy_share, the time of one memcpy of the same bytes between
// buffers in use over the time of the whole pass (setters, commit, cook,
// reading "P" back); new_memcpy_share, the same for a memcpy into newly
// allocated memory, which pays for its pages as the pass does.
void BM_InputMeshFirstPass(benchmark::State& state) {
    const HostMesh mesh;
    std::vector<float> back(3 * HostMesh::kPoints);
    std::vector<char> source(static_cast<size_t>(mesh.bytes()), 1);
    std::vector<char> target(source.size());
    double passes = 0;
    double copies = 0;
    double newCopies = 0;
    for (auto _ : state) {
        InputSession s;
        const Clock::time_point start = Clock::now();
        s.firstPass(mesh);
        s.readPositions(back);
        passes += secondsSince(start);
        benchmark::DoNotOptimize(back.data());
        state.PauseTiming();
        const Clock::time_point copyStart = Clock::now();
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        copies += secondsSince(copyStart);
        const Clock::time_point newStart = Clock::now();
        std::unique_ptr<char[]> fresh(new char[source.size()]);
        std::memcpy(fresh.get(), source.data(), source.size());
        benchmark::DoNotOptimize(fresh.get());
        newCopies += secondsSince(newStart);
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * mesh.bytes());
    state.counters["memcpy_share"] = copies / passes;
    state.counters["new_memcpy_share"] = newCopies / passes;
}
BENCHMARK(BM_InputMeshFirstPass)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One value of "P" changed, committed and cooked again. Counters:
// first_pass_share, the time of the first pass (setters, commit, cook) over
// this one; live_bytes_per_change, the tracked bytes that stay allocated per
// change (shared pages stay shared).
void BM_InputMeshChangeOneValue(benchmark::State& state) {
    const HostMesh mesh;
    InputSession s;
    const Clock::time_point start = Clock::now();
    s.firstPass(mesh);
    const double first = secondsSince(start);
    const ZV_AttributeInfo p = attribute(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
    float value[3] = {0, 0, 0};
    const uint64_t live = MemoryTracker::liveBytes();
    double changes = 0;
    for (auto _ : state) {
        const Clock::time_point changeStart = Clock::now();
        value[1] += 1.0f;
        zvSetAttributeFloatData(s.session, s.node, 0, "P", &p, value, 500000, 1);
        s.commitAndCook();
        changes += secondsSince(changeStart);
    }
    const double perChange = changes / static_cast<double>(state.iterations());
    state.counters["first_pass_share"] = first / perChange;
    state.counters["live_bytes_per_change"] =
        static_cast<double>(MemoryTracker::liveBytes() - live) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InputMeshChangeOneValue)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
