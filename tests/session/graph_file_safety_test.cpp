// Graph files: loads read only bounded regular files, saves keep what they replace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

// Gives each test its own directory, named after the process id and the test, so parallel runs do
// not share files and entries() shows what a save leaves behind.
class GraphFileSafetyTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("zv_graph_safety_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The mask drops the file type bits, so a regular file with mode 0600 compares equal to plain
    // 0600.
    static mode_t mode(const std::filesystem::path& p) {
        struct stat info {};
        EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
        return info.st_mode & 07777;
    }
    static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Counts direct children only; a subdirectory counts as one, and a leftover temporary file
    // would raise the number.
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }

    std::filesystem::path dir;
};

TEST_F(GraphFileSafetyTest, LoadRefusesWhatIsNotABoundedRegularFile) {
    const int32_t kept = geo("kept");
    const std::filesystem::path fifo = dir / "pipe";
    // A plain blocking open of a pipe for reading waits for a writer, so a load that tried it
    // would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = dir / "huge.zvg";
    write(huge, "");
    // Extends the file without writing its contents. The size is 2^32 + 1 = 4294967297 bytes.
    std::filesystem::resize_file(huge, (uint64_t{1} << 32) + 1);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "Cannot load /dev/zero: not a regular file."},
        {dir.string(), "Cannot load " + dir.string() + ": not a regular file."},
        {fifo.string(), "Cannot load " + fifo.string() + ": not a regular file."},
        {huge.string(), "Cannot load " + huge.string() + ": the file is too large."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadGraphFile(session, c.path.c_str(), false), Result::Failure) << c.path;
        EXPECT_EQ(message(), c.message);
        // A refused load must leave the current graph in place, whereas the successful load at the
        // end replaces it.
        EXPECT_NE(session.getNode(kept), nullptr);
    }
    write(dir / "ok.zvg", kEmptyGraph);
    EXPECT_EQ(loadGraphFile(session, (dir / "ok.zvg").c_str(), false), Result::Success);
    EXPECT_EQ(session.getNode(kept), nullptr);
}

TEST_F(GraphFileSafetyTest, SaveKeepsThePermissionBitsOfTheFileItReplaces) {
    geo("g");
    const std::filesystem::path file = dir / "private.zvg";
    write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(saveGraphFile(session, file.c_str()), Result::Success);
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(read(file), document());

    // The umask belongs to the whole process. With 022 a new file gets 0666 & ~022 = 0644 whatever
    // the caller's setting, and the old mask is restored before an assertion can leave the test.
    const mode_t mask = ::umask(022);
    const std::filesystem::path fresh = dir / "fresh.zvg";
    const Result saved = saveGraphFile(session, fresh.c_str());
    ::umask(mask);
    ASSERT_EQ(saved, Result::Success);
    EXPECT_EQ(mode(fresh), 0644u);
    // Just the two saved files, so neither save left a helper file behind.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(GraphFileSafetyTest, SaveThroughALinkReplacesItsTarget) {
    geo("g");
    std::filesystem::create_directories(dir / "real");
    const std::filesystem::path target = dir / "real" / "scene.zvg";
    write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::filesystem::path link = dir / "scene.zvg";
    // A relative link target is resolved from the link's own directory. The save therefore passes
    // through two links, from again.zvg to scene.zvg to real/scene.zvg, and both must remain
    // links.
    std::filesystem::create_symlink("real/scene.zvg", link);
    const std::filesystem::path second = dir / "again.zvg";
    std::filesystem::create_symlink(link, second);

    ASSERT_EQ(saveGraphFile(session, second.c_str()), Result::Success);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(second));
    EXPECT_EQ(read(target), document());
    EXPECT_EQ(mode(target), 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
}

TEST_F(GraphFileSafetyTest, ConcurrentSavesToOnePathNeverCollide) {
    Session other(9);
    int32_t id = -1;
    // The sessions need different contents, or the final comparison could not tell a mixed file
    // from a whole one.
    ASSERT_EQ(other.createNode(0, "geo", "other", false, &id), Result::Success);
    geo("mine");
    const std::filesystem::path file = dir / "shared.zvg";
    int failures[2] = {0, 0};
    // Each thread gets its own session and failure counter, so the test itself needs no lock and
    // the threads meet only at the path. A failed save adds 1 to the counter.
    const auto saveOften = [&](Session& s, int& failed) {
        for (int i = 0; i < 20; ++i) {
            failed += saveGraphFile(s, file.c_str()) != Result::Success;
        }
    };
    std::thread a(saveOften, std::ref(session), std::ref(failures[0]));
    std::thread b(saveOften, std::ref(other), std::ref(failures[1]));
    a.join();
    b.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    const std::string saved = read(file);
    // Either thread may save last, but the file must hold one complete document.
    EXPECT_TRUE(saved == document() || saved == document(other));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace zv::test
