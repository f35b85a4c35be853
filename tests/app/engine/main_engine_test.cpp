#include <string>

#include "engine_session.h"

namespace {

using Adapter = EngineSession;

TEST_F(Adapter, UnknownTypeGivesMinusOneAndCookingItFailsAtOnce) {
    ::testing::internal::CaptureStdout();
    const int id = engine.createNode("nosuchtype");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CREATE NODE: ID = -1\n");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(engine.cookNode(id), ZV_RESULT_INVALID_NODE);
}

TEST_F(Adapter, CreatesInTheCurrentNetworkAndPrintsTheId) {
    const int geo = engine.createNode("geo");
    ASSERT_GE(geo, 1);
    engine.setCurrentNetwork(geo);
    ::testing::internal::CaptureStdout();
    const int box = engine.createNode("box");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CREATE NODE: ID = " + std::to_string(box) + "\n");
    EXPECT_EQ(engine.getNodePath(box), engine.getNodePath(geo) + "/box1");
    EXPECT_FALSE(engine.atRootNetwork());
}

TEST_F(Adapter, CookWaitsUntilTheSessionIsIdle) {
    const int geo = make(0, "geo");
    const int grid = make(geo, "grid");
    ASSERT_EQ(engine.cookNode(grid), ZV_RESULT_SUCCESS);
    int32_t state = -1;
    ASSERT_EQ(zvGetStatus(session(), ZV_STATUSTYPE_COOK_STATE, &state), ZV_RESULT_SUCCESS);
    EXPECT_NE(state, 4);
    int32_t nodeState = -1;
    ASSERT_EQ(zvGetCookState(session(), grid, &nodeState), ZV_RESULT_SUCCESS);
    EXPECT_EQ(nodeState, 3);
}

TEST_F(Adapter, HeldCooksRunTogetherOnRelease) {
    const int geo = make(0, "geo");
    const int grid = make(geo, "grid");
    const int xform = make(geo, "xform");
    const int box = make(geo, "box");
    const int gone = make(geo, "sphere");
    // Generators count their cooks.
    const auto cooks = [this](int node) {
        ZV_NodeInfo info{};
        EXPECT_EQ(zvGetNodeInfo(session(), node, &info), ZV_RESULT_SUCCESS);
        return info.cookCount;
    };
    const auto cookState = [this](int node) {
        int32_t state = -1;
        EXPECT_EQ(zvGetCookState(session(), node, &state), ZV_RESULT_SUCCESS);
        return state;
    };
    engine.holdCooks();
    EXPECT_EQ(engine.connect(grid, 0, xform, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.cookNode(box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.cookNode(box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.cookNode(gone), ZV_RESULT_SUCCESS);
    EXPECT_EQ(cookState(xform), 0) << "connect's cook is held too";
    EXPECT_EQ(cooks(box), 0);
    ASSERT_EQ(engine.deleteNode(gone), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.releaseCooks(), ZV_RESULT_SUCCESS);
    EXPECT_EQ(cookState(xform), 3);
    EXPECT_EQ(cooks(box), 1) << "noted twice, cooked once";
    int32_t state = -1;
    ASSERT_EQ(zvGetStatus(session(), ZV_STATUSTYPE_COOK_STATE, &state), ZV_RESULT_SUCCESS);
    EXPECT_NE(state, 4);
    const int sphere = make(geo, "sphere");
    EXPECT_EQ(engine.cookNode(sphere), ZV_RESULT_SUCCESS);
    EXPECT_EQ(cooks(sphere), 1) << "after the release cooks run at once again";
}

TEST_F(Adapter, CookOfAClosedSessionEndsWithoutWaiting) {
    const int geo = make(0, "geo");
    engine.freeEngine();
    EXPECT_EQ(engine.cookNode(geo), ZV_RESULT_INVALID_SESSION);
}

TEST_F(Adapter, AllNodesIsBreadthFirstWithoutSubnetInputs) {
    EXPECT_TRUE(engine.allNodes().empty());
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    const int subnet = make(geo, "subnet");
    const int geo2 = make(0, "geo");
    const int inner = make(subnet, "sphere");
    const std::vector<int> inputs = engine.subnetInputs(subnet);
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(std::is_sorted(inputs.begin(), inputs.end()));
    EXPECT_EQ(engine.allNodes(), (std::vector<int>{geo, geo2, box, subnet, inner}));
    EXPECT_TRUE(engine.subnetInputs(box).empty());
}

TEST_F(Adapter, DisplayNodesGoThroughObjects) {
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    const int grid = make(geo, "grid");
    make(0, "geo");  // no displayed geometry inside
    ASSERT_EQ(engine.setNodeDisplay(grid), ZV_RESULT_SUCCESS);
    ASSERT_EQ(engine.cookNode(grid), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.getDisplayNodes(), std::vector<int>{grid});
    EXPECT_TRUE(engine.isNodeDisplay(grid));
    EXPECT_FALSE(engine.isNodeDisplay(box));

    engine.setCurrentNetwork(geo);
    EXPECT_EQ(engine.getDisplayNodes(), std::vector<int>{grid});
    ASSERT_EQ(engine.setNodeDisplay(box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.getDisplayNodes(), std::vector<int>{box});
}

TEST_F(Adapter, DisplayNodesAreNamedBeforeTheyCook) {
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    const int sphere = make(geo, "sphere");
    ASSERT_EQ(engine.setNodeDisplay(sphere), ZV_RESULT_SUCCESS);
    int32_t state = -1;
    ASSERT_EQ(zvGetCookState(session(), sphere, &state), ZV_RESULT_SUCCESS);
    ASSERT_EQ(state, 0) << "never cooked";
    EXPECT_EQ(engine.getDisplayNodes(), std::vector<int>{sphere});
    ASSERT_EQ(engine.setNodeDisplay(box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.getDisplayNodes(), std::vector<int>{box});
}

TEST_F(Adapter, FlagsAndNetworksOfObjectsAndOperators) {
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    EXPECT_FALSE(engine.hasDisplayFlag(geo));
    EXPECT_TRUE(engine.hasDisplayFlag(box));
    EXPECT_TRUE(engine.isNodeSubnet(geo));
    EXPECT_FALSE(engine.isNodeSubnet(box));
    EXPECT_FALSE(engine.isNodeSubnet(12345));
}

TEST_F(Adapter, MissingNodesAndHandlesGiveEmptyTexts) {
    const int geo = make(0, "geo");
    EXPECT_EQ(engine.getStr(-1), "");
    ASSERT_EQ(engine.deleteNode(geo), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.getNodePath(geo), "");
    EXPECT_EQ(engine.deleteNode(geo), ZV_RESULT_INVALID_NODE);
}

TEST_F(Adapter, ConnectAndDisconnect) {
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    const int xform = make(geo, "xform");
    EXPECT_NE(engine.connect(box, 0, 9999, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.connect(box, 0, xform, 0), ZV_RESULT_SUCCESS);
    std::string document;
    ASSERT_TRUE(engine.saveGraph(document));
    EXPECT_NE(document.find("\"inputs\": [{\"input\": 0, \"from\": \"/obj/geo1/box1\", \"output\": 0}]"),
              std::string::npos);
    EXPECT_TRUE(engine.disconnect(xform, 0));
    EXPECT_FALSE(engine.disconnect(9999, 0));
}

TEST_F(Adapter, DocumentsRoundTripAndFailuresKeepState) {
    const int geo = make(0, "geo");
    make(geo, "box");
    std::string document;
    ASSERT_TRUE(engine.saveGraph(document));
    engine.setCurrentNetwork(geo);
    ASSERT_TRUE(engine.loadGraph(document));
    EXPECT_EQ(engine.currentNetwork(), -1);
    std::string again;
    ASSERT_TRUE(engine.saveGraph(again));
    EXPECT_EQ(again, document);

    engine.setCurrentNetwork(5);
    EXPECT_FALSE(engine.loadGraph("{\"format\": \"zorvan.graph\", \"version\": 1.0, \"nodes\": []}"));
    EXPECT_EQ(engine.currentNetwork(), 5);
    EXPECT_FALSE(engine.callResultMessage().empty());
    EXPECT_NE(engine.callResultMessage(), "Last API call succeeded");

    engine.freeEngine();
    std::string untouched = "kept";
    EXPECT_FALSE(engine.saveGraph(untouched));
    EXPECT_EQ(untouched, "kept");
}

}  // namespace
