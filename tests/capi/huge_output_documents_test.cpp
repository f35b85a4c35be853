// Tiny documents that ask for huge outputs: the reader refuses the counts
// it cannot hold, and the graph and asset texts of huge geometry are refused
// before they are composed. The cases run in a process of their own, whose
// peak resident memory getrusage reports.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(HugeOutputDocumentsTest, EveryCaseFailsWithItsMessageAndTheProcessStaysSmall) {
    // A fresh process, so that the peak is this test's alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runCases(), ::testing::ExitedWithCode(0), "peak resident memory");
}

}  // namespace
