/*
 * Cooks a File node on paths in a scratch directory and checks the error text together with the
 * geometry left in output 0. The fixture holds the node, so one test can cook it repeatedly with
 * different paths. Tests about clearing first cook a readable triangle; otherwise an empty output
 * would prove nothing about the later cook. The cases cover which names count as OBJ, missing
 * files, an empty path, malformed content and paths that are not regular files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"
#include "sops/generators/file.h"
#include "sops/sop_test_support.h"
#include "support/scratch_files.h"

namespace zv {
namespace {

using sop_test::cookFailure;

// The face counts its vertices from 1, so a good read gives 3 points and 1 primitive.
constexpr const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

struct FileSop : testing::Test {
    // The cook's error text, "" on success.
    std::string cook() { return cookFailure(file); }
    void setPath(const std::string& path) {
        file.findParm("file")->setString(0, TrackedString(path.c_str()));
    }
    const geo::Detail& out() const { return *file.outputGeo(0); }
    // Used after failed cooks as well as after successful ones that produce no geometry, since
    // both must drop what an earlier cook left.
    void expectEmpty() const {
        EXPECT_EQ(out().pointCount(), 0);
        EXPECT_EQ(out().vertexCount(), 0);
        EXPECT_EQ(out().primitiveCount(), 0);
    }

    test::ScratchDir dir;
    StringsTable strings;
    // The node is given the address of strings, so strings must be declared first: it is then
    // built before the node and destroyed after it.
    File file{1, TrackedString("file1"), &strings, 0};
};

// The name is relative to the scratch directory and may include a subdirectory; read tells whether
// the node should take it as OBJ.
struct ExtensionCase {
    const char* name;
    bool read;
};

class FileExtensions : public FileSop, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(FileExtensions, OnlyObjIsReadInAnyCase) {
    const std::string path = dir.file(GetParam().name);
    // Names such as dir.b/model need their directory made first. For a plain name the parent is
    // the scratch directory itself, which create_directories accepts as already there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The content is valid OBJ under each name, so a refusal can only come from the name.
    test::writeFile(path, kTriangle);
    setPath(path);
    if (GetParam().read) {
        EXPECT_EQ(cook(), "no failure");
        EXPECT_EQ(out().pointCount(), 3);
        EXPECT_EQ(out().primitiveCount(), 1);
    } else {
        EXPECT_EQ(cook(), "Unsupported geometry file format");
        expectEmpty();
    }
}

// What follows the last dot of the last path component decides: archive.obj.gz counts as gz, and
// dir.obj/model has no extension because its only dot is in the directory.
INSTANTIATE_TEST_SUITE_P(
    Names, FileExtensions,
    testing::Values(ExtensionCase{"model.obj", true}, ExtensionCase{"model.OBJ", true},
                    ExtensionCase{"model.Obj", true}, ExtensionCase{"archive.obj.gz", false},
                    ExtensionCase{"model.objx", false}, ExtensionCase{"dir.b/model", false},
                    ExtensionCase{"dir.obj/model", false}, ExtensionCase{"model.bgeo", false}));

TEST_F(FileSop, DefaultPathInTheWorkingDirectory) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    // No path was set, so the node's default, a relative default.bgeo, is looked up in the current
    // directory. A missing file is reported as unreadable although its extension is unsupported
    // too.
    const std::string absent = cook();
    test::writeFile("default.bgeo", "anything");
    const std::string present = cook();
    // The working directory belongs to the whole process, so it is put back before the results are
    // checked.
    std::filesystem::current_path(previous);
    EXPECT_EQ(absent, "Unable to read file");
    EXPECT_EQ(present, "Unsupported geometry file format");
    EXPECT_EQ(file.cookCount(), 2);
}

TEST_F(FileSop, MissingFrameChoosesErrorOrEmpty) {
    setPath(dir.file("a.obj"));
    test::writeFile(dir.file("a.obj"), kTriangle);
    ASSERT_EQ(cook(), "no failure");
    setPath(dir.file("missing.obj"));
    // With 1 a missing file gives an empty output without an error; with 0 it is an error, and the
    // output is empty all the same.
    sop_test::setParm(file, "missingframe", 0, 1);
    EXPECT_EQ(cook(), "no failure");
    expectEmpty();
    sop_test::setParm(file, "missingframe", 0, 0);
    EXPECT_EQ(cook(), "Unable to read file");
    expectEmpty();
}

TEST_F(FileSop, EmptyPathGivesEmptyGeometry) {
    setPath(dir.file("a.obj"));
    test::writeFile(dir.file("a.obj"), kTriangle);
    ASSERT_EQ(cook(), "no failure");
    // Holds the address of the output, to show that clearing reuses the object and does not
    // replace it.
    const geo::Detail* before = &out();
    setPath("");
    EXPECT_EQ(cook(), "no failure");
    expectEmpty();
    EXPECT_EQ(&out(), before) << "the output object stays the same";
}

TEST_F(FileSop, ReaderErrorsEmptyTheOutput) {
    test::writeFile(dir.file("good.obj"), kTriangle);
    // The face needs points 2 and 3 but only one is defined, which is out of range. In zero.obj
    // the index 0 is invalid in itself, because OBJ counts from 1.
    test::writeFile(dir.file("bad.obj"), "v 0 0 0\nf 1 2 3\n");
    test::writeFile(dir.file("zero.obj"), "v 0 0 0\nf 0 1\n");
    setPath(dir.file("good.obj"));
    ASSERT_EQ(cook(), "no failure");
    setPath(dir.file("bad.obj"));
    EXPECT_EQ(cook(), "Vertex index out of range in OBJ file");
    expectEmpty();
    setPath(dir.file("zero.obj"));
    EXPECT_EQ(cook(), "Invalid vertex index in OBJ file");
    expectEmpty();
}

// Anything but a regular file fails the cook, whatever "missingframe"
// says, without waiting for a FIFO's writer or reading a device. The
// address space is capped while they cook, so that reading a device cannot
// take the machine's memory.
TEST_F(FileSop, OnlyRegularFilesAreRead) {
    // Nothing opens the FIFO for writing, so an ordinary blocking open for reading would hang the
    // test.
    const std::string fifo = dir.file("fifo.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.obj"));
    // The links end in .obj, so they get past the name check. /dev/zero never reaches an end of
    // file, while /dev/null is at its end at once and could pass for an empty file.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.obj"));
    std::filesystem::create_symlink("/dev/null", dir.file("null.obj"));
    test::writeFile(dir.file("a.obj"), kTriangle);
    for (const char* name : {"fifo.obj", "folder.obj", "zero.obj", "null.obj"}) {
        for (const int missingFrame : {0, 1}) {
            // Fills the output again before each refusal, so that expectEmpty sees this cook clear
            // it.
            setPath(dir.file("a.obj"));
            ASSERT_EQ(cook(), "no failure");
            setPath(dir.file(name));
            sop_test::setParm(file, "missingframe", 0, missingFrame);
            // Leaves 512 * 2^20 bytes, or 512 MiB, of address space for the cook.
            const std::string message =
                test::withAddressSpaceRoom(int64_t{512} << 20, [&] { return cook(); });
            EXPECT_EQ(message, "Unable to read file") << name;
            expectEmpty();
        }
    }
    // With an unsupported extension the format message wins, even though the path is a FIFO.
    ASSERT_EQ(mkfifo(dir.file("fifo.bgeo").c_str(), 0600), 0);
    setPath(dir.file("fifo.bgeo"));
    EXPECT_EQ(cook(), "Unsupported geometry file format");
}

TEST_F(FileSop, CooksAgainAfterReleasingItsBuffers) {
    test::writeFile(dir.file("a.obj"), kTriangle);
    setPath(dir.file("a.obj"));
    ASSERT_EQ(cook(), "no failure");
    file.releaseCookBuffers();
    ASSERT_EQ(cook(), "no failure");
    EXPECT_EQ(out().pointCount(), 3);
    // Face 1 2 3 becomes points 0, 2, 1: the indices drop to zero-based and the winding is
    // reversed with the first vertex kept in place.
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{0, 2, 1}));
}

}  // namespace
}  // namespace zv
