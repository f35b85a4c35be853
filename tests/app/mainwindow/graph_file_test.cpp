/*
 * Tests the graph file from the text splice up to whole windows. The first tests call the splice
 * and path helpers directly; the others save, load or drop files in a temporary directory and
 * compare the editor with the engine by node path. Paths serve as keys because editor ids need not
 * match between windows or across loads. Several tests cover loads and saves that fail, which must
 * leave the nodes, the current file name and the file on disk as they were.
 */
#include "mainwindow/graph_file.h"
#include "engine/graph_document.h"

#include <signal.h>
#include <sys/resource.h>

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/ui_mainwindow.h"
#include "window_fixture.h"

namespace {

// A file that cannot be opened reads as empty, the same as a file with no content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    // A failed ASSERT returns from this helper alone; the calling test records the failure but
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TEST(GraphFileSplice, InsertsTheBlockBeforeTheLastBrace) {
    const QJsonObject ui{{"positions", QJsonObject{{"/obj/geo1", QJsonArray{1.5, -2}}}}};
    // The block goes directly before the last brace, after the newline that already stands there.
    // That is why the comma begins a line of its own, and why the text after the brace is kept.
    EXPECT_EQ(spliceUiBlock("{\n  \"a\": 1\n}\n", ui),
              QByteArray("{\n  \"a\": 1\n,\n  \"ui\": {\"positions\":{\"/obj/geo1\":[1.5,-2]}}\n}\n"));
    // Without a closing brace there is no place for the block, and the result is empty rather than
    // the unchanged input.
    EXPECT_TRUE(spliceUiBlock("no braces", ui).isEmpty());
    EXPECT_TRUE(spliceUiBlock("", ui).isEmpty());
}

TEST(GraphFilePaths, ParentNetwork) {
    EXPECT_EQ(parentNetworkPath("/obj/geo1/box1"), "/obj/geo1");
    EXPECT_EQ(parentNetworkPath("/obj/geo1"), "/obj");
}

class GraphFileTest : public WindowTest {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(GraphFileTest, SaveSplicesTheUiBlockIntoTheEngineDocument) {
    const auto inner = enterGeoWith({"box", "grid"});
    model().setNodeData(inner[1], nodegraph::NodeRole::Position, QPointF(12.5, -40));
    ASSERT_TRUE(window.document().saveGraphFile(file("scene")));
    EXPECT_EQ(window.document().graphFile(), file("scene.zvg"));
    // The expected file is built separately, from the engine's own text and the position of each
    // editor node. Comparing bytes shows that the save adds the ui block and changes nothing in
    // the engine's part.
    std::string engineText;
    ASSERT_TRUE(engine().saveGraph(engineText));
    QJsonObject positions;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        const QPointF p = model().nodeData(id, nodegraph::NodeRole::Position).toPointF();
        positions.insert(dataModel(id)->path(), QJsonArray{p.x(), p.y()});
    }
    const QByteArray expected =
        spliceUiBlock(QByteArray::fromStdString(engineText), QJsonObject{{"positions", positions}});
    const QByteArray saved = readAll(file("scene.zvg"));
    EXPECT_EQ(saved, expected);
    EXPECT_TRUE(saved.contains("\"/obj/geo1/grid1\":[12.5,-40]"));
    EXPECT_FALSE(saved.contains("\"camera\""));
    EXPECT_TRUE(QJsonDocument::fromJson(saved).isObject());
    EXPECT_GT(saved.lastIndexOf("\"ui\": "), saved.lastIndexOf("\"nodes\""));

