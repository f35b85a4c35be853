/*
 * Exercises zv::replaceFile and the ReplacingFile object on real files in a scratch directory. The
 * tests look at the bytes, the permission bits, the link itself and the number of directory
 * entries, so a stray temporary shows up as well as wrong contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/replace_file.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, not as
// an error.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running at the same time out of each
        // other's directory.
        dir_ = fs::temp_directory_path() / ("zv_replace_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    size_t entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
    fs::path dir_;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    const fs::path file = dir_ / "a.png";
    ASSERT_TRUE(zv::replaceFile(file.c_str(), "first", 5));
    EXPECT_EQ(contents(file), "first");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(zv::replaceFile(file.c_str(), "second", 6));
    EXPECT_EQ(contents(file), "second");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, FollowsASymbolicLinkAndReplacesItsTarget) {
    fs::create_directories(dir_ / "real");
    const fs::path target = dir_ / "real" / "image.exr";
    const fs::path link = dir_ / "link.exr";
    std::ofstream(target) << "old";
    // A relative link target resolves from the directory of the link, not from the working
    // directory.
    fs::create_symlink("real/image.exr", link);
    ASSERT_TRUE(zv::replaceFile(link.c_str(), "new", 3));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(ReplaceFileTest, AFileNeverCommittedLeavesTheEarlierOneAndNoTemporary) {
    const fs::path file = dir_ / "keep.txt";
    std::ofstream(file) << "earlier";
    {
        // The inner scope ends the object's life without a commit, before the checks below run.
        zv::ReplacingFile out(file.c_str());
        ASSERT_NE(out.file(), nullptr);
        std::fputs("half written", out.file());
    }
    EXPECT_EQ(contents(file), "earlier");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, AnEmptyPathFails) {
    EXPECT_FALSE(zv::replaceFile("", "x", 1));
    zv::ReplacingFile out(nullptr);
    EXPECT_EQ(out.file(), nullptr);
    EXPECT_FALSE(out.commit());
}

}  // namespace
