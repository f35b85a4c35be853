/*
 * Checks how a node model gets its engine node and what it then reports about it. A model either
 * adopts an existing node through the models context or creates and cooks a new one in the
 * engine's current network while it is constructed, so that network has to be set beforehand.
 * Without an engine, or after a refusal, it stays unbound with node id -1 and falls back to
 * built-in labels. Later tests change the engine and call refreshFromEngine or updateCookMessages
 * to see what the model picks up.
 */
#include <QSignalSpy>

#include "engine/capi.h"

#include "engine/node_types.h"
#include "engine_session.h"

namespace {

using Models = EngineSession;

TEST_F(Models, AdoptionBindsTheExistingNodeAndCreatesNothing) {
    const int geo = make(0, "geo");
    const int box = make(geo, "box");
    editorGraph();
    const nodegraph::NodeId id = models.adopt(box, QStringLiteral("box"));
    // The pending adoption is used up by the one model it was meant for, and -1 says that none is
    // left for the next model.
    EXPECT_EQ(models.takeAdoption(), -1) << "the model took it";
    const BoxNode* model = editorGraph().modelOf<BoxNode>(id);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nodeId(), box);
    EXPECT_TRUE(model->adopted());
    EXPECT_EQ(model->path(), QStringLiteral("/obj/geo1/box1"));
    EXPECT_EQ(model->label(), QStringLiteral("box1"));
    EXPECT_EQ(engine.allNodes(), (std::vector<int>{geo, box}));
    // Starts at a value the test does not expect, so the 0 below must have been written by the
    // call.
    int32_t state = -1;
    ASSERT_EQ(zvGetCookState(session(), box, &state), ZV_RESULT_SUCCESS);
    EXPECT_EQ(state, 0) << "adoption does not cook";
}

TEST_F(Models, WithoutEngineNothingIsBound) {
    editorGraph();
    // The engine is cleared after the graph is set up, and node 3 does not exist; the adoption
    // still yields a model, but an unbound one.
    models.engine = nullptr;
    const BoxNode* adopted = graph->modelOf<BoxNode>(models.adopt(3, QStringLiteral("box")));
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->nodeId(), -1);
    const BoxNode model(&models);
    // The two models differ in how the engine is missing: one has a context without an engine, the
    // other no context at all.
    const BoxNode unpublished(nullptr);
    EXPECT_EQ(unpublished.nodeId(), -1);
    EXPECT_EQ(model.nodeId(), -1);
    // Being unbound is not a refusal, which takes an engine that was asked and said no.
    EXPECT_FALSE(model.creationRefused());
    EXPECT_EQ(model.label(), QStringLiteral("box"));
    // Port numbers count from zero and the fallback labels from one, so index 0 reads "Input 1"
    // and index 2 reads "Output 3".
    EXPECT_EQ(model.portLabel(nodegraph::PortType::In, 0), QStringLiteral("Input 1"));
    EXPECT_EQ(model.portLabel(nodegraph::PortType::Out, 2), QStringLiteral("Output 3"));
    EXPECT_TRUE(model.portLabel(nodegraph::PortType::None, 0).isNull());
    EXPECT_FALSE(model.hasDisplayFlag());
    EXPECT_FALSE(model.isSubnet());
    EXPECT_TRUE(engine.allNodes().empty());
}

