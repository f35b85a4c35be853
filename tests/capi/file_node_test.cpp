// A file operator loaded from a graph document reads its OBJ file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi_test_support.h"
#include "support/scratch_files.h"

namespace {

// Each test gets its own scratch directory next to the session, and may call load more than once;
// the id to use is the one from the latest call.
class FileNode : public CapiSession {
protected:
    // Loads a geometry object with a file node of these parameter values and
    // returns the file node's id.
    ZV_NodeId load(const std::string& parms) {
        // The text in parms is pasted between the braces of "parms", so it must be a list of JSON
        // members without braces of its own.
        const std::string document =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
            R"({"path": "/obj/g/f", "type": "file", "parms": {)" +
            parms + "}}]}";
        EXPECT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS) << document;
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        // The file node is last in the document and is taken to be last in the list as well. An
        // empty list gives -1 instead of reading past its start.
        return ids.empty() ? -1 : ids.back();
    }

    // A failed cook still passes both checks here, so callers must compare the returned state.
    int32_t cook(ZV_NodeId node) {
        EXPECT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        return cookState(node);
    }

    zv::test::ScratchDir dir;
};

TEST_F(FileNode, ReadsTheFileNamedInTheDocument) {
    const std::string path = dir.file("quad.obj");
    // One square face on four points, each corner using the single texture coordinate. Split into
    // triangles it becomes 2 faces with 2 * 3 = 6 vertices, while the points stay at 4.
    zv::test::writeFile(path, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1 4/1\n");
    const ZV_NodeId node = load(R"("file": ")" + path + R"(")");
    ASSERT_EQ(cook(node), 3);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, node, 0, &part), ZV_RESULT_SUCCESS);
    EXPECT_EQ(part.pointCount, 4);
    // The default cook options hand out triangles.
    EXPECT_EQ(part.faceCount, 2);
    EXPECT_EQ(part.vertexCount, 6);
    EXPECT_EQ(part.attributeCounts[ZV_ATTROWNER_POINT], 2) << "P and uv";
}

// The same missing path is loaded twice. By default the cook ends in state 4; with "missingframe"
// set to "empty" it ends in 3.
TEST_F(FileNode, MissingFileFailsOrGivesNothing) {
    const std::string missing = dir.file("missing.obj");
    ZV_NodeId node = load(R"("file": ")" + missing + R"(")");
    EXPECT_EQ(cook(node), 4);
    node = load(R"("file": ")" + missing + R"(", "missingframe": "empty")");
    EXPECT_EQ(cook(node), 3);
}

}  // namespace
