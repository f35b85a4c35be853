// The graph assistant in the main window: the "AI" toggle and splitter, the live context, and
// builds applied as one undo step that undoes and redoes with the editor's nodes kept.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUndoStack>
#include <string>
#include <vector>

#include "app/assistant/panel_fixture.h"
#include "app/assistant/support/assistant_test_support.h"
#include "app/mainwindow/window_fixture.h"
#include "assistant/assistant_panel.h"
#include "engine/main_engine.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows only in the assertions of the test using it.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The ids become node names, which is why the tests look for /obj/geo1/b and /obj/geo1/x. The box
// feeds input 0 of the transform, which lifts it by 1 in y and takes the display flag.
const char* const boxAndXform = R"({"nodes": [{"id": "b", "type": "box"},
    {"id": "x", "type": "xform", "params": {"t": [0, 1, 0]}, "inputs": [{"from": "b", "output": 0, "input": 0}]}],
    "display": "x", "message": "A lifted box"})";

class AssistantWindow : public WindowTest {
protected:
    // Found by object name on each call, and null when no such child exists, so the first test
    // asserts the pointer before using it.
    QCheckBox* toggle() { return window.findChild<QCheckBox*>("assistantToggle"); }
    QString shown() { return window.form().graphPathComboBox->currentText(); }

    // Applies the proposal for the context as it stands; the applier's error text.
    QString apply(const QJsonObject& proposal, bool* needsRepair = nullptr) {
        // The context is taken immediately before the apply, so request and graph agree. The
        // stale-proposal test has to call applyAssistantPlan itself to put a change between the
        // two.
        const QJsonObject request = window.assistant().assistantContext();
        QList<QString> warnings;
        bool repair = false;
        const QString error = window.assistant().applyAssistantPlan(request, proposal, warnings, repair);
        // A non-fatal check: an unexpected warning fails the test, yet the caller still gets the
        // error text to compare.
        EXPECT_TRUE(warnings.isEmpty());
        if (needsRepair != nullptr) {
            *needsRepair = repair;
        }
        return error;
    }

    // The id is compared along with the position, so a whole-map comparison fails if a redo brings
    // a node back at the right place but under a new editor id.
    struct EditorNode {
        nodegraph::NodeId id;
        QPointF position;
        bool operator==(const EditorNode&) const = default;
    };
    // The editor nodes by engine path.
    QMap<QString, EditorNode> editorNodes() {
        QMap<QString, EditorNode> nodes;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            // Ids without a NodeDataModel are skipped, since they have no engine path to serve as
            // key.
            if (NodeDataModel* node = dataModel(id)) {
                nodes.insert(node->path(),
                             {id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF()});
            }
        }
        return nodes;
    }

    TemporarySettings settings;
};

TEST_F(AssistantWindow, AiBoxShowsThePanelAtTheRightOfTheSplitter) {
    auto* split = qobject_cast<QSplitter*>(window.centralWidget());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->objectName(), "assistantSplit");
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(1), &window.assistantPanel());
    // The editor view may sit at any depth in the left pane, so ancestry is tested rather than a
    // direct parent.
    EXPECT_TRUE(split->widget(0)->isAncestorOf(window.editorView().viewport()));
    EXPECT_FALSE(split->childrenCollapsible());
    EXPECT_EQ(split->handleWidth(), 4);

    ASSERT_NE(toggle(), nullptr);
    EXPECT_EQ(toggle()->text(), "AI");
    EXPECT_EQ(toggle()->toolTip(), "Show or hide the Zorvan AI panel");
    EXPECT_FALSE(toggle()->isChecked());
    // The toggle must be the last item of the path row, at index count - 1.
    const QHBoxLayout* row = window.form().graphPathLayout;
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), toggle());

    // isVisible() is true only when every ancestor is visible too, so the window has to be shown
    // before the panel checks mean anything. The width of 1600 leaves ample room for the panel's
    // 310.
    window.resize(1600, 900);
    window.show();
    EXPECT_FALSE(window.assistantPanel().isVisible());
    toggle()->setChecked(true);
    // Width and position are read after the layout has had time to run. The later hide is checked
    // without this wait, so it must take effect within the setChecked call.
    settle();
    EXPECT_TRUE(window.assistantPanel().isVisible());
    EXPECT_GE(window.assistantPanel().width(), 310);
    EXPECT_GT(window.assistantPanel().x(), split->widget(0)->x());
    toggle()->setChecked(false);
    EXPECT_FALSE(window.assistantPanel().isVisible());
}