    // The suffix is recognised in either case, so the name is kept and no second ".zvg" is added.
    ASSERT_TRUE(window.document().saveGraphFile(file("upper.ZVG")));
    EXPECT_TRUE(QFile::exists(file("upper.ZVG")));
}

TEST_F(GraphFileTest, OpenRestoresNodesPositionsAndConnections) {
    const auto inner = enterGeoWith({"box", "xform"});
    wire(inner[0], 0, inner[1], 0);
    model().setNodeData(inner[1], nodegraph::NodeRole::Position, QPointF(300, 220));
    model().setNodeData(geo, nodegraph::NodeRole::Position, QPointF(-50, 75));
    ASSERT_TRUE(window.document().saveGraphFile(file("wired.zvg")));

    // A second window starts without these nodes, so whatever it holds after loading came from the
    // file.
    MainWindow other;
    other.setBatchMode(true);
    other.loadGraphFile(file("wired.zvg"));
    auto& otherModel = other.editorModel();
    QHash<QString, nodegraph::NodeId> byPath;
    for (nodegraph::NodeId id : otherModel.allNodeIds()) {
        byPath.insert(otherModel.modelOf<NodeDataModel>(id)->path(), id);
    }
    // geo1, box1 and xform1, each under a path of its own.
    ASSERT_EQ(byPath.size(), 3);
    EXPECT_EQ(otherModel.nodeData(byPath["/obj/geo1/xform1"], nodegraph::NodeRole::Position).toPointF(),
              QPointF(300, 220));
    EXPECT_EQ(otherModel.nodeData(byPath["/obj/geo1"], nodegraph::NodeRole::Position).toPointF(),
              QPointF(-50, 75));
    EXPECT_TRUE(otherModel.connectionExists({byPath["/obj/geo1/box1"], 0, byPath["/obj/geo1/xform1"], 0}));
    EXPECT_EQ(other.document().graphFile(), file("wired.zvg"));
    EXPECT_EQ(other.form().graphPathComboBox->currentText(), "/obj");
    EXPECT_EQ(other.form().cameraComboBox->currentIndex(), 0);
    // Loading a graph also makes the file's directory the working directory.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).absolutePath());
}

TEST_F(GraphFileTest, NodesWithoutAUsablePositionGoOnTheirNetworksGrid) {
    // Only f has a usable position. The entry for b has three numbers, the one for c is not an
    // array, and the other nodes have none.
    writeText(file("grid.zvg"), R"({"format": "zorvan.graph", "version": 1, "nodes": [
        {"path": "/obj/geo1", "type": "geo"},
        {"path": "/obj/geo1/a", "type": "box"}, {"path": "/obj/geo1/b", "type": "box"},
        {"path": "/obj/geo1/c", "type": "box"}, {"path": "/obj/geo1/d", "type": "box"},
        {"path": "/obj/geo1/e", "type": "box"}, {"path": "/obj/geo1/f", "type": "grid"}],
      "ui": {"positions": {"/obj/geo1/f": [7, 8], "/obj/geo1/b": [1, 2, 3], "/obj/geo1/c": 4}}})");
    window.loadGraphFile(file("grid.zvg"));
    QHash<QString, QPointF> placed;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        placed.insert(dataModel(id)->path(), model().nodeData(id, nodegraph::NodeRole::Position).toPointF());
    }
    // Each network has its own grid, so geo1 and its child a both start at the origin. Columns are
    // 180 apart and rows 120, with four nodes to a row: d is the fourth at 3 * 180 = 540, and e,
    // the fifth, wraps to (0, 120).
    EXPECT_EQ(placed["/obj/geo1"], QPointF(0, 0));
    EXPECT_EQ(placed["/obj/geo1/a"], QPointF(0, 0));
    EXPECT_EQ(placed["/obj/geo1/b"], QPointF(180, 0));
    EXPECT_EQ(placed["/obj/geo1/c"], QPointF(360, 0));
    EXPECT_EQ(placed["/obj/geo1/d"], QPointF(540, 0));
    EXPECT_EQ(placed["/obj/geo1/e"], QPointF(0, 120));
    EXPECT_EQ(placed["/obj/geo1/f"], QPointF(7, 8));
}

