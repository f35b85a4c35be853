// zvLoadGraph on paths that name no regular file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capi_test_support.h"

namespace {

class GraphLoadSpecialFiles : public CapiSession {
protected:
    std::string callResult() {
        int32_t length = 0;
        EXPECT_EQ(
            zvGetStatusStringBufLength(session, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ALL, &length),
            ZV_RESULT_SUCCESS);
        if (length <= 0) {
            return "<no status>";
        }
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetStatusString(session, ZV_STATUSTYPE_CALL_RESULT, out.data(), length),
                  ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }
};

TEST_F(GraphLoadSpecialFiles, DeviceAndDirectoryFailWithAMessageAndChangeNothing) {
    const ZV_NodeId kept = create(0, "geo", "kept");
    const std::string directory = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {std::string("/dev/zero"), directory}) {
        EXPECT_EQ(zvLoadGraph(session, path.c_str(), 0), ZV_RESULT_FAILURE) << path;
        EXPECT_EQ(callResult(), "Cannot load " + path + ": not a regular file.");
        uint8_t valid = 0;
        ASSERT_EQ(zvIsNodeValid(session, kept, kept, &valid), ZV_RESULT_SUCCESS);
        EXPECT_EQ(valid, 1);
    }
}

}  // namespace