TEST_F(AssistantWindow, ContextListsTheShownNetworkSelectionAndDiagnostics) {
    const auto ids = enterGeoWith({"box", "xform"});
    // Starts from an empty selection, whatever creating the nodes left selected.
    scene().clearSelection();
    QJsonObject context = window.assistant().assistantContext();
    // QJsonObject::keys() is sorted, so the list is alphabetical, and comparing all of it also
    // fails on an extra key.
    EXPECT_EQ(context.keys(), QStringList({"diagnostics", "network", "nodes", "selected", "spare_targets"}));
    EXPECT_EQ(context.value("network"), "/obj/geo1");
    EXPECT_EQ(context.value("selected").toArray(), QJsonArray());
    QStringList paths;
    for (const QJsonValue& node : context.value("nodes").toArray()) {
        paths.append(node.toObject().value("path").toString());
    }
    EXPECT_EQ(paths, QStringList({"/obj/geo1/box1", "/obj/geo1/xform1"}));
    // The unwired transform reports an error; the box reports nothing.
    const QJsonObject diagnostics = context.value("diagnostics").toObject();
    // Comparing the whole key list shows that a node with nothing to report gets no entry at all,
    // not an empty one.
    EXPECT_EQ(diagnostics.keys(), QStringList({"/obj/geo1/xform1"}));
    EXPECT_EQ(diagnostics.value("/obj/geo1/xform1").toString(), dataModel(ids[1])->cookMessages().left(1600));

    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/box1"));
    EXPECT_EQ(window.assistant().assistantContext().value("selected").toArray(),
              QJsonArray({"/obj/geo1/box1"}));
    // A node of another network stays out of the selection.
    scene().nodeGraphicsObject(geo)->setSelected(true);
    EXPECT_EQ(window.assistant().assistantContext().value("selected").toArray(),
              QJsonArray({"/obj/geo1/box1"}));
}

// Provokes a long cook message with a broken snippet, then checks that the context carries exactly
// its first 1600 characters while the node model keeps the full text.
TEST_F(AssistantWindow, DiagnosticsAreCutTo1600Characters) {
    const auto ids = enterGeoWith({"box", "attribwrangle"});
    wire(ids[0], 0, ids[1], 0);
    NodeDataModel* wrangle = dataModel(ids[1]);
    ASSERT_NE(wrangle, nullptr);
    // A cast to a reference throws std::bad_cast if the engine is of another type, so the test
    // stops here instead of going on with a null pointer.
    auto& main = dynamic_cast<MainEngine&>(engine());
    ZV_NodeInfo info{};
    ASSERT_EQ(zvGetNodeInfo(main.getSession(), wrangle->nodeId(), &info), ZV_RESULT_SUCCESS);
    // The vector is sized from parmCount first because zvGetParameters writes through data() and
    // cannot grow it.
    std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
    zvGetParameters(main.getSession(), wrangle->nodeId(), parms.data(), 0, info.parmCount);
    // Stays -1 when no parameter is called "snippet", and the assertion after the loop then ends
    // the test before the index is used.
    int index = -1;
    for (size_t i = 0; i < parms.size(); ++i) {
        if (main.getStr(parms[i].nameHandle) == "snippet") {
            index = static_cast<int>(i);
        }
    }
    ASSERT_GE(index, 0);
    // 5 + 5000 + 1 = 5006 characters. The long unknown identifier is there to make the resulting
    // message exceed the 1600 limit.
    const std::string name = "@P = " + std::string(5000, 'f') + ";";
    ASSERT_EQ(zvSetParmStringValue(main.getSession(), wrangle->nodeId(), name.c_str(), index, 0),
              ZV_RESULT_SUCCESS);
    // Order matters: the cook produces the messages, and the refresh brings them into the model,
    // where cookMessages() reads them.
    engine().cookNode(wrangle->nodeId());
    wrangle->refreshCookMessages();
    // Guards the comparison below: with a message of 1600 characters or fewer, left(1600) would
    // return it whole and the test would pass without any cut.
    ASSERT_GT(wrangle->cookMessages().size(), 1600) << wrangle->cookMessages().toStdString();
    const QString listed = window.assistant()
                               .assistantContext()
                               .value("diagnostics")
                               .toObject()
                               .value("/obj/geo1/attribwrangle1")
                               .toString();
    EXPECT_EQ(listed, wrangle->cookMessages().left(1600));
}

