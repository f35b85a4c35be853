/*
 * Exercises EditorEngineSync in both directions: graph edits that must reach the engine, engine
 * nodes taken into the editor, and the selection and path box that decide what is shown. The tests
 * act through the graph, scene or form and then read the engine session, the sync's state or its
 * signals. Signal spies are set up after the preparation, so their counts cover just the step
 * under test.
 */
#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>
#include <vector>

#include "controller_fixture.h"
#include "engine/capi.h"

namespace {

using EditorSync = ControllerTest;

TEST_F(EditorSync, EditorConnectionsAndDeletionsReachTheEngine) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    const nodegraph::NodeId xform = create(QStringLiteral("xform"));
    const nodegraph::NodeId subnet = create(QStringLiteral("subnet"));
    QApplication::processEvents();  // the new subnetwork's input nodes
    ASSERT_NE(engineId(xform), -1);
    graph->addConnection({box, 0, xform, 0});
    ZV_NodeInfo info{};
    ASSERT_EQ(zvGetNodeInfo(engine.getSession(), engineId(xform), &info), ZV_RESULT_SUCCESS);
    EXPECT_EQ(engine.getDisplayNodes().size(), 1u);

    const int subnetId = engineId(subnet);
    size_t inside = 0;
    // The trailing slash limits the match to nodes inside the subnetwork. Without it the
    // subnetwork itself would match, and so would a sibling whose name merely starts the same way.
    const QString prefix = sync->modelOf(subnet)->path() + QLatin1Char('/');
    for (nodegraph::NodeId id : graph->allNodeIds()) {
        inside += sync->modelOf(id)->path().startsWith(prefix) ? 1 : 0;
    }
    ASSERT_GE(inside, 4u) << "its input nodes";
    QSignalSpy refreshes(sync.get(), &EditorEngineSync::viewsOutdated);
    graph->deleteNode(subnet);
    // The id was taken before the deletion, because afterwards the editor has no model to ask for
    // it.
    EXPECT_FALSE(CApi(engine.getSession()).nodeInfo(subnetId));
    for (nodegraph::NodeId id : graph->allNodeIds()) {
        EXPECT_FALSE(sync->modelOf(id)->path().startsWith(prefix));
    }
    EXPECT_EQ(refreshes.count(), 1) << "one refresh for the outermost deletion";
}

TEST_F(EditorSync, WhileRebuildingTheEditorLeavesTheEngineAlone) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    const int boxId = engineId(box);
    // An ordinary deletion also removes the engine node, as the test above shows. Inside
    // whileRebuilding the same call changes the editor alone, and the flag is down again once it
    // returns.
    sync->whileRebuilding([&] { graph->deleteNode(box); });
    EXPECT_TRUE(CApi(engine.getSession()).nodeInfo(boxId)) << "the engine keeps the node";
    EXPECT_FALSE(sync->isRebuilding());
}

TEST_F(EditorSync, TheContextAdoptsExistingNodesAndEachEditorBindsToItsOwnEngine) {
    const nodegraph::NodeId geo = enterGeo();
    int box = -1;
    // Made straight through the engine API, so the editor has no node for it until adopt() is
    // called with its id.
    ASSERT_EQ(zvCreateNode(engine.getSession(), engineId(geo), "box", nullptr, 0, &box), ZV_RESULT_SUCCESS);
    const size_t engineNodes = engine.allNodes().size();
    const nodegraph::NodeId adopted = sync->models().adopt(box, QStringLiteral("box"));
    ASSERT_NE(adopted, nodegraph::InvalidNodeId);
    EXPECT_EQ(engineId(adopted), box);
    EXPECT_EQ(engine.allNodes().size(), engineNodes) << "adoption makes no engine node";

    // A second editor on a session of its own: its models bind there, not to the first.
    struct Second : ControllerTest {
        // Test::TestBody is pure virtual, so it needs a body before this fixture can be an
        // ordinary local object. The using lines make the protected members reachable from the
        // enclosing test.
        void TestBody() override {}
        using ControllerTest::create;
        using ControllerTest::engine;
        using ControllerTest::sync;
    } second;
    const nodegraph::NodeId other = second.create(QStringLiteral("geo"));
    EXPECT_NE(second.engine.getSession(), engine.getSession());
    EXPECT_EQ(second.sync->modelOf(other)->engine(), &second.engine);
    // Just the geo made in the second editor; the nodes of the first session do not appear here.
    EXPECT_EQ(second.engine.allNodes().size(), 1u);
    EXPECT_EQ(engine.allNodes().size(), engineNodes);
}

