/*
 * Checks saving and loading of a node network through the C API, both as a file and as text in
 * memory. The GraphCalls fixture adds a private directory to the session it inherits, and the
 * tests compare state in two ways: savedDocument gives the exact bytes of a save, nodePaths the
 * paths of the nodes present. Tests of failing calls take such a snapshot before or inspect the
 * directory afterwards, to show that a refused call changed nothing. Loads replace the whole
 * network, so node ids taken before one are stale after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capi/capi_test_support.h"

namespace {

namespace fs = std::filesystem;

// Compared byte for byte with saved output, so spacing, key order and the final newline all count.
// It also serves as input: loading it clears a session.
const char* const kEmptyDocument =
    "{\n"
    "  \"format\": \"zorvan.graph\",\n"
    "  \"version\": 1,\n"
    "  \"time\": 0,\n"
    "  \"timeline\": {\"fps\": 60, \"start\": 0, \"end\": 4},\n"
    "  \"nodes\": []\n"
    "}\n";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so it shows up as a mismatch in the caller's comparison.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so the next API call on the path
// sees the whole text.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh directory per test, removed with everything in it afterwards.
class GraphCalls : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        // The process id and the test name keep tests apart that run at the same time in several
        // processes.
        dir = fs::temp_directory_path() / ("zv_graph_calls_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that was cut short may have left this very
        // directory. Removing a path that does not exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        CapiSession::TearDown();
    }

    // The document as zvSaveGraph writes it.
    std::string savedDocument(uint32_t id) {
        // Each call overwrites the same file, which stays in dir until the test ends. Tests that
        // list the directory's entries therefore must not use this helper.
        const fs::path file = dir / "snapshot.zvg";
        EXPECT_EQ(zvSaveGraph(id, file.c_str()), ZV_RESULT_SUCCESS);
        return readFile(file);
    }

    // Absolute paths of every node below "/obj".
    std::vector<std::string> nodePaths(uint32_t id) {
        int32_t count = 0;
        // Composing yields the count and the second call copies that many ids. The 1 makes the
        // list reach below the direct children, so /obj/geo1/s0 is listed along with /obj/geo1.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(zvComposeChildNodeList(id, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        // With no nodes the vector is empty and its data() may be null, so the copy is skipped.
        if (count > 0) {
            EXPECT_EQ(zvGetComposedChildNodeList(id, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        }
        std::vector<std::string> paths;
        for (ZV_NodeId node : ids) {
            ZV_NodeInfo info{};
            EXPECT_EQ(zvGetNodeInfo(id, node, &info), ZV_RESULT_SUCCESS);
            paths.push_back(pathText(id, info.pathHandle));
        }
        return paths;
    }

    // The length counts the terminating NUL: "/obj/geo1" gives 10, and the result is cut back to 9
    // characters, as a NUL left inside the std::string would break comparisons. A failed lookup
    // gives a text that equals no path, so the caller's check fails visibly.
    static std::string pathText(uint32_t id, int32_t handle) {
        int32_t length = 0;
        if (zvGetStringBufLength(id, handle, &length) != ZV_RESULT_SUCCESS || length <= 0) {
            return "<no string>";
        }
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetString(id, handle, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    fs::path dir;
};

// Null or empty arguments are refused before the session is looked up.
TEST_F(GraphCalls, ArgumentChecksComeBeforeTheSessionLookup) {
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    // An id that did name a session until just now, so the lookup has to fail on it.
    const uint32_t closed = static_cast<uint32_t>(id);
    ASSERT_EQ(zvCloseSession(closed), ZV_RESULT_SUCCESS);
    const std::string file = (dir / "g.zvg").string();
    char text[16];
    struct Case {
        const char* call;
        ZV_Result result;
        ZV_Result expected;
    };
    // The calls run while the array is being filled and the loop only compares. Every call gets
    // the closed session, so a case expecting ZV_RESULT_INVALID_ARGUMENT passes only if the
    // argument is looked at first.
    const Case cases[] = {
        {"zvSaveGraph null path", zvSaveGraph(closed, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvSaveGraph empty path", zvSaveGraph(closed, ""), ZV_RESULT_INVALID_ARGUMENT},
        {"zvSaveGraph closed session", zvSaveGraph(closed, file.c_str()), ZV_RESULT_INVALID_SESSION},
        {"zvLoadGraph null path", zvLoadGraph(closed, nullptr, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvLoadGraph empty path", zvLoadGraph(closed, "", 1), ZV_RESULT_INVALID_ARGUMENT},
        {"zvLoadGraph closed session", zvLoadGraph(closed, file.c_str(), 0), ZV_RESULT_INVALID_SESSION},
        {"zvLoadGraphString null text", zvLoadGraphString(closed, nullptr, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvLoadGraphString closed session", zvLoadGraphString(closed, kEmptyDocument, 0),
         ZV_RESULT_INVALID_SESSION},
        {"zvGetGraphStringBufLength null length", zvGetGraphStringBufLength(closed, nullptr),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetGraphStringBufLength closed session", zvGetGraphStringBufLength(closed, &id),
         ZV_RESULT_INVALID_SESSION},
        {"zvGetGraphString null buffer", zvGetGraphString(closed, nullptr, 10), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetGraphString zero size", zvGetGraphString(closed, text, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetGraphString closed session", zvGetGraphString(closed, text, sizeof text),
         ZV_RESULT_INVALID_SESSION},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.call;
    }
    // The refused save must not have created its file either.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(GraphCalls, EmptySessionSavesTheBareDocument) {
    EXPECT_EQ(savedDocument(session), kEmptyDocument);
}

// The length includes the NUL; a buffer of exactly that length takes the text, one byte less is refused.
TEST_F(GraphCalls, DocumentTextIsHandedOutInTwoSteps) {
    int32_t length = 0;
    ASSERT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
    ASSERT_EQ(length, static_cast<int32_t>(std::strlen(kEmptyDocument) + 1));
    // The filler makes a write visible: after the refused call the first byte must still be x.
    std::vector<char> buffer(static_cast<size_t>(length), 'x');
    EXPECT_EQ(zvGetGraphString(session, buffer.data(), length - 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(zvGetGraphString(session, buffer.data(), length), ZV_RESULT_SUCCESS);
    EXPECT_STREQ(buffer.data(), kEmptyDocument);
}

TEST_F(GraphCalls, SaveReplacesAnExistingFileAndLeavesNoTemporary) {
    const fs::path file = dir / "g.zvg";
    // Much longer than the new document, so old bytes left behind by a write without truncation
    // would show in the comparison.
    writeFile(file, std::string(100000, 'x'));
    ASSERT_EQ(zvSaveGraph(session, file.c_str()), ZV_RESULT_SUCCESS);
    EXPECT_EQ(readFile(file), kEmptyDocument);
    const std::vector<fs::path> entries(fs::directory_iterator(dir), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{file});
}

// A save that cannot complete reports 1 and leaves what was there untouched.
TEST_F(GraphCalls, FailedSaveReportsFailureAndKeepsTheTarget) {
    const fs::path occupied = dir / "occupied";
    // The inner directory gives the target some content, whose survival is checked after the
    // failed saves.
    fs::create_directories(occupied / "inside");
    struct Case {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {
        {"missing directory", dir / "missing" / "g.zvg"},
        {"directory in the way", occupied},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zvSaveGraph(session, c.path.c_str()), ZV_RESULT_FAILURE) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    // One entry means that the missing directory was not created and no partly written file stayed
    // behind.
    const std::vector<fs::path> entries(fs::directory_iterator(dir), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{occupied});
}

TEST_F(GraphCalls, FileRoundTripRebuildsTheNetworkInAnotherSession) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const std::vector<ZV_NodeId> chain = subnetChain(geo, 3);
    ASSERT_EQ(zvSetNodeDisplay(session, chain.back(), 1), ZV_RESULT_SUCCESS);
    // All three values differ from the 60, 0 and 4 of an untouched session, so a load that skipped
    // the timeline would be noticed.
    ZV_TimelineOptions timeline{24.0, 1.0, 10.0};
    ASSERT_EQ(zvSetTimelineOptions(session, &timeline), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvSetTime(session, 2.5), ZV_RESULT_SUCCESS);
    const fs::path file = dir / "network.zvg";
    ASSERT_EQ(zvSaveGraph(session, file.c_str()), ZV_RESULT_SUCCESS);
    const std::string saved = readFile(file);
    // Without this, a save that dropped everything could still pass the comparison of the two
    // files below.
    ASSERT_NE(saved, kEmptyDocument);

    int32_t otherId = -1;
    ASSERT_EQ(zvCreateSession(&otherId), ZV_RESULT_SUCCESS);
    const uint32_t other = static_cast<uint32_t>(otherId);
    EXPECT_EQ(zvLoadGraph(other, file.c_str(), 0), ZV_RESULT_SUCCESS);
    // Both sessions must list the same paths in the same order, parent first.
    const std::vector<std::string> paths{"/obj/geo1", "/obj/geo1/s0", "/obj/geo1/s1", "/obj/geo1/s2"};
    EXPECT_EQ(nodePaths(session), paths);
    EXPECT_EQ(nodePaths(other), paths);
    ZV_TimelineOptions loaded{};
    ASSERT_EQ(zvGetTimelineOptions(other, &loaded), ZV_RESULT_SUCCESS);
    // Exact comparison is fine here: 24, 1, 10 and 2.5 have exact binary forms, so the trip
    // through text loses nothing.
    EXPECT_EQ(loaded.fps, 24.0);
    EXPECT_EQ(loaded.startTime, 1.0);
    EXPECT_EQ(loaded.endTime, 10.0);
    double time = 0;
    ASSERT_EQ(zvGetTime(other, &time), ZV_RESULT_SUCCESS);
    EXPECT_EQ(time, 2.5);
    const fs::path again = dir / "again.zvg";
    ASSERT_EQ(zvSaveGraph(other, again.c_str()), ZV_RESULT_SUCCESS);
    // Equal bytes from the second session cover whatever the document records that the checks
    // above do not look at one by one.
    EXPECT_EQ(readFile(again), saved);
    EXPECT_EQ(zvCloseSession(other), ZV_RESULT_SUCCESS);
}

TEST_F(GraphCalls, BrokenDocumentsFailWithTheReasonAndChangeNothing) {
    const ZV_NodeId kept = create(0, "geo", "kept");
    const std::string before = savedDocument(session);
    struct Case {
        const char* text;
        const char* message;
    };
    // The cases get further into the document step by step: syntax, format, version, the nodes
    // list, then the fields of a node. Empty text counts as broken JSON with ZV_RESULT_FAILURE,
    // unlike null text, which is an invalid argument.
    const Case cases[] = {
        {"{\"format\": \"zorvan.graph\", ", "Invalid JSON."},
        {"", "Invalid JSON."},
        {"{\"format\": \"zorvan.asset\", \"version\": 1, \"nodes\": []}", "Not a zorvan graph."},
        {"{\"format\": \"zorvan.graph\", \"version\": 2, \"nodes\": []}", "Unsupported graph version."},
        {"{\"format\": \"zorvan.graph\", \"version\": 1}", "No nodes in the graph."},
        {"{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": [{\"path\": \"/obj/a\"}]}",
         "Node without path or type."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zvLoadGraphString(session, c.text, 1), ZV_RESULT_FAILURE) << c.text;
        EXPECT_EQ(callResult(), c.message) << c.text;
        // Compared after each case, so a load that was applied in part is pinned to the text that
        // caused it.
        EXPECT_EQ(savedDocument(session), before) << c.text;
    }
    // The same text could also come from a network that was torn down and rebuilt; the old id
    // still being valid rules that out.
    EXPECT_EQ(info(kept).isValid, 1);
}

TEST_F(GraphCalls, LoadingReplacesThePreviousNetwork) {
    const ZV_NodeId old = create(0, "geo", "old");
    create(old, "subnet", "inner");
    // Neither time nor timeline is given, and the load still succeeds, so both keys are optional.
    const char* document =
        "{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": ["
        "{\"path\": \"/obj/fresh\", \"type\": \"geo\"},"
        "{\"path\": \"/obj/fresh/s\", \"type\": \"subnet\"}]}";
    ASSERT_EQ(zvLoadGraphString(session, document, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Graph loaded");
    EXPECT_EQ(nodePaths(session), (std::vector<std::string>{"/obj/fresh", "/obj/fresh/s"}));
    ZV_NodeInfo gone{};
    // The new nodes must not take over the id of a replaced one.
    EXPECT_EQ(zvGetNodeInfo(session, old, &gone), ZV_RESULT_INVALID_NODE);

    ASSERT_EQ(zvLoadGraphString(session, kEmptyDocument, 0), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(nodePaths(session).empty());
    EXPECT_EQ(savedDocument(session), kEmptyDocument);
}

TEST_F(GraphCalls, MissingFileFailsAndLeavesNetworkAndMessage) {
    create(0, "geo", "kept");
    const std::string before = savedDocument(session);
    // This puts a known message in place. The load of the absent file then fails without setting
    // one of its own, so "Invalid JSON." is still there.
    ASSERT_EQ(zvLoadGraphString(session, "broken", 0), ZV_RESULT_FAILURE);
    EXPECT_EQ(zvLoadGraph(session, (dir / "absent.zvg").c_str(), 0), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Invalid JSON.");
    EXPECT_EQ(savedDocument(session), before);
}

// A file of many read chunks loads the same as the same text handed over.
TEST_F(GraphCalls, LargeFileLoadsLikeTheSameText) {
    std::string document = "{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": [";
    // Long names bring the 1500 entries to about 152,000 bytes, past the 131,072 required below,
    // and the number after the padding keeps each path unique.
    const std::string padding(64, 'n');
    for (int i = 0; i < 1500; ++i) {
        // The comma goes before every entry but the first, since JSON allows none after the last.
        document += (i ? ", " : "") + std::string("{\"path\": \"/obj/") + padding + std::to_string(i) +
                    "\", \"type\": \"geo\"}";
    }
    document += "]}";
    ASSERT_GT(document.size(), 65536u * 2);
    const fs::path file = dir / "large.zvg";
    writeFile(file, document);

    ASSERT_EQ(zvLoadGraph(session, file.c_str(), 0), ZV_RESULT_SUCCESS);
    const std::string fromFile = savedDocument(session);
    // Clears the network in between, so the second snapshot cannot be left over from the file
    // load.
    ASSERT_EQ(zvLoadGraphString(session, kEmptyDocument, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(savedDocument(session), fromFile);
    // Two loads cut short at the same place would also match; the count excludes that.
    EXPECT_EQ(nodePaths(session).size(), 1500u);
}

TEST_F(GraphCalls, CookFlagQueuesTheLoadedNodes) {
    const char* document =
        "{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": [{\"path\": \"/obj/g\", \"type\": "
        "\"geo\"}]}";
    // The second load replaces the first one's node, so the count is read from a new node each
    // time.
    for (uint8_t cook : {uint8_t{0}, uint8_t{1}}) {
        ASSERT_EQ(zvLoadGraphString(session, document, cook), ZV_RESULT_SUCCESS);
        int32_t count = 0;
        ASSERT_EQ(zvComposeChildNodeList(session, 0, 0, 0, 0, &count), ZV_RESULT_SUCCESS);
        ASSERT_EQ(count, 1);
        ZV_NodeId node = -1;
        ASSERT_EQ(zvGetComposedChildNodeList(session, 0, &node, 1), ZV_RESULT_SUCCESS);
        // A queued cook may still be running when the load returns, so the count is read only
        // after the wait. With nothing queued the wait succeeds as well.
        ASSERT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        // The flag is printed as int because a uint8_t would come out as a character.
        EXPECT_EQ(info(node).cookCount, cook ? 1 : 0) << int(cook);
    }
}

}  // namespace