TEST_F(AssistantWindow, StaleProposalIsRefusedWithNothingChanged) {
    enterGeoWith({"box"});
    // Taken before the null is created, so the request describes a network that no longer matches
    // when the proposal is applied.
    const QJsonObject request = window.assistant().assistantContext();
    create("null", {0, 200});
    // Counted after the null is created, so that its own undo step, if it adds one, is not blamed
    // on the refused proposal.
    const int steps = scene().undoStack().count();
    const QSet<QString> before = enginePaths();
    QList<QString> warnings;
    // Starts as true so that the check below proves the call cleared it: a stale request needs a
    // new request, not a repaired proposal.
    bool needsRepair = true;
    EXPECT_EQ(
        window.assistant().applyAssistantPlan(request, parse(boxAndXform), warnings, needsRepair),
        "The network changed while this proposal was pending. Send a new request for the current graph.");
    EXPECT_FALSE(needsRepair);
    EXPECT_EQ(scene().undoStack().count(), steps);
    EXPECT_EQ(enginePaths(), before);
}

TEST_F(AssistantWindow, FailedBuildGivesTheDisplayBackAndAsksForRepair) {
    const auto ids = enterGeoWith({"box", "null"});
    wire(ids[0], 0, ids[1], 0);
    // The flag is put on the box although the null lies downstream of it, so the rollback must
    // restore this very node and not just the end of the chain.
    window.sync().onNodeDisplayFlagClicked(ids[0]);
    ASSERT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
    const int steps = scene().undoStack().count();
    const QSet<QString> before = enginePaths();
    bool needsRepair = false;
    // The merge has no inputs and therefore no points, while the new box is left unconnected. The
    // proposal is well formed and fails only once its display node has cooked.
    const QString error = apply(
        parse(R"({"nodes": [{"id": "a", "type": "box"}, {"id": "m", "type": "merge"}], "display": "m"})"),
        &needsRepair);
    EXPECT_EQ(error, "The display node cooked without producing any points.");
    EXPECT_TRUE(needsRepair);
    EXPECT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
    // Both new nodes must be gone again and no undo step added, so a failed build leaves nothing
    // for the user to undo.
    EXPECT_EQ(enginePaths(), before);
    EXPECT_EQ(scene().undoStack().count(), steps);
}

TEST_F(AssistantWindow, BuildInsideANetworkPlacesByLayerAndUndoesAndRedoes) {
    const auto ids = enterGeoWith({"box"});
    model().setNodeData(ids[0], nodegraph::NodeRole::Position, QPointF(300, 40));
    window.sync().onNodeDisplayFlagClicked(ids[0]);
    // The step count and the node map are taken after the box is moved and flagged, so the later
    // differences belong to the build alone.
    const int steps = scene().undoStack().count();
    const QMap<QString, EditorNode> before = editorNodes();
    ASSERT_EQ(apply(parse(boxAndXform)), "");
    EXPECT_EQ(scene().undoStack().count(), steps + 1);
    EXPECT_EQ(scene().undoStack().undoText(), "Build Graph with AI");

    const QMap<QString, EditorNode> built = editorNodes();
    ASSERT_TRUE(built.contains("/obj/geo1/b"));
    ASSERT_TRUE(built.contains("/obj/geo1/x"));
    // Beside the existing node (300 + 220), one layer per step of the chain.
    EXPECT_EQ(built["/obj/geo1/b"].position, QPointF(520, 0));
    // The layers start at y 0 whatever the height of the existing box, here 40: b is layer 0 at 0
    // and x is layer 1 at 115.
    EXPECT_EQ(built["/obj/geo1/x"].position, QPointF(520, 115));
    const int shownX = engineId(built["/obj/geo1/x"].id);
    EXPECT_TRUE(engine().isNodeDisplay(shownX));
    EXPECT_EQ(model().allConnectionIds(built["/obj/geo1/x"].id).size(), 1u);
    // The build also selects its display node, so a following request would report x as the
    // selection.
    EXPECT_EQ(window.assistant().assistantContext().value("selected").toArray(), QJsonArray({"/obj/geo1/x"}));

    // The second round undoes nodes that a redo restored rather than those the build created, so
    // it catches ids or state the step failed to carry over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        scene().undoStack().undo();
        EXPECT_EQ(editorNodes(), before);
        EXPECT_EQ(enginePaths().contains("/obj/geo1/b"), false);
        EXPECT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
        scene().undoStack().redo();
        EXPECT_EQ(editorNodes(), built);
        EXPECT_TRUE(enginePaths().contains("/obj/geo1/x"));
        // The engine id is looked up again from the editor id instead of reusing shownX, so the
        // check does not rely on the engine giving the restored node its old id.
        EXPECT_TRUE(engine().isNodeDisplay(engineId(built["/obj/geo1/x"].id)));
        EXPECT_EQ(model().allConnectionIds(built["/obj/geo1/x"].id).size(), 1u);
        // The wire is checked on both sides: the line above counts it in the editor model, this
        // one in the engine's document.
        EXPECT_EQ(engineEntry("/obj/geo1/x").value("inputs").toArray().size(), 1);
    }
    // Undo and redo move the position in the stack but neither add nor drop a step, so the count
    // is still one above the start.
    EXPECT_EQ(scene().undoStack().count(), steps + 1);
}