// A document that lists /obj/geo2 twice: the engine names the second geo3 and puts the records
// after it that name /obj/geo2 into geo3. The editor shows what the engine holds, once each.
TEST_F(GraphFileTest, APathListedTwiceGivesTheEnginesNodesOnceEach) {
    writeText(file("twice.zvg"), R"({"format": "zorvan.graph", "version": 1, "nodes": [
        {"path": "/obj/geo1", "type": "geo"}, {"path": "/obj/geo1/box1", "type": "box"},
        {"path": "/obj/geo2", "type": "geo"}, {"path": "/obj/geo2/box1", "type": "box"},
        {"path": "/obj/geo2", "type": "geo"}, {"path": "/obj/geo2/sphere1", "type": "sphere"},
        {"path": "/obj/geo2/xform1", "type": "xform",
         "inputs": [{"from": "/obj/geo2/sphere1", "output": 0, "input": 0}]}],
      "ui": {"positions": {"/obj/geo2": [400, 0], "/obj/geo2/box1": [10, 20]}}})");
    // A message handler is a plain function pointer, so the lambda can capture nothing and reports
    // through ADD_FAILURE. It turns a warning about opening the graph into a test failure, and it
    // is removed right after the load.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.startsWith("Open Graph: ")) {
                ADD_FAILURE() << text.toStdString();
            }
        });
    window.loadGraphFile(file("twice.zvg"));
    qInstallMessageHandler(previous);
    const std::vector<std::string> loaded{"/obj/geo1",       "/obj/geo1/box1", "/obj/geo2",
                                          "/obj/geo2/box1",  "/obj/geo3",      "/obj/geo3/sphere1",
                                          "/obj/geo3/xform1"};
    ASSERT_EQ(engineNodePaths(), loaded);
    EXPECT_EQ(boundEditorPaths(), loaded);
    QHash<QString, nodegraph::NodeId> byPath;
    for (nodegraph::NodeId id : model().allNodeIds()) {
        byPath.insert(dataModel(id)->path(), id);
    }
    // The positions listed for /obj/geo2 belong to the first object of that name, which kept it.
    EXPECT_EQ(model().nodeData(byPath["/obj/geo2"], nodegraph::NodeRole::Position).toPointF(),
              QPointF(400, 0));
    EXPECT_EQ(model().nodeData(byPath["/obj/geo2/box1"], nodegraph::NodeRole::Position).toPointF(),
              QPointF(10, 20));
    // The input record names /obj/geo2/sphere1, but both ends were put into geo3, so the wire must
    // be found there.
    EXPECT_TRUE(model().connectionExists({byPath["/obj/geo3/sphere1"], 0, byPath["/obj/geo3/xform1"], 0}));

    // Deleting either object leaves no editor node without its engine node, and undoing the
    // deletion brings the object back once.
    for (const std::string deleted : {"/obj/geo3", "/obj/geo2"}) {
        nodegraph::NodeId object = nodegraph::InvalidNodeId;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (dataModel(id)->path().toStdString() == deleted) {
                object = id;
            }
        }
        ASSERT_NE(object, nodegraph::InvalidNodeId) << deleted;
        // The delete acts on the selection, so the object has to be the only thing selected.
        scene().clearSelection();
        scene().nodeGraphicsObject(object)->setSelected(true);
        window.editorView().onDeleteSelectedObjects();
        settle();
        const std::vector<std::string> left = engineNodePaths();
        // Comparing the full path lists also covers the object's children: none may stay behind on
        // one side only.
        EXPECT_EQ(boundEditorPaths(), left) << deleted;
        EXPECT_EQ(std::count(left.begin(), left.end(), deleted), 0) << deleted;
        scene().undoStack().undo();
        settle();
        const std::vector<std::string> back = boundEditorPaths();
        EXPECT_EQ(back, engineNodePaths()) << deleted;
        // Exactly one, because a node restored by both the editor and the engine would appear
        // twice.
        EXPECT_EQ(std::count(back.begin(), back.end(), deleted), 1) << deleted;
    }
    // Both rounds of deleting and undoing end with the same nodes as right after loading.
    EXPECT_EQ(boundEditorPaths(), loaded);
}

