/*
 * Saves a subnet as an asset file or text, loads it back and checks the refusals, through the C
 * API. Each test gets a small network and its own directory from the fixture. Text travels in two
 * calls: the first composes it in the session and returns the buffer length, the second copies it
 * out, so the two must be made in that order.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "capi/capi_test_support.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison with the expected text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "geo1" holding "subnet1" with a null "a" inside, and a fresh directory
// per test.
class AssetCalls : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        // The process id and the test name keep parallel runs apart. The directory is still
        // cleared first, in case an aborted run with the same id left files.
        dir = fs::temp_directory_path() / ("zv_asset_calls_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        geo = create(0, "geo", "geo1");
        subnet = create(geo, "subnet", "subnet1");
        create(subnet, "null", "a");
    }
    void TearDown() override {
        fs::remove_all(dir);
        CapiSession::TearDown();
    }

    // The asset through the two-step copy.
    std::string assetText(ZV_NodeId node) {
        // The length counts the closing NUL, so a text of 99 characters reports 100. The buffer
        // takes the full length and the NUL is cut off afterwards, which leaves a string that
        // compares equal to the file contents.
        int32_t length = 0;
        EXPECT_EQ(zvGetAssetStringBufLength(session, node, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetAssetString(session, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    fs::path dir;
    ZV_NodeId geo = -1;
    ZV_NodeId subnet = -1;
};

TEST_F(AssetCalls, ArgumentChecksComeBeforeTheSessionLookup) {
    // No session has this id. A call with a bad argument must still report the argument, which
    // shows that it is checked first; a call with good arguments gets as far as the session
    // lookup.
    const uint32_t none = 999;
    const std::string file = (dir / "a.zva").string();
    char buffer[8];
    int32_t length = 0;
    ZV_NodeId id = -1;
    struct Case {
        const char* call;
        ZV_Result result;
        ZV_Result expected;
    };
    // The calls run while this table is being filled, in row order. The loop below compares
    // results that already exist.
    const Case cases[] = {
        {"zvSaveAsset null path", zvSaveAsset(none, subnet, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"zvSaveAsset empty path", zvSaveAsset(none, subnet, ""), ZV_RESULT_INVALID_ARGUMENT},
        {"zvSaveAsset", zvSaveAsset(none, subnet, file.c_str()), ZV_RESULT_INVALID_SESSION},
        {"zvLoadAsset empty path", zvLoadAsset(none, geo, "", 0, &id), ZV_RESULT_INVALID_ARGUMENT},
        {"zvLoadAsset", zvLoadAsset(none, geo, file.c_str(), 0, &id), ZV_RESULT_INVALID_SESSION},
        {"zvLoadAssetString null", zvLoadAssetString(none, geo, nullptr, 0, &id), ZV_RESULT_INVALID_ARGUMENT},
        {"zvLoadAssetString", zvLoadAssetString(none, geo, "{}", 0, &id), ZV_RESULT_INVALID_SESSION},
        {"zvGetAssetStringBufLength null", zvGetAssetStringBufLength(none, subnet, nullptr),
         ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetAssetStringBufLength", zvGetAssetStringBufLength(none, subnet, &length),
         ZV_RESULT_INVALID_SESSION},
        {"zvGetAssetString null", zvGetAssetString(none, nullptr, 8), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetAssetString size 0", zvGetAssetString(none, buffer, 0), ZV_RESULT_INVALID_ARGUMENT},
        {"zvGetAssetString", zvGetAssetString(none, buffer, 8), ZV_RESULT_INVALID_SESSION},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(row.result, row.expected) << row.call;
    }
    // None of the calls may have written an id or created the file.
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AssetCalls, TextIsCopiedOnlyWhole) {
    int32_t length = 0;
    ASSERT_EQ(zvGetAssetStringBufLength(session, subnet, &length), ZV_RESULT_SUCCESS);
    ASSERT_GT(length, 1);
    std::string buffer(static_cast<size_t>(length), 'x');
    // As long as the text: no room for the NUL.
    EXPECT_EQ(zvGetAssetString(session, buffer.data(), length - 1), ZV_RESULT_INVALID_ARGUMENT);
    // A refused copy leaves the buffer untouched rather than cut short.
    EXPECT_EQ(buffer, std::string(static_cast<size_t>(length), 'x'));
    EXPECT_EQ(zvGetAssetString(session, buffer.data(), length), ZV_RESULT_SUCCESS);
    EXPECT_EQ(buffer.back(), '\0');
    // Measures up to the first NUL, so this also proves that the text has none inside it.
    EXPECT_EQ(std::string(buffer.c_str()).size(), static_cast<size_t>(length - 1));
    EXPECT_NE(buffer.find("{\"path\": \"subnet1/a\", \"type\": \"null\""), std::string::npos) << buffer;
}

TEST_F(AssetCalls, FailedComposeLeavesAnEmptyText) {
    const ZV_NodeId box = create(geo, "box", "box1");
    // Composes a valid text first, so that the session holds something the failing call has to
    // clear.
    ASSERT_GT(assetText(subnet).size(), 0u);
    int32_t length = 0;
    EXPECT_EQ(zvGetAssetStringBufLength(session, box, &length), ZV_RESULT_INVALID_ARGUMENT);
    // Length 1 is the NUL alone: the caller can still allocate and copy, and gets an empty string.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(callResult(), "Only a SOP subnet can be saved as an asset.");
    char one = 'x';
    EXPECT_EQ(zvGetAssetString(session, &one, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(one, '\0');
    // Reset so that the 1 below must come from the second failing call.
    length = 0;
    EXPECT_EQ(zvGetAssetStringBufLength(session, 987654, &length), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(length, 1);
}

TEST_F(AssetCalls, FileAndTextFormsAgree) {
    const fs::path file = dir / "sub.zva";
    ASSERT_EQ(zvSaveAsset(session, subnet, file.c_str()), ZV_RESULT_SUCCESS);
    const std::string saved = assetText(subnet);
    EXPECT_EQ(readFile(file), saved);

    // A second, empty network leaves the name subnet1 free for the first load. The second load
    // then collides with it and is renamed to subnet2.
    const ZV_NodeId geo2 = create(0, "geo", "geo2");
    ZV_NodeId fromFile = -1;
    ASSERT_EQ(zvLoadAsset(session, geo2, file.c_str(), 0, &fromFile), ZV_RESULT_SUCCESS);
    EXPECT_EQ(callResult(), "Asset loaded");
    ZV_NodeId fromText = -1;
    // The fourth argument is 1 here and 0 for the file. The node loaded with 1 ends up cooked,
    // state 3, while the other stays at 0.
    ASSERT_EQ(zvLoadAssetString(session, geo2, saved.c_str(), 1, &fromText), ZV_RESULT_SUCCESS);
    EXPECT_EQ(info(fromFile).parentId, geo2);
    EXPECT_EQ(text(info(fromText).nameHandle), "subnet2");
    // Saving the loaded copy must give the same text again, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(assetText(fromFile), saved);
    EXPECT_EQ(zvWaitCook(session, fromText, 20000), ZV_RESULT_SUCCESS);
    EXPECT_EQ(cookState(fromText), 3);
    EXPECT_EQ(cookState(fromFile), 0);
}

TEST_F(AssetCalls, LoadRefusalsReachTheCaller) {
    ZV_NodeId id = -1;
    EXPECT_EQ(zvLoadAsset(session, geo, (dir / "missing.zva").c_str(), 0, &id), ZV_RESULT_FAILURE);
    // The directory exists, so this is refused for its kind and not for being absent.
    EXPECT_EQ(zvLoadAsset(session, geo, dir.c_str(), 0, &id), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Cannot load " + dir.string() + ": not a regular file.");
    const std::string saved = assetText(subnet);
    // Network 0 holds the geo nodes and does not take this kind of subnet, so a valid text is
    // refused because of its target.
    EXPECT_EQ(zvLoadAssetString(session, 0, saved.c_str(), 0, &id), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(callResult(), "Cannot create the asset subnet in this network.");
    int32_t length = 0;
    ASSERT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
    std::string graph(static_cast<size_t>(length), '\0');
    ASSERT_EQ(zvGetGraphString(session, graph.data(), length), ZV_RESULT_SUCCESS);
    // The session's own graph text is a genuine document of another kind, which the loader has to
    // tell from an asset.
    EXPECT_EQ(zvLoadAssetString(session, geo, graph.c_str(), 0, &id), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Not a zorvan asset.");
    EXPECT_EQ(id, -1);
}

TEST_F(AssetCalls, SaveOfANonSubnetWritesNoFile) {
    const ZV_NodeId box = create(geo, "box", "box1");
    const fs::path file = dir / "box.zva";
    EXPECT_EQ(zvSaveAsset(session, box, file.c_str()), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "Only a SOP subnet can be saved as an asset.");
    EXPECT_EQ(zvSaveAsset(session, 987654, file.c_str()), ZV_RESULT_INVALID_NODE);
    EXPECT_FALSE(fs::exists(file));
    // Missing parent directories are not created; the save fails.
    EXPECT_EQ(zvSaveAsset(session, subnet, (dir / "no" / "such.zva").c_str()), ZV_RESULT_FAILURE);
}

TEST_F(AssetCalls, FailingSaveKeepsThePreviousFile) {
    const fs::path file = dir / "sub.zva";
    { std::ofstream(file) << "previous"; }
    // Writes past 64 bytes fail, for root too.
    struct sigaction ignore {};
    // By default this signal ends the process when a write passes the size limit. Once it is
    // ignored, the write returns an error that the save can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved), 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Lowers the soft limit and keeps the hard one, so an unprivileged process can raise it again
    // afterwards.
    const rlimit small{64, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ZV_Result result = zvSaveAsset(session, subnet, file.c_str());
    // The limit and the signal handler belong to the whole process, so both are restored before
    // anything is checked or the files are read.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(result, ZV_RESULT_FAILURE);
    EXPECT_EQ(readFile(file), "previous");
    // One entry means that just the earlier file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "the temporary file was left behind";
}

}  // namespace
