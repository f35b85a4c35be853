// The attribute wrangle node through the C API: a grid raised by a snippet,
// the alias of the type, and a failed compile reported on the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

// Each test starts with a geometry object holding one grid that has not been cooked yet. Wrangles
// are made beside the grid and fed by it, so cooking a wrangle cooks the grid first and both can
// then be read.
class CapiWrangle : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        geo = create(0, "geo", "geo1");
        grid = create(geo, "grid", "grid1");
    }

    // The input and the snippet are both set before any cook, so the first cook already sees them.
    // The snippet parameter is addressed by the id in its record, at index 0.
    ZV_NodeId wrangleOnGrid(const char* type, const char* snippet) {
        const ZV_NodeId node = create(geo, type, "wrangle1");
        EXPECT_EQ(zvConnectNodeInput(session, node, 0, grid, 0), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvSetParmStringValue(session, node, snippet, record(node, "snippet").id, 0),
                  ZV_RESULT_SUCCESS);
        return node;
    }

    // The wait returns success for a failed cook too, so the outcome is in the returned state: the
    // tests expect 3 after a good cook and 4 after a failed one.
    int32_t cook(ZV_NodeId node) {
        EXPECT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        return cookState(node);
    }

    std::vector<float> positions(ZV_NodeId node, int32_t count) {
        ZV_AttributeInfo attribute{};
        attribute.owner = ZV_ATTROWNER_POINT;
        // Three floats per point, filled with a value no grid here reaches, so a point the call
        // left unwritten stands out.
        std::vector<float> out(static_cast<size_t>(3 * count), -1e30f);
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, "P", &attribute, 3, out.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        return out;
    }

    // The compose call must come first: it prepares the text and gives the buffer size that the
    // second call needs. Going through c_str() drops the terminator from the result.
    std::string cookResult(ZV_NodeId node) {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        return std::string(out.c_str());
    }

    ZV_NodeId geo = -1, grid = -1;
};

TEST_F(CapiWrangle, SnippetRaisesTheGridPoints) {
    // Both type names must behave alike. The node is deleted at the end of each pass, so the
    // second type starts from the grid alone.
    for (const char* type : {"attribwrangle", "attributewrangle"}) {
        const ZV_NodeId node = wrangleOnGrid(type, "@P.y = @P.x * 0.5 + @ptnum;");
        ASSERT_EQ(cook(node), 3) << type;
        ZV_PartInfo part{};
        ASSERT_EQ(zvGetPartInfo(session, node, 0, &part), ZV_RESULT_SUCCESS);
        ASSERT_EQ(part.pointCount, 100);
        // This local hides the member of the same name, hence this->grid for the node id.
        const std::vector<float> grid = positions(this->grid, part.pointCount);
        const std::vector<float> raised = positions(node, part.pointCount);
        for (int32_t p = 0; p < part.pointCount; ++p) {
            EXPECT_EQ(raised[3 * p], grid[3 * p]) << p;
            // The snippet writes y only, so x and z must stay exactly equal. A point numbered 12
            // with x = 2 must end at y = 2 * 0.5 + 12 = 13.
            EXPECT_FLOAT_EQ(raised[3 * p + 1], grid[3 * p] * 0.5f + static_cast<float>(p)) << p;
            EXPECT_EQ(raised[3 * p + 2], grid[3 * p + 2]) << p;
        }
        ASSERT_EQ(zvDeleteNode(session, node), ZV_RESULT_SUCCESS);
    }
}

TEST_F(CapiWrangle, CompileErrorFailsTheCookWithItsPosition) {
    const ZV_NodeId node = wrangleOnGrid("attribwrangle", "@P.y = ;");
    ASSERT_EQ(cook(node), 4);
    const std::string result = cookResult(node);
    // The match stops after the comma: it fixes the first number of the position at 1 and leaves
    // the second one open.
    EXPECT_NE(result.find("Error: (1,"), std::string::npos) << result;
    // A new snippet must be enough to make the failed node cook again. Element 1 of the positions
    // read below is the y of point 0.
    ASSERT_EQ(zvSetParmStringValue(session, node, "@P.y = 2;", record(node, "snippet").id, 0),
              ZV_RESULT_SUCCESS);
    ASSERT_EQ(cook(node), 3);
    EXPECT_EQ(positions(node, 1)[1], 2.0f);
}

}  // namespace