TEST_F(GraphFileTest, UnreadableOrInvalidFilesChangeNothing) {
    enterGeoWith({"box"});
    const QSet<QString> before = editorPaths();
    // Three different failures: a file that does not exist, text that is not JSON, and JSON that
    // is not a graph.
    window.loadGraphFile(file("missing.zvg"));
    writeText(file("bad.zvg"), "{ not json");
    window.loadGraphFile(file("bad.zvg"));
    writeText(file("refused.zvg"), R"({"format": "something else"})");
    window.loadGraphFile(file("refused.zvg"));
    EXPECT_EQ(editorPaths(), before);
    EXPECT_EQ(enginePaths(), before);
    EXPECT_TRUE(window.document().graphFile().isEmpty());
}

TEST_F(GraphFileTest, ARefusedGraphKeepsTheWorkingDirectory) {
    const QString start = QDir::currentPath();
    QTemporaryDir elsewhere;
    // This directory differs from both the starting one and the one holding the file, so a change
    // to the file's directory would be noticed.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    writeText(file("refused.zvg"), R"({"format": "something else"})");
    window.loadGraphFile(file("refused.zvg"));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).absolutePath());
    // Goes back before the temporary directory is removed at the end of the test, so the process
    // is not left in a deleted directory.
    QDir::setCurrent(start);
}

TEST_F(GraphFileTest, OneDroppedGraphFileIsAcceptedAndLoaded) {
    enterGeoWith({"sphere"});
    ASSERT_TRUE(window.document().saveGraphFile(file("drop.zvg")));
    MainWindow target;
    target.setBatchMode(true);
    // Hands a made-up event straight to the window's event filter and returns whether the filter
    // consumed it. No real drag is needed, and the mime data lives only for the length of the
    // call.
    const auto drag = [&](const QList<QUrl>& urls, QEvent::Type type) {
        QMimeData data;
        data.setUrls(urls);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            return target.eventFilter(&target, &event);
        }
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier, type);
        return target.eventFilter(&target, &event);
    };
    const QUrl zvg = QUrl::fromLocalFile(file("drop.zvg"));
    EXPECT_TRUE(drag({zvg}, QEvent::DragEnter));
    // No file was written under this name; while dragging, the upper-case suffix is enough for it
    // to be accepted.
    EXPECT_TRUE(drag({QUrl::fromLocalFile(file("DROP.ZVG"))}, QEvent::DragMove));
    // Refused in turn: two files at once, a different suffix, and an address that is not a local
    // file.
    EXPECT_FALSE(drag({zvg, zvg}, QEvent::DragEnter));
    EXPECT_FALSE(drag({QUrl::fromLocalFile(file("asset.zva"))}, QEvent::DragEnter));
    EXPECT_FALSE(drag({QUrl("https://example.org/remote.zvg")}, QEvent::DragEnter));
    EXPECT_TRUE(drag({zvg}, QEvent::Drop));
    // The drop is accepted at once but the load happens later, so the window has no graph file
    // until settle() has run.
    EXPECT_TRUE(target.document().graphFile().isEmpty());
    settle();
    EXPECT_EQ(target.document().graphFile(), file("drop.zvg"));
    // geo1 and the sphere inside it.
    EXPECT_EQ(target.editorModel().allNodeIds().size(), 2u);
}

TEST_F(GraphFileTest, AnInterruptedSaveKeepsTheOldFile) {
    enterGeoWith({"box", "grid", "sphere"});
    const QByteArray old = "{\"old\": true}\n";
    writeText(file("kept.zvg"), old);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Lets no file grow past 64 bytes, which is too little for a graph of four nodes, so the save
    // fails partway. Only the soft limit is lowered, because an unprivileged process may raise
    // that again.
    limit.rlim_cur = 64;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the save can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = window.document().saveGraphFile(file("kept.zvg"));
    // The limit and the signal handler are put back before any check, so a failed expectation
    // cannot leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(file("kept.zvg")), old);
    // The old file is the only one listed, so the failed save left no partial file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.zvg"});
    EXPECT_TRUE(window.document().graphFile().isEmpty());
}

}  // namespace
