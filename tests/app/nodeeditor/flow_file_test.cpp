// Saving and opening "*.flow" files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "graph_fixture.h"
#include "nodeeditor/data_flow_graphics_scene.h"

namespace nodegraph::test {
namespace {

class FlowFileTest : public GraphFixture {
protected:
    FlowFileTest() : scene(model) {}

    QString path(QString const& name) const { return dir.filePath(name); }

    // The directory is deleted with the fixture, so files written by a test need no cleanup and
    // cannot reach the next one.
    QTemporaryDir dir;
    DataFlowGraphicsScene scene;
};

TEST_F(FlowFileTest, NamesGetTheExtensionUnlessTheyEndInFlow) {
    add();
    // The check looks for a trailing "flow" in either case and does not ask for a dot. That is why
    // "graphflow" stays as typed while "graph" becomes "graph.flow".
    struct Case {
        char const* typed;
        char const* written;
    } const cases[] = {{"graph", "graph.flow"}, {"graph.FLOW", "graph.FLOW"}, {"graphflow", "graphflow"}};
    for (Case const& tc : cases) {
        EXPECT_TRUE(scene.saveToFile(path(tc.typed))) << tc.typed;
        EXPECT_TRUE(QFile::exists(path(tc.written))) << tc.typed;
    }
}

TEST_F(FlowFileTest, SaveAndLoadRoundTrip) {
    NodeId const a = add();
    NodeId const b = add();
    model.addConnection({a, 0, b, 0});
    ASSERT_TRUE(scene.saveToFile(path("g.flow")));

    DataFlowGraphModel other(testRegistry());
    DataFlowGraphicsScene otherScene(other);
    // A node already in the target shows that loading replaces the graph. If it survived, the id
    // lists or the type of node a would differ below.
    other.addNode("wide");
    QSignalSpy loaded(&otherScene, &DataFlowGraphicsScene::sceneLoaded);
    EXPECT_TRUE(otherScene.loadFromFile(path("g.flow")));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(other.allNodeIds(), model.allNodeIds());
    EXPECT_EQ(other.nodeData(a, NodeRole::Type).toString(), "test");
    EXPECT_TRUE(other.connectionExists({a, 0, b, 0}));
}

TEST_F(FlowFileTest, MissingAndBrokenFiles) {
    add();
    // A file that cannot be opened fails before the current graph is touched.
    EXPECT_FALSE(scene.loadFromFile(path("missing.flow")));
    EXPECT_EQ(model.allNodeIds().size(), 1u);

    QFile broken(path("broken.flow"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    // Once the file opens, text that does not parse is treated as an empty graph: the old node
    // goes and the call still reports success.
    EXPECT_TRUE(scene.loadFromFile(path("broken.flow")));
    EXPECT_TRUE(model.allNodeIds().empty());
}

TEST_F(FlowFileTest, UnknownModelKeepsTheNodesBeforeItAndReportsFailure) {
    QFile file(path("unknown.flow"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nodes load in array order, so "test" is already in the model when the unregistered "Box"
    // stops the load. The result is false, but node 0 is not rolled back.
    file.write(R"({"nodes": [{"id": 0, "internal-data": {"model-name": "test"}},
                             {"id": 1, "internal-data": {"model-name": "Box"}}], "connections": []})");
    file.close();
    EXPECT_FALSE(scene.loadFromFile(path("unknown.flow")));
    EXPECT_TRUE(model.nodeExists(0));
    EXPECT_FALSE(model.nodeExists(1));
}

TEST_F(FlowFileTest, AnInterruptedWriteKeepsTheOldFile) {
    add();
    ASSERT_TRUE(scene.saveToFile(path("keep.flow")));
    QByteArray const old = [&] {
        QFile file(path("keep.flow"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(old.isEmpty());
    // The extra nodes make the next save far larger than the limit set below, so the write has to
    // break off partway.
    for (int i = 0; i < 50; ++i) {
        add();
    }

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into an ordinary write error that the save can report.
    auto const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. With an old file of 300 bytes, writing stops at 316.
    limited.rlim_cur = static_cast<rlim_t>(old.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool const written = scene.saveToFile(path("keep.flow"));
    // The limit covers the whole process, so it and the handler are restored before any check that
    // could return early or print to a log file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    QFile kept(path("keep.flow"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    QByteArray const now = kept.readAll();
    EXPECT_EQ(now.size(), old.size());
    // The old bytes must be intact, so a save may not truncate or overwrite the target until the
    // new content is complete.
    EXPECT_EQ(now, old);
}

}  // namespace
}  // namespace nodegraph::test
