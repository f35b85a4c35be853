// A grid beyond the 32-bit element range fails its cook instead of building
// geometry that no reader can take back.
#include <gtest/gtest.h>

#include <string>

#include "capi_test_support.h"

namespace {

class OversizedGridTest : public CapiSession {
protected:
    // Loads a grid with the given rows and columns, cooks it and returns its id.
    ZV_NodeId cookGrid(int rows, int cols) {
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
            R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": )" +
            std::to_string(rows) + R"(, "cols": )" + std::to_string(cols) + "}}]}";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS);
        // The first call composes the child list and gives its length, the second copies the ids.
        // The grid is taken as the last id, which relies on it being listed after its parent geo,
        // so a node added to the document after the grid would break this.
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        const ZV_NodeId grid = ids.back();
        // Cooking and waiting succeed for an oversized grid too; the test reads the failure from
        // the cook state afterwards.
        EXPECT_EQ(zvCookNode(session, grid, nullptr), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, grid, -1), ZV_RESULT_SUCCESS);
        return grid;
    }
    std::string cookResult(ZV_NodeId node) {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        return out;
    }
};

TEST_F(OversizedGridTest, CountsBeyondTheReadableRangeFailTheCook) {
    // The limit is 2147483647. The first case has 10000000000 points. The second has 46341 * 46340
    // = 2147441940 points, which still fit, but its 46340 * 46339 = 2147349260 cells with four
    // corners each need 8589397040 vertices. This way the vertex check is reached without the
    // point check firing first.
    const struct {
        int rows;
        int cols;
        const char* message;
    } cases[] = {
        {100000, 100000, "Too many points."},
        {46341, 46340, "Too many vertices."},
    };
    for (const auto& c : cases) {
        const ZV_NodeId grid = cookGrid(c.rows, c.cols);
        int32_t state = -1;
        ASSERT_EQ(zvGetCookState(session, grid, &state), ZV_RESULT_SUCCESS);
        EXPECT_EQ(state, 4) << c.rows;
        EXPECT_NE(cookResult(grid).find(c.message), std::string::npos) << cookResult(grid);
        ZV_PartInfo part{};
        // A failed cook must leave no part to read, not even a truncated one.
        EXPECT_NE(zvGetPartInfo(session, grid, 0, &part), ZV_RESULT_SUCCESS);
    }
}

}  // namespace