// The same proposal applied at /obj gets a new geometry object around it. The existing geo1 makes
// that object geo2.
TEST_F(AssistantWindow, BuildAtTheRootMakesAnObjectAndUndoReturnsToTheRoot) {
    const nodegraph::NodeId existing = create("geo", {-500, 80});
    ASSERT_NE(existing, nodegraph::InvalidNodeId);
    const QMap<QString, EditorNode> before = editorNodes();
    ASSERT_EQ(apply(parse(boxAndXform)), "");
    const QMap<QString, EditorNode> built = editorNodes();
    ASSERT_TRUE(built.contains("/obj/geo2"));
    // The object at (max(0, -500 + 220), 0); the view follows the display node inside it.
    EXPECT_EQ(built["/obj/geo2"].position, QPointF(0, 0));
    // The new network is empty, so its layout starts at the origin and is independent of where the
    // object itself stands.
    EXPECT_EQ(built["/obj/geo2/b"].position, QPointF(0, 0));
    EXPECT_EQ(built["/obj/geo2/x"].position, QPointF(0, 115));
    EXPECT_EQ(shown(), "/obj/geo2");
    EXPECT_TRUE(visible(built["/obj/geo2/x"].id));
    EXPECT_FALSE(visible(existing));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        scene().undoStack().undo();
        // The build left the view inside /obj/geo2, which the undo removes, so the undo has to
        // move the view out to /obj as well.
        EXPECT_EQ(shown(), "/obj");
        EXPECT_EQ(editorNodes(), before);
        EXPECT_FALSE(enginePaths().contains("/obj/geo2"));
        EXPECT_TRUE(visible(existing));
        scene().undoStack().redo();
        EXPECT_EQ(editorNodes(), built);
        EXPECT_TRUE(enginePaths().contains("/obj/geo2/x"));
        // Unlike the build, a redo does not enter the object: the view stays at /obj, where geo2
        // can be seen and its inner nodes cannot.
        EXPECT_EQ(shown(), "/obj");
        EXPECT_TRUE(visible(built["/obj/geo2"].id));
        EXPECT_FALSE(visible(built["/obj/geo2/b"].id));
        // Back inside for the next undo, which must come out again.
        window.sync().onNodeDoubleClicked(built["/obj/geo2"].id);
        EXPECT_EQ(shown(), "/obj/geo2");
    }
}

TEST_F(AssistantWindow, RedoThatCannotRestoreDropsTheStep) {
    const auto ids = enterGeoWith({"box"});
    window.sync().onNodeDisplayFlagClicked(ids[0]);
    ASSERT_EQ(apply(parse(boxAndXform)), "");
    QUndoStack& undo = scene().undoStack();
    // Counted before the undo, but an undone step stays in the stack until it is dropped, so the
    // failed redo must bring this down by exactly one.
    const int steps = undo.count();
    undo.undo();
    // The network the proposal was made for goes away under another name.
    ASSERT_EQ(zvRenameNode(engine().getSession(), engineId(geo), "elsewhere"), ZV_RESULT_SUCCESS);
    // Taken after the rename, so it holds the new paths. Equality then means that the failed redo
    // left no partly restored nodes behind.
    const QSet<QString> before = enginePaths();
    undo.redo();
    EXPECT_EQ(undo.count(), steps - 1);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(enginePaths(), before);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Zorvan could not restore the deleted nodes.");
    EXPECT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
}