TEST_F(Models, NewModelsCreateAndCookInTheCurrentNetwork) {
    const ObjGeoNode geo(&models);
    ASSERT_GE(geo.nodeId(), 1);
    EXPECT_TRUE(geo.isSubnet());
    EXPECT_FALSE(geo.hasDisplayFlag());
    // Has to come before the next model, since its constructor makes the xform inside whichever
    // network is current.
    engine.setCurrentNetwork(geo.nodeId());
    const TransformNode xform(&models);
    EXPECT_EQ(xform.path(), QStringLiteral("/obj/geo1/xform1"));
    EXPECT_EQ(xform.nPorts(nodegraph::PortType::In), 1u);
    EXPECT_EQ(xform.nPorts(nodegraph::PortType::Out), 1u);
    EXPECT_TRUE(xform.hasDisplayFlag());
    int32_t state = -1;
    ASSERT_EQ(zvGetCookState(session(), xform.nodeId(), &state), ZV_RESULT_SUCCESS);
    EXPECT_EQ(state, 4) << "an unconnected xform fails its first cook";
    const MergeNode merge(&models);
    EXPECT_EQ(merge.nPorts(nodegraph::PortType::In), 10u);
    // Showing the merge takes the display flag away from xform, so at most one of the two is
    // displayed.
    EXPECT_EQ(engine.setNodeDisplay(merge.nodeId()), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(merge.isDisplayed());
    EXPECT_FALSE(xform.isDisplayed());
}

TEST_F(Models, ATypeTheEngineRefusesHereLeavesTheModelRefused) {
    const BoxNode box(&models);  // operators are not made at the root
    EXPECT_EQ(box.nodeId(), -1);
    EXPECT_TRUE(box.creationRefused());
    EXPECT_TRUE(box.path().isEmpty());
    // With no engine node to name it, the model falls back to its type name.
    EXPECT_EQ(box.label(), QStringLiteral("box"));
}

TEST_F(Models, CookErrorsRaiseTheLevelOnce) {
    const int geo = make(0, "geo");
    engine.setCurrentNetwork(geo);
    TransformNode xform(&models);
    // Attached after construction, so the count starts with the first refresh.
    QSignalSpy updates(&xform, &nodegraph::NodeDelegateModel::requestNodeUpdate);
    xform.refreshFromEngine();
    EXPECT_EQ(xform.cookMessageLevel(), 2);
    EXPECT_TRUE(xform.cookMessages().startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(updates.count(), 1);
    // The return value tells whether anything changed; the level is still 2, so it is false here
    // and true below, where the connected box brings it down to 0.
    EXPECT_FALSE(xform.updateCookMessages());
    xform.refreshFromEngine();
    EXPECT_EQ(updates.count(), 1) << "nothing changed";

    const int box = make(geo, "box");
    ASSERT_EQ(engine.connect(box, 0, xform.nodeId(), 0), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(xform.updateCookMessages());
    EXPECT_EQ(xform.cookMessageLevel(), 0);
    EXPECT_TRUE(xform.cookMessages().isEmpty());
}

TEST_F(Models, PortLabelsComeFromTheEngine) {
    const int geo = make(0, "geo");
    engine.setCurrentNetwork(geo);
    const TransformNode xform(&models);
    EXPECT_FALSE(xform.portLabel(nodegraph::PortType::In, 0).isEmpty());
    // An xform has a single input, so index 5 has no engine label and gets the numbered fallback.
    EXPECT_EQ(xform.portLabel(nodegraph::PortType::In, 5), QStringLiteral("Input 6"));
}

TEST_F(Models, EveryOutputIsAFreshItemOfTheOneType) {
    const int geo = make(0, "geo");
    engine.setCurrentNetwork(geo);
    BoxNode box(&models);
    const auto first = box.outData(0);
    const auto second = box.outData(0);
    // Compares the pointers: each call hands out a new item, while the type stays the same.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->sameType(*second));
    EXPECT_EQ(box.nodeDataType(nodegraph::PortType::In, 3).id, QStringLiteral("geometry"));
}

TEST_F(Models, SubnetInputNodesHaveTheirOwnLabel) {
    const int geo = make(0, "geo");
    const int subnet = make(geo, "subnet");
    const std::vector<int> inputs = engine.subnetInputs(subnet);
    ASSERT_GE(inputs.size(), 2u);
    editorGraph();
    // The engine makes the input nodes together with their subnet, so a model for one is adopted,
    // not created. The caption counts from one, hence "#2" for inputs[1].
    const SubnetInputNode* adopted =
        graph->modelOf<SubnetInputNode>(models.adopt(inputs[1], QStringLiteral("subnetinput")));
    ASSERT_NE(adopted, nullptr);
    const SubnetInputNode& input = *adopted;
    EXPECT_EQ(input.nodeId(), inputs[1]);
    EXPECT_EQ(input.name(), QStringLiteral("subnetinput"));
    EXPECT_EQ(input.caption(), QStringLiteral("Sub-Network Input #2"));
    EXPECT_EQ(input.label(), input.caption());
    EXPECT_EQ(input.typeLabel(), QStringLiteral("input"));
    EXPECT_FALSE(input.isNodeDeletable());
    EXPECT_FALSE(input.hasDisplayFlag());

    const SubnetNode* model = graph->modelOf<SubnetNode>(models.adopt(subnet, QStringLiteral("subnet")));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isSubnet());
}

TEST_F(Models, SubnetInputCaptionsFollowTheSubnetworkLabels) {
    const int geo = make(0, "geo");
    const int subnet = make(geo, "subnet");
    const std::vector<int> inputs = engine.subnetInputs(subnet);
    ASSERT_GE(inputs.size(), 2u);
    // Setting a string needs the parameter's id, so the records of the subnet are searched by
    // name. The return skips the FAIL at the end, which is reached only if no name matched. Both
    // failures leave just the lambda.
    const auto setLabel = [&](const char* name, const char* text) {
        for (const ZV_ParmInfo& parm : CApi(session()).parmRecords(subnet)) {
            if (CApi(session()).text(parm.nameHandle) == QLatin1String(name)) {
                ASSERT_EQ(zvSetParmStringValue(session(), subnet, text, parm.id, 0), ZV_RESULT_SUCCESS);
                return;
            }
        }
        FAIL() << "no parameter " << name;
    };
    // Set before the adoption, so the first model has to read the label when it is made; the
    // second input keeps the numbered default.
    setLabel("label1", "Source");
    editorGraph();
    SubnetInputNode* first =
        graph->modelOf<SubnetInputNode>(models.adopt(inputs[0], QStringLiteral("subnetinput")));
    SubnetInputNode* second =
        graph->modelOf<SubnetInputNode>(models.adopt(inputs[1], QStringLiteral("subnetinput")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->caption(), QStringLiteral("Source"));
    EXPECT_EQ(first->label(), QStringLiteral("Source"));
    EXPECT_EQ(second->caption(), QStringLiteral("Sub-Network Input #2"));

    struct Case {
        const char* text;
        const char* caption;
        int updates;
    };
    QSignalSpy updates(second, &nodegraph::NodeDelegateModel::requestNodeUpdate);
    // The cases build on each other: "Profile" is new and asks for one update, the same text again
    // asks for none, and clearing it brings back the default caption with one more update.
    for (const Case& c : {Case{"Profile", "Profile", 1}, Case{"Profile", "Profile", 0},
                          Case{"", "Sub-Network Input #2", 1}}) {
        setLabel("label2", c.text);
        // Drops earlier signals so that each case counts only what its own refresh sends.
        updates.clear();
        second->refreshFromEngine();
        EXPECT_EQ(second->caption(), QLatin1String(c.caption)) << c.text;
        EXPECT_EQ(updates.count(), c.updates) << c.text;
    }
    EXPECT_EQ(first->subnetLabel(), QStringLiteral("Source"));
}

}  // namespace
