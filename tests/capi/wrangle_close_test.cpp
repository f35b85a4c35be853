// zvCloseSession while an attribute wrangle runs a snippet that would cook
// for minutes: the close stops the run at its next check and returns soon.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

struct EndlessRow {
    const char* label;
    const char* snippet;
    int runOver;  // 0 detail, 2 points
};

// A JSON string literal of a snippet that holds no backslash.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"') {
            out += '\\';
        }
        out += *c;
    }
    return out + "\"";
}

#if defined(__SANITIZE_THREAD__)
// One batch, run on the cook thread: the thread checker cannot see the
// oneTBB workers hand their batches back, and the endless runs make their
// stacks too old to restore for the suppressions.
constexpr const char* kGridSide = "30";
#else
constexpr const char* kGridSide = "200";
#endif

std::string endlessDocument(const EndlessRow& row) {
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
           R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": )" +
           std::string(kGridSide) + R"(, "cols": )" + kGridSide +
           R"(}}, )"
           R"({"path": "/obj/g/w", "type": "attribwrangle", "parms": {"class": )" +
           std::to_string(row.runOver) + R"(, "snippet": )" + quoted(row.snippet) +
           R"(}, "inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}]}]})";
}

TEST(WrangleCloseTest, ClosingTheSessionStopsAnEndlessSnippetWithinASecond) {
    const EndlessRow rows[] = {
        {"endless formatted warnings", "while (1) warning(\"%4096.4096f\", 3e38);", 0},
        {"endless loop on every point", "while (1) f@x += 1;", 2},
        {"endless point searches", "while (1) i@n = len(nearpoints(0, @P, 0.5));", 2},
        {"endless appends", "while (1) setdetailattrib(0, \"s\", \"x\", \"append\");", 0},
    };
    for (const EndlessRow& row : rows) {
        SCOPED_TRACE(row.label);
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        const auto session = static_cast<uint32_t>(id);
        ASSERT_EQ(zvLoadGraphString(session, endlessDocument(row).c_str(), 0), ZV_RESULT_SUCCESS);
        int32_t count = 0;
        ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        ASSERT_EQ(ids.size(), 3u);
        const ZV_NodeId wrangle = ids[2];
        ASSERT_EQ(zvCookNode(session, wrangle, nullptr), ZV_RESULT_SUCCESS);
        // Well into the run: the grid has cooked and the program is looping.
        int32_t state = 0;
        for (int i = 0; i < 1000 && state != 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(zvGetCookState(session, wrangle, &state), ZV_RESULT_SUCCESS);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(zvGetCookState(session, wrangle, &state), ZV_RESULT_SUCCESS);
        ASSERT_EQ(state, 2);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(zvGetCookState(session, wrangle, &state), ZV_RESULT_INVALID_SESSION);
    }
}

}  // namespace
