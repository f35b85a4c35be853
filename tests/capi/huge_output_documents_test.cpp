// Tiny documents that ask for huge outputs: the reader refuses the counts
// it cannot hold, the graph and asset texts of huge geometry are refused
// before they are composed, and operators refuse outputs past the element
// bound before they allocate them, or report a failed allocation. The cases
// run in processes of their own, whose peak resident memory getrusage
// reports.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/address_space_cap.h"
#include "zorvan.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The checkers' shadow memory and the address checker's quarantine of freed
// blocks come on top; the texts refused would still need gigabytes.
constexpr long kPeakLimitKilobytes = 1024 * 1024;
#else
constexpr long kPeakLimitKilobytes = 100 * 1024;
#endif

std::string graph(const std::string& nodes) {
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )" +
           nodes + "]}";
}

// A null operator holding the given geometry.
std::string withGeometry(const std::string& geometry) {
    return graph(R"({"path": "/obj/g/n", "type": "null", "geometry": )" + geometry + "}");
}

class Runner {
public:
    Runner() {
        int32_t id = -1;
        ok(zvCreateSession(&id) == ZV_RESULT_SUCCESS, "create a session");
        session_ = static_cast<uint32_t>(id);
    }
    ~Runner() { zvCloseSession(session_); }

    void ok(bool holds, const std::string& what) {
        if (!holds) {
            std::fprintf(stderr, "failed: %s\n", what.c_str());
            ++failures_;
        }
    }

    std::string callResult() {
        int32_t length = 0;
        zvGetStatusStringBufLength(session_, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ALL, &length);
        std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
        zvGetStatusString(session_, ZV_STATUSTYPE_CALL_RESULT, out.data(), length);
        out.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
        return out;
    }

    // Loads the document and expects the result and call-result message.
    void load(const std::string& doc, ZV_Result expected, const std::string& message) {
        ok(doc.size() < 1024, "a tiny document: " + doc);
        const ZV_Result r = zvLoadGraphString(session_, doc.c_str(), 0);
        ok(r == expected, "load returned " + std::to_string(r) + ": " + doc);
        ok(callResult() == message, "load message \"" + callResult() + "\": " + doc);
    }

    // Loads the document, then expects its graph text, and with `file` the
    // file too (longer than a load takes), to be refused.
    void loadAndRefuseText(const std::string& doc, bool file = true) {
        load(doc, ZV_RESULT_SUCCESS, "Graph loaded");
        int32_t length = 7;
        ok(zvGetGraphStringBufLength(session_, &length) == ZV_RESULT_FAILURE, "graph text refused: " + doc);
        ok(length == 7, "no length written: " + doc);
        ok(callResult() == "Graph document too large.", "graph text message: " + doc);
        char kept[1] = {'x'};
        ok(zvGetGraphString(session_, kept, 1) == ZV_RESULT_SUCCESS && kept[0] == '\0',
           "empty kept text: " + doc);
        if (!file) {
            return;
        }
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zv_huge_" + std::to_string(getpid()) + ".zvg");
        ok(zvSaveGraph(session_, path.c_str()) == ZV_RESULT_FAILURE, "graph file refused: " + doc);
        ok(callResult() == "Graph document too large.", "graph file message: " + doc);
        ok(!std::filesystem::exists(path), "no graph file: " + doc);
    }

    void refuseAsset(ZV_NodeId subnet) {
        int32_t length = 0;
        ok(zvGetAssetStringBufLength(session_, subnet, &length) == ZV_RESULT_FAILURE, "asset text refused");
        ok(length == 1, "asset length 1");
        ok(callResult() == "Asset document too large.", "asset text message");
    }

