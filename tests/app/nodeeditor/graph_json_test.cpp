// The editor's graph JSON: node, connection and graph objects.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <stdexcept>

#include "graph_fixture.h"
#include "nodeeditor/connection_json.h"

namespace nodegraph::test {
namespace {

using GraphJsonTest = GraphFixture;

TEST_F(GraphJsonTest, NodeRoundTripKeepsIdNameStateAndPosition) {
    NodeId const a = add();
    // A node in between gives b the id 2, so a loader that simply numbered nodes afresh would be
    // caught below.
    add();
    NodeId const b = add();
    // This value belongs to the delegate, not the graph, and so has to travel inside the
    // "internal-data" object.
    delegate(b)->value = 17;
    model.setNodeData(b, NodeRole::Position, QPointF(12.5, -3));
    QJsonObject const saved = model.saveNode(b);
    EXPECT_EQ(saved.value("id").toInt(), 2);
    EXPECT_EQ(saved.value("internal-data").toObject().value("model-name").toString(), "test");

    DataFlowGraphModel other(testRegistry());
    other.loadNode(saved);
    EXPECT_TRUE(other.nodeExists(b));
    EXPECT_EQ(other.nodeData(b, NodeRole::Type).toString(), "test");
    EXPECT_EQ(other.nodeData(b, NodeRole::Position).toPointF(), QPointF(12.5, -3));
    EXPECT_EQ(other.modelOf<TestModel>(b)->value, 17);
    // Loading one node object adds that node alone, under its saved id, and does not fill in the
    // lower ids.
    EXPECT_FALSE(other.nodeExists(a));
}

TEST_F(GraphJsonTest, LoadingRaisesTheIdCounter) {
    model.loadNode(QJsonObject{{"id", 3}, {"internal-data", QJsonObject{{"model-name", "test"}}}});
    model.loadNode(QJsonObject{{"id", 7}, {"internal-data", QJsonObject{{"model-name", "test"}}}});
    // New ids start one past the highest loaded id, 7 + 1 = 8, so a node added after a load cannot
    // take over an existing one.
    EXPECT_EQ(add(), 8u);
}

TEST_F(GraphJsonTest, NodeObjectFallbacks) {
    // The ids 4, 5 and 0 differ because all cases load into the same model. A node without an id
    // gets 0, one without a position lands at the origin, and the model name may also stand under
    // "name".
    struct Case {
        char const* what;
        QJsonObject node;
        NodeId id;
        QPointF position;
    } const cases[] = {
        {"name instead of model-name",
         {{"id", 4}, {"internal-data", QJsonObject{{"name", "other"}}}},
         4,
         {0, 0}},
        {"no position", {{"id", 5}, {"internal-data", QJsonObject{{"model-name", "test"}}}}, 5, {0, 0}},
        {"no id",
         {{"internal-data", QJsonObject{{"model-name", "test"}}},
          {"position", QJsonObject{{"x", 1}, {"y", 2}}}},
         0,
         {1, 2}},
    };
    for (Case const& tc : cases) {
        model.loadNode(tc.node);
        EXPECT_TRUE(model.nodeExists(tc.id)) << tc.what;
        EXPECT_EQ(model.nodeData(tc.id, NodeRole::Position).toPointF(), tc.position) << tc.what;
    }
    EXPECT_EQ(model.nodeData(4, NodeRole::Type).toString(), "other");
}

TEST_F(GraphJsonTest, UnknownModelNameThrowsAndAddsNothing) {
    QSignalSpy created(&model, &AbstractGraphModel::nodeCreated);
    QJsonObject const node{{"id", 6}, {"internal-data", QJsonObject{{"model-name", "Box"}}}};
    try {
        model.loadNode(node);
        FAIL() << "no error raised";
    } catch (std::logic_error const& error) {
        EXPECT_STREQ(error.what(), "No registered model with name Box");
    }
    EXPECT_EQ(created.count(), 0);
    // The failed load still used up id 6, so the next node gets 7 although nothing was added.
    EXPECT_EQ(add(), 7u);
}

TEST_F(GraphJsonTest, ConnectionObjects) {
    ConnectionId const id{1, 2, 3, 4};
    QJsonObject const json = connectionToJson(id);
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of writing.
    EXPECT_EQ(json.keys(), QStringList({"inNodeId", "inPortIndex", "outNodeId", "outPortIndex"}));
    EXPECT_EQ(connectionFromJson(json), id);

    // The reader also accepts the key "intNodeId" for the input node. Absent keys become the
    // invalid id or port index instead of 0, which would name a real node or port.
    struct Case {
        char const* what;
        QJsonObject json;
        ConnectionId expected;
    } const cases[] = {
        {"intNodeId spelling",
         {{"outNodeId", 1}, {"outPortIndex", 0}, {"intNodeId", 5}, {"inPortIndex", 1}},
         {1, 0, 5, 1}},
        {"missing keys", {{"outNodeId", 1}}, {1, InvalidPortIndex, InvalidNodeId, InvalidPortIndex}},
        {"invalid ids written as unsigned",
         connectionToJson({InvalidNodeId, 0, 2, 0}),
         {InvalidNodeId, 0, 2, 0}},
    };
    for (Case const& tc : cases) {
        EXPECT_EQ(connectionFromJson(tc.json), tc.expected) << tc.what;
    }
}

TEST_F(GraphJsonTest, GraphRoundTrip) {
    // An empty graph still writes both arrays, so readers find the two keys in any saved graph.
    EXPECT_EQ(model.save(), (QJsonObject{{"nodes", QJsonArray()}, {"connections", QJsonArray()}}));

    NodeId const a = add();
    NodeId const b = add();
    model.addConnection({a, 0, b, 1});
    QJsonObject const saved = model.save();

    DataFlowGraphModel other(testRegistry());
    other.load(saved);
    EXPECT_EQ(other.allNodeIds(), model.allNodeIds());
    EXPECT_TRUE(other.connectionExists({a, 0, b, 1}));
    // Loading the connection also passes data along it: the input node has received exactly one
    // delivery.
    EXPECT_EQ(other.modelOf<TestModel>(b)->received.size(), 1u);
}

TEST_F(GraphJsonTest, LoadStopsAtAnUnknownNodeAndAddsNoConnection) {
    QJsonObject const graph{
        {"nodes", QJsonArray{QJsonObject{{"id", 0}, {"internal-data", QJsonObject{{"model-name", "test"}}}},
                             QJsonObject{{"id", 1}, {"internal-data", QJsonObject{{"model-name", "Box"}}}}}},
        {"connections", QJsonArray{connectionToJson({0, 0, 1, 0})}}};
    // Nodes are loaded before connections, so the error on node 1 leaves node 0 in place and the
    // connection between them is not reached.
    EXPECT_THROW(model.load(graph), std::logic_error);
    EXPECT_TRUE(model.nodeExists(0));
    EXPECT_TRUE(model.allConnectionIds(0).empty());
}

TEST_F(GraphJsonTest, RefusedLoadsAreRemovedWhenTheBatchEnds) {
    QSignalSpy refused(&model, &DataFlowGraphModel::nodeCreationRefused);
    QSignalSpy finished(&model, &DataFlowGraphModel::nodeLoadsFinished);
    QJsonObject const picky{{"id", 0},
                            {"internal-data", QJsonObject{{"model-name", "picky"}, {"refuse", true}}}};
    QJsonObject const plain{{"id", 1}, {"internal-data", QJsonObject{{"model-name", "test"}}}};
    {
        // The batch ends when this object is destroyed at the closing brace, so the scope decides
        // when refused nodes are removed.
        DataFlowGraphModel::LoadBatch const batch(model);
        model.loadNode(picky);
        model.loadNode(plain);
        // While the batch is open, the refused node is still present and no finish has been
        // signalled.
        EXPECT_TRUE(model.nodeExists(0));
        EXPECT_EQ(finished.count(), 0);
    }
    // The signal comes once for the batch, not once for each of the two nodes loaded.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(model.nodeExists(0));
    EXPECT_TRUE(model.nodeExists(1));
    ASSERT_EQ(refused.count(), 1);
    // The first argument of the signal is the model name, which can still be reported after the
    // node itself is gone.
    EXPECT_EQ(refused.at(0).at(0).toString(), "picky");
}

}  // namespace
}  // namespace nodegraph::test