// A user's round: a build through the panel and the loopback provider, undo, redo, a question.
TEST(AssistantWindowRound, BuildsUndoesRedoesAndAsks) {
    // Declared first, so it is in force before the profile is stored and is destroyed only after
    // the window.
    TemporarySettings settings;
    LoopbackHttpServer server;
    // Stored before the window is built, so the panel finds the loopback server's address whenever
    // it reads the profile.
    graphassistant::storeProfile({graphassistant::localProvider, server.baseUrl(), "m1", {}, {}});
    MainWindow window;
    window.setBatchMode(true);
    graphassistant::AssistantPanel& panel = window.assistantPanel();
    auto* composer = panel.findChild<QPlainTextEdit*>();
    // Runs the event loop until the panel is free, for at most 20 seconds, and returns false on a
    // timeout so that the caller's assertion ends the test.
    const auto idle = [&] {
        return QTest::qWaitFor([&] { return !panel.isBusy(); }, 20000);
    };

    // The reply is queued before the message is sent, so the server has it ready when the request
    // arrives.
    server.enqueue({200, "OK", "application/json", openAiReply(QString::fromLatin1(boxAndXform)), {}});
    composer->setPlainText("a lifted box");
    panel.send();
    ASSERT_TRUE(idle());
    const QString transcript = panel.findChild<QTextBrowser*>()->toPlainText();
    // The transcript lists the node types, box and xform, not the proposal's ids b and x.
    EXPECT_TRUE(transcript.contains("A lifted box\n\nBuilt nodes (2)\nbox, xform"))
        << transcript.toStdString();
    // Exactly one request means that the first proposal was accepted and no repair was asked for.
    ASSERT_EQ(server.requests.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(server.requests[0].body).object();
    const QString system = sent.value("messages").toArray().first().toObject().value("content").toString();
    EXPECT_TRUE(system.contains("\"network\":\"/obj\"")) << system.left(200).toStdString();
    EXPECT_TRUE(system.contains("\"xform\":{")) << "the catalogue goes with the request";

    // Saves the graph afresh on each call and reads the paths from it, so the comparisons see the
    // engine's state and not the editor's.
    const auto paths = [&] {
        std::string text;
        window.engineAdapter().saveGraph(text);
        QStringList found;
        for (const QJsonValue& node :
             QJsonDocument::fromJson(QByteArray::fromStdString(text)).object().value("nodes").toArray()) {
            found.append(node.toObject().value("path").toString());
        }
        return found;
    };
    const QStringList built = paths();
    EXPECT_TRUE(built.contains("/obj/geo1/x"));
    QUndoStack& undo = window.editorScene().undoStack();
    EXPECT_EQ(undo.undoText(), "Build Graph with AI");
    undo.undo();
    // Empty because the window started without nodes: the undo takes away the object made for the
    // build as well as the two nodes inside it.
    EXPECT_TRUE(paths().isEmpty());
    undo.redo();
    EXPECT_EQ(paths(), built);

    server.enqueue(
        {200, "OK", "application/json", openAiReply("The network holds one geometry object."), {}});
    // The button is picked by its visible label. In this mode the reply is plain prose and is
    // shown as an answer, not read as a proposal.
    for (QRadioButton* button : panel.findChildren<QRadioButton*>()) {
        if (button->text() == "Ask") {
            button->setChecked(true);
        }
    }
    composer->setPlainText("what is here?");
    panel.send();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(panel.findChild<QTextBrowser*>()->toPlainText().trimmed().endsWith(
        "Assistant\nThe network holds one geometry object."));
    // A question adds no undo step, so the build is still the one on top.
    EXPECT_EQ(undo.undoText(), "Build Graph with AI");
}

// Under a virtual display ZV_ASSISTANT_SHOT names the PNG of the window with "AI" checked.
TEST(AssistantWindowSmoke, PanelStandsAtTheRightEdgeWithTheGreeting) {
    TemporarySettings settings;
    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.show();
    auto* toggle = window.findChild<QCheckBox*>("assistantToggle");
    ASSERT_NE(toggle, nullptr);
    toggle->setChecked(true);
    // Handling one event can post others, such as a layout request after a show, so several passes
    // are made before anything is measured.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    const graphassistant::AssistantPanel& panel = window.assistantPanel();
    // The panel's own position is relative to its parent, so it is mapped to window coordinates
    // before being measured against the window's edge.
    const QPoint topLeft = panel.mapTo(&window, QPoint(0, 0));
    EXPECT_GE(panel.width(), 310);
    // The gap right of the panel may be at most 2 pixels: with a left edge of 1288 and a width of
    // 310, 1600 - 1598 = 2 still passes.
    EXPECT_LE(window.width() - (topLeft.x() + panel.width()), 2);
    EXPECT_TRUE(panel.findChild<QTextBrowser*>()->toPlainText().contains(
        "Describe a procedural object to build, or ask about the active network."));
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grab is in device pixels. At a ratio of 2 the image is 3200 by 1800, and dividing gives
    // 1600 by 900 again.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1600, 900));
    // The panel's background colour fills its margin.
    EXPECT_EQ(shot.pixelColor(QPoint(topLeft.x() + 4, topLeft.y() + 200) * shot.devicePixelRatio()).name(),
              "#232529");
    // Unset gives an empty string, and then no file is written and the test ends with the checks
    // above.
    const QString file = qEnvironmentVariable("ZV_ASSISTANT_SHOT");
    if (!file.isEmpty()) {
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    }
}

}  // namespace