    // The network of the last node the document made.
    ZV_NodeId parentOfLastNode() {
        int32_t count = 0;
        zvComposeChildNodeList(session_, 0, -1, -1, 1, &count);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session_, 0, ids.data(), count);
        ZV_NodeInfo info{};
        ok(!ids.empty() && zvGetNodeInfo(session_, ids.back(), &info) == ZV_RESULT_SUCCESS, "the last node");
        return info.parentId;
    }

    // Loads /obj/g with the nodes, cooks the last one (or renders it, a maps
    // baker) and expects its cook result (or the call's) within a second.
    void refuse(const std::string& nodes, const std::string& message, bool render = false) {
        const std::string doc = graph(nodes);
        load(doc, ZV_RESULT_SUCCESS, "Graph loaded");
        int32_t count = 0;
        zvComposeChildNodeList(session_, 0, -1, -1, 1, &count);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session_, 0, ids.data(), count);
        const ZV_NodeId node = ids.empty() ? -1 : ids.back();
        const auto start = std::chrono::steady_clock::now();
        std::string reported;
        if (render) {
            ok(zvRenderTextureToImage(session_, node, -1) == ZV_RESULT_FAILURE, "the render fails: " + doc);
            reported = callResult();
        } else {
            ok(zvCookNode(session_, node, nullptr) == ZV_RESULT_SUCCESS &&
                   zvWaitCook(session_, node, -1) == ZV_RESULT_SUCCESS,
               "the cook ran: " + doc);
            int32_t state = -1;
            zvGetCookState(session_, node, &state);
            ok(state == 4, "the cook failed: " + doc);
            int32_t length = 0;
            zvComposeNodeCookResult(session_, node, ZV_STATUSVERBOSITY_ALL, &length);
            std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
            zvGetComposedNodeCookResult(session_, out.data(), length);
            reported = out.c_str();
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ok(reported == message, "reported \"" + reported + "\": " + doc);
        ok(took < 1.0, "took " + std::to_string(took) + " s: " + doc);
    }

    int failures() const { return failures_; }

private:
    uint32_t session_ = 0;
    int failures_ = 0;
};

// Every case; the exit code tells whether all held and the peak stayed low.
[[noreturn]] void runCases() {
    int failures = 0;
    {
        Runner run;
        const std::string refusedCount =
            "Graph loaded with warnings: Invalid instance count of /obj/g/m/numobj. ";
        for (const char* count : {"4294967299", "2147483647", "100001", "-4294967299"}) {
            run.load(graph(R"({"path": "/obj/g/m", "type": "object_merge", "parms": {"numobj": )" +
                           std::string(count) + "}}"),
                     ZV_RESULT_SUCCESS, refusedCount);
            run.load(
                graph(R"({"path": "/obj/g/m", "type": "object_merge", "parms": {"numobj": {"expr": "1", )"
                      R"("count": )" +
                      std::string(count) + "}}}"),
                ZV_RESULT_SUCCESS, refusedCount);
        }
        run.load(graph(R"({"path": "/obj/g/m", "type": "object_merge", "parms": {"numobj": 1e300}})"),
                 ZV_RESULT_SUCCESS, refusedCount);
        for (const char* points : {"2147483647", "1660868927"}) {
            run.loadAndRefuseText(withGeometry(std::string(R"({"points": )") + points + "}"));
        }
        // Longer than the text of the calls, not than a file: its file is not tried.
        run.loadAndRefuseText(withGeometry(R"({"points": 300000000})"), false);
        // Few points, wide tuples: 5e9 values.
        run.loadAndRefuseText(
            withGeometry(R"({"points": 5000, "attributes": {"point": [{"name": "w", "size": 1000000}]}})"));
        run.loadAndRefuseText(graph(R"({"path": "/obj/g/a", "type": "subnet"}, {"path": "/obj/g/a/n", )"
                                    R"("type": "null", "geometry": {"points": 2147483647}})"));
        run.refuseAsset(run.parentOfLastNode());
        failures = run.failures();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak resident memory: %ld kB\n", usage.ru_maxrss);
    if (usage.ru_maxrss >= kPeakLimitKilobytes) {
        std::fprintf(stderr, "failed: the peak passed %ld kB\n", kPeakLimitKilobytes);
        ++failures;
    }
    std::fflush(stderr);
    std::_Exit(failures == 0 ? 0 : 1);
}

// The peak check of a case list, then the exit code of the process.
[[noreturn]] void exitWithPeak(int failures) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak resident memory: %ld kB\n", usage.ru_maxrss);
    if (usage.ru_maxrss >= kPeakLimitKilobytes) {
        std::fprintf(stderr, "failed: the peak passed %ld kB\n", kPeakLimitKilobytes);
        ++failures;
    }
    std::fflush(stderr);
    std::_Exit(failures == 0 ? 0 : 1);
}

