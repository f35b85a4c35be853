// The assistant controller on an editor without a window: everything it does to the editor
// goes through the engine adapter, the graph model and the hooks it is given.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include "app/mainwindow/controller_fixture.h"
#include "assistant/assistant_controller.h"
#include "engine/graph_document.h"

namespace {

// The plan both build tests apply: a box feeding a transform, with the transform on display. The
// ids b and x are names within the plan that its inputs and display refer to.
const char* const boxAndXform = R"({"nodes": [{"id": "b", "type": "box"},
    {"id": "x", "type": "xform", "inputs": [{"from": "b", "output": 0, "input": 0}]}],
    "display": "x", "message": "A box"})";

// Wires the controller to the fixture's engine, models and scene. Hooks that change the shown
// network or the selection are passed on to sync, so the editor really follows; the others mostly
// just leave a line in calls, which the tests search afterwards.
class Assistant : public ControllerTest {
protected:
    Assistant() {
        graphassistant::AssistantEditorHooks hooks;
        hooks.shownNetwork = [this] {
            return sync->shownNetwork();
        };
        // Recorded and carried out: the tests look for the line, and later steps depend on the
        // network really being shown.
        hooks.showNetwork = [this](const QString& network) {
            calls.append(QStringLiteral("show ") + network);
            sync->showNetwork(network);
        };
        hooks.selectNode = [this](const QString& path) {
            return sync->selectNodeByPath(path);
        };
        hooks.whileRebuilding = [this](const std::function<void()>& change) {
            sync->whileRebuilding(change);
        };
        // Recorded without doing anything; the three arguments of the request are dropped.
        hooks.rebuild = [this](const QJsonObject&, const QHash<QString, QJsonObject>&, const QString&) {
            calls.append(QStringLiteral("rebuild"));
        };
        hooks.showSelection = [this] {
            calls.append(QStringLiteral("selection"));
        };
        hooks.refreshViews = [this] {
            calls.append(QStringLiteral("refresh"));
        };
        // Keeps the text and drops the number that comes with it.
        hooks.showStatus = [this](const QString& text, int) {
            calls.append(QStringLiteral("status ") + text);
        };
        // There is no window to focus, but the hook is still set so that it can be called.
        hooks.focusEditor = [] {
        };
        assistant = std::make_unique<graphassistant::AssistantController>(engine, sync->models(), *scene,
                                                                          std::move(hooks), &shell);
    }

    // A set, because the engine and the editor may list the same nodes in different orders.
    QSet<QString> enginePaths() {
        QSet<QString> paths;
        for (int id : engine.allNodes()) {
            paths.insert(QString::fromStdString(engine.getNodePath(id)));
        }
        return paths;
    }

    // Takes the paths from the models behind the graph's nodes. Equality with enginePaths() shows
    // that neither side has a node the other lacks.
    QSet<QString> editorPaths() {
        QSet<QString> paths;
        for (nodegraph::NodeId id : graph->allNodeIds()) {
            paths.insert(sync->modelOf(id)->path());
        }
        return paths;
    }

    // Declared before the controller and so destroyed after it, which keeps the list alive for as
    // long as the controller can call its hooks.
    QStringList calls;
    std::unique_ptr<graphassistant::AssistantController> assistant;
};

TEST_F(Assistant, TheContextIsTheShownNetworkAndItsSelection) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    const nodegraph::NodeId xform = create(QStringLiteral("xform"));
    // The transform has no input and cannot cook; refreshing its model brings that error to the
    // editor side before the context is taken.
    sync->modelOf(xform)->refreshFromEngine();
    // Creating nodes may leave them selected, so the selection is emptied first and the context
    // must then name the box alone.
    scene->clearSelection();
    scene->nodeGraphicsObject(box)->setSelected(true);
    const QJsonObject context = assistant->assistantContext();
    EXPECT_EQ(context.value("network").toString(), QStringLiteral("/obj/geo1"));
    EXPECT_EQ(context.value("selected").toArray(), QJsonArray{QStringLiteral("/obj/geo1/box1")});
    EXPECT_EQ(context.value("nodes").toArray().size(), 2);
    EXPECT_TRUE(context.value("diagnostics").toObject().contains(QStringLiteral("/obj/geo1/xform1")))
        << "the unconnected transform's cook error";
}

TEST_F(Assistant, ABuildIsOneUndoStepInTheEditorAndTheEngine) {
    enterGeo();
    const QSet<QString> before = enginePaths();
    const QJsonObject request = assistant->assistantContext();
    QList<QString> warnings;
    // Starts at true so that the check below proves a successful build sets it to false.
    bool repair = true;
    const QString error = assistant->applyAssistantPlan(
        request, QJsonDocument::fromJson(boxAndXform).object(), warnings, repair);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(repair);
    // enterGeo() accounts for one step, so the two new nodes and their connection share the other.
    EXPECT_EQ(scene->undoStack().count(), 2) << "the geometry object and the build";
    const QSet<QString> built = enginePaths();
    EXPECT_EQ(built.size(), before.size() + 2);
    EXPECT_EQ(editorPaths(), built);
    EXPECT_TRUE(calls.contains(QStringLiteral("refresh")));

    // Undoing must empty both sides, not just the engine, and the redo has to bring back the same
    // paths, so the names are compared and not the ids.
    scene->undoStack().undo();
    EXPECT_EQ(enginePaths(), before);
    EXPECT_EQ(editorPaths(), before);
    EXPECT_TRUE(calls.contains(QStringLiteral("show /obj/geo1")));
    EXPECT_TRUE(calls.contains(QStringLiteral("selection")));
    scene->undoStack().redo();
    EXPECT_EQ(enginePaths(), built) << "the redo puts the nodes back";
}

TEST_F(Assistant, AProposalForAnotherNetworkIsRefused) {
    // Taken before enterGeo(), so the request describes the network shown then, while the plan is
    // applied with /obj/geo1 on show.
    const QJsonObject request = assistant->assistantContext();
    enterGeo();
    QList<QString> warnings;
    bool repair = false;
    const QString error = assistant->applyAssistantPlan(
        request, QJsonDocument::fromJson(boxAndXform).object(), warnings, repair);
    EXPECT_FALSE(error.isEmpty());
    // The one step is the geometry object from enterGeo(); the refused plan adds none.
    EXPECT_EQ(scene->undoStack().count(), 1);
}

}  // namespace