TEST_F(EditorSync, TheLastSelectedNodeIsShown) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    const nodegraph::NodeId sphere = create(QStringLiteral("sphere"));
    // Starts from an empty selection, so creating the nodes has no influence on the panels counted
    // below.
    scene->clearSelection();
    QSignalSpy shown(sync.get(), &EditorEngineSync::shownNodeChanged);
    scene->nodeGraphicsObject(box)->setSelected(true);
    EXPECT_EQ(sync->shownNode(), engineId(box));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).toInt(), engineId(box));
    scene->nodeGraphicsObject(sphere)->setSelected(true);
    // Both nodes are selected now. The shown node is compared with the last panel's entry rather
    // than with the sphere, so the test does not depend on the order of the panels.
    EXPECT_EQ(params->entries().size(), 2u) << "a panel for each";
    EXPECT_EQ(sync->shownNode(), params->entries().back().engineId)
        << "the spreadsheet follows the last panel";
    scene->clearSelection();
    // With nothing selected the shown node is -1, and the signal carries the same value.
    EXPECT_EQ(sync->shownNode(), -1);
    EXPECT_EQ(shown.last().at(0).toInt(), -1);
}

TEST_F(EditorSync, ABatchOfChangesRefreshesOnceAtItsEnd) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    const nodegraph::NodeId xform = create(QStringLiteral("xform"));
    QSignalSpy refreshes(sync.get(), &EditorEngineSync::viewsOutdated);
    std::vector<QSet<QString>> batches;
    QObject::connect(sync.get(), &EditorEngineSync::batchFinished,
                     [&batches](const QSet<nodegraph::NodeId>&, const QSet<QString>& networks) {
                         batches.push_back(networks);
                     });
    {
        // The batch lasts as long as this object, so it ends at the closing brace. Both edits fall
        // inside it.
        const nodegraph::DataFlowGraphModel::ChangeBatch batch(*graph);
        graph->addConnection({box, 0, xform, 0});
        graph->deleteNode(box);
        EXPECT_TRUE(sync->inChangeBatch());
    }
    // Still zero after the batch has closed: the edits are reported by one batchFinished signal
    // instead of by viewsOutdated.
    EXPECT_EQ(refreshes.count(), 0);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].contains(QStringLiteral("/obj/geo1"))) << "the box was deleted there";
}

TEST_F(EditorSync, ThePathBoxDecidesTheShownNetwork) {
    const nodegraph::NodeId geo = enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    EXPECT_EQ(sync->shownNetwork(), QStringLiteral("/obj/geo1"));
    EXPECT_EQ(engine.currentNetwork(), engineId(geo));
    EXPECT_TRUE(form.graphUpBtn->isEnabled());
    form.graphUpBtn->click();
    EXPECT_EQ(sync->shownNetwork(), QStringLiteral("/obj"));
    // The top network is reported as -1, not as the id of an engine node.
    EXPECT_EQ(engine.currentNetwork(), -1);
    EXPECT_TRUE(scene->nodeGraphicsObject(geo)->isVisible());
    EXPECT_FALSE(scene->nodeGraphicsObject(box)->isVisible());
    // The box lies in a network that is not shown, so selecting it by path must also enter
    // /obj/geo1. An unknown path gives false.
    EXPECT_TRUE(sync->selectNodeByPath(QStringLiteral("/obj/geo1/box1")));
    EXPECT_EQ(sync->shownNetwork(), QStringLiteral("/obj/geo1"));
    EXPECT_TRUE(scene->nodeGraphicsObject(box)->isSelected());
    EXPECT_FALSE(sync->selectNodeByPath(QStringLiteral("/obj/geo1/none")));
}

}  // namespace