const char* const kCircle = R"({"path": "/obj/g/c", "type": "circle", "parms": {"divs": 8}}, )";
const char* const kBox = R"({"path": "/obj/g/c", "type": "box"}, )";
const char* const kFed = R"(, "inputs": [{"input": 0, "from": "/obj/g/c", "output": 0}]})";

std::string fed(const char* source, const char* type, const char* parms) {
    return std::string(source) + R"({"path": "/obj/g/op", "type": ")" + type + R"(", "parms": )" + parms +
           kFed;
}

// Outputs past the element bound: each refused before anything of its size.
[[noreturn]] void runOperatorCases() {
    Runner run;
    run.refuse(fed(kBox, "polybevel", R"({"divisions": 2147483647})"), "Error: Too many elements to bevel.");
    run.refuse(fed(kCircle, "polywire", R"({"segs": 2147483647})"), "Error: Too many elements.");
    run.refuse(fed(kBox, "resample", R"({"dolength": 0, "dosegs": 1, "segs": 2147483647})"),
               "Error: Too many elements.");
    run.refuse(fed(kCircle, "revolve", R"({"divs": 1000000000})"), "Error: Too many elements.");
    run.refuse(std::string(kBox) +
                   R"({"path": "/obj/g/op", "type": "chain", "parms": {"curvelengthfrac": 1e30}, "inputs": )"
                   R"([{"input": 0, "from": "/obj/g/c", "output": 0}, {"input": 1, "from": "/obj/g/c", )"
                   R"("output": 0}]})",
               "Error: Too many pieces along the curve.");
    run.refuse(std::string(R"({"path": "/obj/g/grid", "type": "grid"}, {"path": "/obj/g/c", "type": )"
                           R"("texture", "inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}]}, )") +
                   R"({"path": "/obj/g/op", "type": "maps_baker", "parms": {"i2Resolution": [16384, 16384], )"
                   R"("bNormal": 1, "bThickness": 1, "bCurvature": 1})" +
                   kFed,
               "The resolution is too large.", true);
    exitWithPeak(run.failures());
}

// Outputs within the bound that the memory cannot hold: the failed
// allocation is reported as such and what the cook built goes back.
[[noreturn]] void runAllocationCases() {
    int failures = 0;
    {
        Runner run;
        const auto liveBytes = [] {
            uint64_t live = 0;
            zvGetMemoryStats(nullptr, &live);
            return live;
        };
        const std::string cases[] = {
            fed(kCircle, "polywire", R"({"segs": 1000000})"),
            fed(kCircle, "resample", R"({"dolength": 0, "dosegs": 1, "segs": 100000000})"),
            fed(kBox, "scatter", R"({"npts": 2147483647, "useemergencylimit": 0})"),
        };
        for (const std::string& nodes : cases) {
            const uint64_t before = liveBytes();
            {
                zv::test::AddressSpaceCap cap(512ull << 20);
                run.ok(cap.applied(), "the address space is capped");
                run.refuse(nodes, "Error: Out of memory.");
            }
            // The document's nodes stay; the failed output and the scratch do not.
            run.ok(liveBytes() < before + (1u << 20), "live bytes back after: " + nodes);
        }
        failures = run.failures();
    }
    exitWithPeak(failures);
}

TEST(HugeOutputDocumentsTest, OperatorsRefuseOutputsPastTheBoundAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runOperatorCases(), ::testing::ExitedWithCode(0), "peak resident memory");
}

TEST(HugeOutputDocumentsTest, AFailedAllocationIsReportedAndGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers' shadow memory needs more address space than the cap leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAllocationCases(), ::testing::ExitedWithCode(0), "peak resident memory");
}

TEST(HugeOutputDocumentsTest, EveryCaseFailsWithItsMessageAndTheProcessStaysSmall) {
    // A fresh process, so that the peak is this test's alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runCases(), ::testing::ExitedWithCode(0), "peak resident memory");
}

}  // namespace
