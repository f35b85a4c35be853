// Every output bit of the toy figure and of a read OBJ file, pinned by
// digest: each level of detail, with and without a transform, and a file of
// points, faces, lines, texture coordinates and normals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings_table.h"
#include "sops/generators/file.h"
#include "sops/generators/generator_digests.h"
#include "sops/sop_factories.h"
#include "support/scratch_files.h"

namespace zv::toy_file_digest {
namespace {

using sop_test::applyWrites;
using sop_test::cookFailure;
using sop_test::expectGeneratorDigests;
using sop_test::geometryDigest;
using sop_test::hexDigest;

TEST(ToyDigests, EveryLevelWithAndWithoutATransform) {
    expectGeneratorDigests(
        {
            {"high", {}, 0x4508a48b964b07ef},
            {"medium", {{"lod", 0, 1}}, 0x1d4d312fa8582387},
            {"low", {{"lod", 0, 2}}, 0x5a8c5f62bc4cc860},
            {"low, transformed",
             {{"lod", 0, 2}, {"t", 0, 1}, {"r", 1, 30}, {"s", 2, -2}, {"shear", 0, 0.5}, {"scale", 0, 1.5}},
             0x6f1f0d913e4a88e4},
        },
        makeToy);
}

constexpr const char* kObj =
    "# a quad, a triangle and a line\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0.5\nv 2 0 1\nv 3 1 -1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\nvn 0 1 0\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
    "g second\n"
    "f 2/2/2 5/1/2 3/3/2\n"
    "l 5 6 1\n";

TEST(FileDigests, AnObjFile) {
    test::ScratchDir dir;
    const std::string path = dir.file("shapes.obj");
    test::writeFile(path, kObj);
    StringsTable strings;
    File file{1, TrackedString("file1"), &strings, 0};
    ASSERT_TRUE(applyWrites(file, {{"file", 0, 0, path.c_str()}}));
    ASSERT_EQ(cookFailure(file), "no failure");
    EXPECT_EQ(hexDigest(geometryDigest(*file.outputGeo(0))), hexDigest(0x34632b70fb94f857));
}

}  // namespace
}  // namespace zv::toy_file_digest
