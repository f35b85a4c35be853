// zvLoadGraph on paths that name no regular file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capi_test_support.h"

namespace {

using GraphLoadSpecialFiles = CapiSession;

TEST_F(GraphLoadSpecialFiles, DeviceAndDirectoryFailWithAMessageAndChangeNothing) {
    const ZV_NodeId kept = create(0, "geo", "kept");
    const std::string directory = std::filesystem::temp_directory_path().string();
    // /dev/zero can be opened but never comes to an end, so reading until end of file would not
    // return. The message has to name the path as it was passed in.
    for (const std::string& path : {std::string("/dev/zero"), directory}) {
        EXPECT_EQ(zvLoadGraph(session, path.c_str(), 0), ZV_RESULT_FAILURE) << path;
        EXPECT_EQ(callResult(), "Cannot load " + path + ": not a regular file.");
        uint8_t valid = 0;
        // The node made before the failed loads must keep its id.
        ASSERT_EQ(zvIsNodeValid(session, kept, kept, &valid), ZV_RESULT_SUCCESS);
        EXPECT_EQ(valid, 1);
    }
}

}  // namespace
