/*
 * Checks how a DocumentController saves and loads graph files and how it tracks unsaved changes.
 * The fixture puts a controller on top of the shared engine, sync and form, with files going to a
 * temporary directory. Tests edit through the graph or the undo stack, call the controller, then
 * compare editor nodes, engine nodes, signals and the window title.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "controller_fixture.h"
#include "mainwindow/document_controller.h"

namespace {

class Document : public ControllerTest {
protected:
    Document() {
        // The tests compare against this base title: "Graph" when saved, "*Graph" when changed.
        shell.setWindowTitle(QStringLiteral("Graph"));
        document = std::make_unique<DocumentController>(engine, *sync, form, shell);
        document->setBatchMode(true);
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    // Declared in the derived fixture, so it is destroyed before the sync, engine and form that it
    // was constructed with.
    std::unique_ptr<DocumentController> document;
};

TEST_F(Document, SavedGraphsComeBackWithTheirEditorNodes) {
    enterGeo();
    const nodegraph::NodeId box = create(QStringLiteral("box"));
    graph->setNodeData(box, nodegraph::NodeRole::Position, QPointF(40, 60));
    ASSERT_TRUE(document->saveGraphFile(file("scene")));
    // The name was given without a suffix, and the save added ".zvg".
    EXPECT_EQ(document->graphFile(), file("scene.zvg"));
    QFile saved(file("scene.zvg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject ui = QJsonDocument::fromJson(saved.readAll()).object().value("ui").toObject();
    EXPECT_EQ(ui.value("positions").toObject().value("/obj/geo1/box1").toArray(), (QJsonArray{40, 60}));

    // With the box gone from the editor, the one found after loading can only come from the file.
    graph->deleteNode(box);
    QSignalSpy starting(document.get(), &DocumentController::aboutToLoad);
    QSignalSpy loaded(document.get(), &DocumentController::graphLoaded);
    document->loadGraphFile(file("scene.zvg"));
    EXPECT_EQ(starting.count(), 1);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.first().at(0).toString().isEmpty()) << "no scene camera was chosen";
    // The graph was saved while geo1 was entered, yet loading shows the top network again.
    EXPECT_EQ(sync->shownNetwork(), QStringLiteral("/obj"));
    bool found = false;
    for (nodegraph::NodeId id : graph->allNodeIds()) {
        if (sync->modelOf(id)->path() == QStringLiteral("/obj/geo1/box1")) {
            found = true;
            EXPECT_EQ(graph->nodeData(id, nodegraph::NodeRole::Position).toPointF(), QPointF(40, 60));
            EXPECT_GE(engineId(id), 0);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(Document, EditsOutsideTheUndoStackMarkTheTitle) {
    document->markSaved();
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("Graph"));
    EXPECT_FALSE(document->hasUnsavedChanges());
    document->markEdited();
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("*Graph"));
    EXPECT_TRUE(document->hasUnsavedChanges());
    document->markSaved();
    // The node is made by an undo command, so undoing it returns the stack to the state marked as
    // saved and the star disappears.
    create(QStringLiteral("geo"));
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("*Graph")) << "an undo step is a change";
    scene->undoStack().undo();
    EXPECT_EQ(shell.windowTitle(), QStringLiteral("Graph"));
}

TEST_F(Document, ARefusedFileLeavesTheNetworkAsItWas) {
    enterGeo();
    create(QStringLiteral("box"));
    QFile broken(file("broken.zvg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // This is valid JSON with the wrong format name, so the refusal does not depend on a parse
    // error. The second load below covers a path that does not exist.
    broken.write(R"({"format": "not.a.graph"})");
    broken.close();
    QSignalSpy loaded(document.get(), &DocumentController::graphLoaded);
    // Two nodes, geo1 and its box. The engine count is compared with the same number, so a load
    // that cleared just one side would show.
    const size_t before = graph->allNodeIds().size();
    document->loadGraphFile(file("broken.zvg"));
    document->loadGraphFile(file("missing.zvg"));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(graph->allNodeIds().size(), before);
    EXPECT_EQ(engine.allNodes().size(), before);
    EXPECT_TRUE(document->graphFile().isEmpty());
}

}  // namespace
