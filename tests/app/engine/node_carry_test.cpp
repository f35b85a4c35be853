/*
 * Checks that editor nodes saved as JSON carry their engine entries with them, so that a load
 * gives back parameters, expressions, inputs and inner nodes. The fixture loads a network into the
 * engine, adopts each engine node into the editor graph and wires the two alike. Tests save an
 * editor node and load it either under a fresh id, as a paste, or under its saved id after a
 * deletion, as a restore. Loads inside a LoadBatch finish when the batch goes out of scope.
 * Results are read from both the graph and the engine's saved document, which must agree.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <memory>

#include "engine/node_carry.h"
#include "engine/node_types.h"
#include "engine_session.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace {

// geo1 holding a box with a changed size and an expression, a sphere, and a merge of both that is displayed.
const char* const kGraph = R"({"format": "zorvan.graph", "version": 1, "nodes": [
    {"path": "/obj/geo1", "type": "geo", "parms": {}},
    {"path": "/obj/geo1/box1", "type": "box", "parms": {"size": [2, 2, 2], "t": [{"expr": "1+1"}, 0, 0]}},
    {"path": "/obj/geo1/sphere1", "type": "sphere", "parms": {}},
    {"path": "/obj/geo1/merge1", "type": "merge", "parms": {}, "inputs": [
        {"input": 0, "from": "/obj/geo1/box1", "output": 0}, {"input": 1, "from": "/obj/geo1/sphere1", "output": 0}],
     "flags": {"display": true}}
]})";

class Carry : public EngineSession {
protected:
    void SetUp() override {
        EngineSession::SetUp();
        editorGraph();
        ASSERT_TRUE(engine.loadGraph(kGraph));
        engine.cookNode(engine.allNodes().back());
        // Editor nodes for the loaded network, as the window builds them.
        const std::vector<int> ids = engine.allNodes();
        // Adoption ties an editor node to the engine node that already exists, so this loop must
        // run after loadGraph and adds nothing to the engine.
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::string path = engine.getNodePath(ids[i]);
            // The type is the last path section without its final character: "/obj/geo1/box1"
            // gives "box1", then "box". This holds only while the names in kGraph end in a single
            // digit.
            const QString type =
                path == "/obj/geo1" ? "geo" : QString::fromStdString(path).section('/', -1).chopped(1);
            const nodegraph::NodeId id = models.adopt(ids[i], type);
            editor[path] = id;
            // Each index gets its own position, such as (10, -20) for 1 and (20, -40) for 2, so a
            // restore that mixes up nodes shows in the position check.
            graph->setNodeData(id, nodegraph::NodeRole::Position, QPointF(10.0 * i, -20.0 * i));
        }
        // A connection reads source node, output, target node, input. These two repeat the inputs
        // of merge1 in kGraph, since adopting the nodes one by one is followed here by wiring them
        // by hand.
        graph->addConnection({editor["/obj/geo1/box1"], 0, editor["/obj/geo1/merge1"], 0});
        graph->addConnection({editor["/obj/geo1/sphere1"], 0, editor["/obj/geo1/merge1"], 1});
    }

    // The graph and its models go first, while the base fixture that they were built on is still
    // set up.
    void TearDown() override {
        graph.reset();
        EngineSession::TearDown();
    }

    std::string document() {
        std::string text;
        // A fatal ASSERT needs a function returning void, so a failed save is only recorded here
        // and the text is returned as it stands.
        EXPECT_TRUE(engine.saveGraph(text));
        return text;
    }

    // Saves the whole session on each call, so the result shows the engine as it is now, not as
    // the editor sees it. An unknown path gives an empty object, on which contains() is false for
    // every key; tests therefore establish the path before they check that a key is absent.
    QJsonObject entry(const QString& path) {
        const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(document())).object();
        for (const QJsonValue& node : root.value("nodes").toArray()) {
            if (node.toObject().value("path").toString() == path) {
                return node.toObject();
            }
        }
        return {};
    }

    NodeDataModel* model(nodegraph::NodeId id) { return graph->modelOf<NodeDataModel>(id); }

    // What the editor's deletion does: the engine node goes with its editor node and those inside it.
    void deleteWithInside(const std::string& path) {
        // The engine id is read from the model, so the engine node has to go before the editor
        // node that holds the model. A failed ASSERT leaves only this helper, not the calling
        // test.
        ASSERT_EQ(engine.deleteNode(model(editor[path])->nodeId()), ZV_RESULT_SUCCESS);
        for (auto it = editor.begin(); it != editor.end();) {
            // The added slash limits the prefix match to nodes inside: for "/obj/geo1" it takes
            // "/obj/geo1/box1" but would pass over "/obj/geo10".
            if (it->first == path || it->first.rfind(path + "/", 0) == 0) {
                graph->deleteNode(it->second);
                // Erasing invalidates the iterator, so the loop goes on from the one that erase
                // returns.
                it = editor.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A pasted copy: the saved node under a fresh editor id, as the paste command loads it.
    nodegraph::NodeId paste(QJsonObject node) {
        // The fresh id keeps the copy from claiming the id of the node it was saved from. The JSON
        // comes in by value, so a caller can paste the same saved object again. The id is returned
        // even if the load was refused, and callers that expect a refusal test it with nodeExists.
        const nodegraph::NodeId id = graph->newNodeId();
        node["id"] = static_cast<qint64>(id);
        graph->loadNode(node);
        return id;
    }

    // Maps engine paths to editor ids. Looking up a path that is not there with [] inserts a zero
    // id, and deleteWithInside erases what it deletes, so a test that goes on using a restored
    // node has to enter it again.
    std::map<std::string, nodegraph::NodeId> editor;
};

TEST_F(Carry, PastedCopiesKeepValuesAndExpressions) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1/box1"]);
    // A paste lands in the current network, and a box can't be made at the root, so geo1 has to be
    // current first.
    engine.setCurrentNetwork(model(editor["/obj/geo1"])->nodeId());
    const nodegraph::NodeId copy = paste(saved);
    ASSERT_NE(model(copy), nullptr);
    EXPECT_EQ(model(copy)->path(), QStringLiteral("/obj/geo1/box2"));
    const QJsonObject original = entry("/obj/geo1/box1");
    const QJsonObject pasted = entry("/obj/geo1/box2");
    // Only the parameters are compared, since the paths differ by design. The checks below pin the
    // values too: "t" must still hold the expression "1+1" and not its result 2.
    EXPECT_EQ(pasted.value("parms"), original.value("parms"));
    EXPECT_EQ(pasted.value("parms").toObject().value("size"), QJsonArray({2, 2, 2}));
    EXPECT_EQ(pasted.value("parms").toObject().value("t").toArray().at(0).toObject().value("expr"), "1+1");

    const nodegraph::NodeId second = paste(saved);
    EXPECT_EQ(model(second)->path(), QStringLiteral("/obj/geo1/box3"));
    EXPECT_EQ(entry("/obj/geo1/box3").value("parms"), original.value("parms"));
    // Every model follows the reloads.
    for (const auto& [path, id] : editor) {
        EXPECT_EQ(engine.getNodePath(model(id)->nodeId()), path);
    }
}

TEST_F(Carry, PastedCopiesDropInputsFromOutside) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1/merge1"]);
    engine.setCurrentNetwork(model(editor["/obj/geo1"])->nodeId());
    const nodegraph::NodeId copy = paste(saved);
    EXPECT_EQ(model(copy)->path(), QStringLiteral("/obj/geo1/merge2"));
    // The saved inputs name box1 and sphere1, which were not saved along with merge1, so the copy
    // has nothing of its own to connect to.
    EXPECT_FALSE(entry("/obj/geo1/merge2").contains("inputs"));
    EXPECT_FALSE(entry("/obj/geo1/merge2").contains("flags")) << "the display flag stays with the original";
    EXPECT_EQ(entry("/obj/geo1/merge1").value("inputs").toArray().size(), 2);
}

TEST_F(Carry, PastedNetworksBringTheirInsideAndEditorNodes) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1"]);
    const nodegraph::NodeId copy = paste(saved);
    ASSERT_EQ(model(copy)->path(), QStringLiteral("/obj/geo2"));
    for (const char* name : {"box1", "sphere1", "merge1"}) {
        const QJsonObject inner = entry(QStringLiteral("/obj/geo2/") + name);
        EXPECT_EQ(inner.value("parms"), entry(QStringLiteral("/obj/geo1/") + name).value("parms")) << name;
    }
    // Inputs between nodes that travel together are pointed at the copies: input 1 came from
    // /obj/geo1/sphere1 and now comes from /obj/geo2/sphere1.
    EXPECT_EQ(entry("/obj/geo2/merge1").value("inputs").toArray().at(1).toObject().value("from"),
              "/obj/geo2/sphere1");
    // Four nodes were there, and the paste adds geo2 with its three inner nodes.
    EXPECT_EQ(graph->allNodeIds().size(), 8u);
    int inner = 0;
    for (const nodegraph::NodeId id : graph->allNodeIds()) {
        if (model(id)->path().startsWith("/obj/geo2/")) {
            ++inner;
            EXPECT_TRUE(model(id)->adopted());
            // The merge takes part in both wires, the box and the sphere in one each.
            EXPECT_EQ(graph->allConnectionIds(id).size(), model(id)->path().endsWith("merge1") ? 2u : 1u);
        }
    }
    EXPECT_EQ(inner, 3);
}

TEST_F(Carry, RestoringADeletedNetworkBringsBackTheSameEntriesIdsAndPositions) {
    const std::string before = document();
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1"]);
    // Ids and positions are noted before the deletion, because the graph can't be asked about them
    // afterwards.
    std::map<std::string, std::pair<nodegraph::NodeId, QPointF>> placed;
    for (const auto& [path, id] : editor) {
        placed[path] = {id, graph->nodeData(id, nodegraph::NodeRole::Position).toPointF()};
    }
    // The same saved object is used in all ten rounds, so a name, id or order that shifts a little
    // with each restore would show up in the text comparison.
    for (int round = 0; round < 10; ++round) {
        deleteWithInside("/obj/geo1");
        ASSERT_TRUE(engine.allNodes().empty());
        ASSERT_TRUE(graph->allNodeIds().empty());
        graph->loadNode(saved);
        ASSERT_EQ(document(), before) << "round " << round;
        for (const auto& [path, at] : placed) {
            ASSERT_TRUE(graph->nodeExists(at.first)) << path;
            EXPECT_EQ(model(at.first)->path().toStdString(), path);
            EXPECT_EQ(engine.getNodePath(model(at.first)->nodeId()), path);
            EXPECT_EQ(graph->nodeData(at.first, nodegraph::NodeRole::Position).toPointF(), at.second);
            // The deletion emptied the map, and the next round needs the geo1 entry to delete
            // again.
            editor[path] = at.first;
        }
        EXPECT_EQ(graph->allConnectionIds(editor["/obj/geo1/merge1"]).size(), 2u);
    }
}

TEST_F(Carry, RestoringAnInnerNodeFromTheRootReturnsItToItsNetwork) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1/box1"]);
    const QJsonObject before = entry("/obj/geo1/box1");
    const nodegraph::NodeId id = editor["/obj/geo1/box1"];
    deleteWithInside("/obj/geo1/box1");
    // With the root current, only the path stored in the saved node can lead box1 back into geo1;
    // a paste from here would be refused.
    engine.setCurrentNetwork(-1);
    graph->loadNode(saved);
    ASSERT_TRUE(graph->nodeExists(id));
    EXPECT_EQ(model(id)->path(), QStringLiteral("/obj/geo1/box1"));
    EXPECT_EQ(entry("/obj/geo1/box1"), before);
    // Deleting box1 took its wire out of merge1 as well, and a restore of box1 alone leaves the
    // input from sphere1 as the only one.
    EXPECT_EQ(entry("/obj/geo1/merge1").value("inputs").toArray().size(), 1) << "the editor wires it again";
}

TEST_F(Carry, RestoresInOneBatchAreMadeByItsReloadAlone) {
    const QJsonObject box = graph->saveNode(editor["/obj/geo1/box1"]);
    const QJsonObject sphere = graph->saveNode(editor["/obj/geo1/sphere1"]);
    const QJsonObject boxEntry = entry("/obj/geo1/box1");
    const size_t engineNodes = engine.allNodes().size();
    deleteWithInside("/obj/geo1/box1");
    deleteWithInside("/obj/geo1/sphere1");
    {
        // The batch ends with this block, so the checks inside see the state before the reload and
        // those after it see the result.
        const nodegraph::DataFlowGraphModel::LoadBatch batch(*graph);
        graph->loadNode(box);
        graph->loadNode(sphere);
        EXPECT_EQ(engine.allNodes().size(), engineNodes - 2) << "no engine node before the reload";
        // Until the reload the model has no engine node, yet it already answers with the path from
        // its saved data.
        EXPECT_LT(model(box.value("id").toInt())->nodeId(), 0);
        EXPECT_EQ(model(box.value("id").toInt())->path(), QStringLiteral("/obj/geo1/box1"));
    }
    EXPECT_EQ(engine.allNodes().size(), engineNodes);
    for (const char* path : {"/obj/geo1/box1", "/obj/geo1/sphere1"}) {
        const nodegraph::NodeId id =
            path == std::string("/obj/geo1/box1") ? box.value("id").toInt() : sphere.value("id").toInt();
        ASSERT_TRUE(graph->nodeExists(id)) << path;
        EXPECT_EQ(engine.getNodePath(model(id)->nodeId()), path);
        EXPECT_EQ(model(id)->nPorts(nodegraph::PortType::Out), 1u) << "ports read once the node came";
    }
    EXPECT_EQ(entry("/obj/geo1/box1"), boxEntry);
}

TEST_F(Carry, ARestoreWhoseNameIsTakenGetsANumberedOneWithItsEntries) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1/box1"]);
    const QJsonObject parms = entry("/obj/geo1/box1").value("parms").toObject();
    deleteWithInside("/obj/geo1/box1");
    // A new box takes the freed name box1, so the restore has to move on to box2.
    make(model(editor["/obj/geo1"])->nodeId(), "box", "box1");
    graph->loadNode(saved);
    const nodegraph::NodeId id = saved.value("id").toInt();
    ASSERT_TRUE(graph->nodeExists(id));
    EXPECT_EQ(model(id)->path(), QStringLiteral("/obj/geo1/box2"));
    EXPECT_EQ(entry("/obj/geo1/box2").value("parms"), parms);
    // An absent entry would give an undefined value, which differs from an empty object, so this
    // also proves that the new box1 exists and did not receive the restored parameters.
    EXPECT_EQ(entry("/obj/geo1/box1").value("parms"), QJsonObject());
}

TEST_F(Carry, ARestoreWhoseEntriesTheEngineRefusesIsRemovedAndReported) {
    QJsonObject saved = graph->saveNode(editor["/obj/geo1/box1"]);
    // Qt's JSON containers are values, so the changed type has to be written back level by level:
    // entry, list, internal data, saved node.
    QJsonObject internal = saved.value("internal-data").toObject();
    QJsonArray entries = internal.value("engine-nodes").toArray();
    QJsonObject entry = entries.at(0).toObject();
    entry.insert("type", "nosuchtype");
    entries.replace(0, entry);
    internal.insert("engine-nodes", entries);
    saved.insert("internal-data", internal);
    deleteWithInside("/obj/geo1/box1");
    // Taken after the deletion, because this is the state that the refused load must leave
    // untouched.
    const std::string before = document();
    QSignalSpy refused(graph.get(), &nodegraph::DataFlowGraphModel::nodeCreationRefused);
    graph->loadNode(saved);
    EXPECT_FALSE(graph->nodeExists(saved.value("id").toInt()));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(document(), before) << "the session keeps its own document";
    for (const auto& [path, id] : editor) {
        EXPECT_EQ(engine.getNodePath(model(id)->nodeId()), path);
    }
}

TEST_F(Carry, APasteTheEngineRefusesLeavesNoEditorNode) {
    const QJsonObject saved = graph->saveNode(editor["/obj/geo1/box1"]);
    // Operators such as box are refused at the root, which makes this paste fail without altering
    // the saved data.
    engine.setCurrentNetwork(-1);
    const size_t nodes = graph->allNodeIds().size();
    paste(saved);
    EXPECT_EQ(graph->allNodeIds().size(), nodes);
    EXPECT_EQ(engine.allNodes().size(), 4u);
}

TEST_F(Carry, ARefusedPasteBesideANetworkIsStillRemoved) {
    const QJsonObject geo = graph->saveNode(editor["/obj/geo1"]);
    const QJsonObject box = graph->saveNode(editor["/obj/geo1/box1"]);
    engine.setCurrentNetwork(-1);
    // Declared outside the block because whether each copy survives is known only once the batch
    // has ended.
    nodegraph::NodeId geoCopy = 0;
    nodegraph::NodeId boxCopy = 0;
    {
        const nodegraph::DataFlowGraphModel::LoadBatch batch(*graph);
        boxCopy = paste(box);
        geoCopy = paste(geo);
    }
    EXPECT_FALSE(graph->nodeExists(boxCopy));
    ASSERT_TRUE(graph->nodeExists(geoCopy));
    EXPECT_EQ(model(geoCopy)->path(), QStringLiteral("/obj/geo2"));
    // The four nodes at the start plus geo2 and its inside make eight; a leftover of the refused
    // box would make nine.
    EXPECT_EQ(graph->allNodeIds().size(), 8u);
}

TEST_F(Carry, AWholeSavedGraphLoadsBackWithoutDuplicates) {
    const std::string before = document();
    // The saved graph lists the inner nodes on their own, while geo1 also brings its inside along,
    // so each inner node could arrive twice.
    const QJsonObject saved = graph->save();
    deleteWithInside("/obj/geo1");
    // Networks before and after their inside: the file's order is not defined.
    QJsonArray nodes = saved.value("nodes").toArray();
    std::vector<QJsonObject> ordered;
    for (const QJsonValue& node : nodes) {
        ordered.push_back(node.toObject());
    }
    const auto pathOf = [](const QJsonObject& node) {
        return node.value("internal-data").toObject().value("path").toString();
    };
    // A path sorts before any longer path that begins with it, so geo1 comes first here and, after
    // the reversal below, last.
    std::sort(ordered.begin(), ordered.end(),
              [&](const auto& a, const auto& b) { return pathOf(a) < pathOf(b); });
    for (const bool networkFirst : {true, false}) {
        if (!networkFirst) {
            deleteWithInside("/obj/geo1");
            std::reverse(ordered.begin(), ordered.end());
        }
        {
            const nodegraph::DataFlowGraphModel::LoadBatch batch(*graph);
            for (const QJsonObject& node : ordered) {
                graph->loadNode(node);
            }
        }
        // The ids are collected again so that the second pass can find geo1 to delete and the wire
        // check can find merge1.
        for (const nodegraph::NodeId id : graph->allNodeIds()) {
            editor[model(id)->path().toStdString()] = id;
        }
        ASSERT_EQ(graph->allNodeIds().size(), 4u) << networkFirst;
        // Only node records were loaded, no connection records, so both wires must come from the
        // nodes themselves.
        EXPECT_EQ(graph->allConnectionIds(editor["/obj/geo1/merge1"]).size(), 2u) << networkFirst;
    }
    EXPECT_EQ(graph->allNodeIds().size(), 4u);
    QStringList paths;
    for (const nodegraph::NodeId id : graph->allNodeIds()) {
        paths.append(model(id)->path());
        EXPECT_GE(model(id)->nodeId(), 0);
    }
    paths.sort();
    EXPECT_EQ(paths, QStringList({"/obj/geo1", "/obj/geo1/box1", "/obj/geo1/merge1", "/obj/geo1/sphere1"}));
    EXPECT_EQ(engine.allNodes().size(), 4u);
    // Index 1 is box1 as long as the engine saves nodes in the order in which kGraph lists them.
    EXPECT_EQ(entry("/obj/geo1/box1").value("parms"),
              QJsonDocument::fromJson(QByteArray::fromStdString(before))
                  .object()
                  .value("nodes")
                  .toArray()[1]
                  .toObject()
                  .value("parms"));
}

TEST_F(Carry, ASubnetComesBackWithItsInputNodesAndInside) {
    const int geo = model(editor["/obj/geo1"])->nodeId();
    const int subnet = make(geo, "subnet");
    const std::vector<int> inputs = engine.subnetInputs(subnet);
    ASSERT_FALSE(inputs.empty());
    const int inner = make(subnet, "xform");
    // The wire is made in the engine first and mirrored in the editor graph below, once both ends
    // have editor nodes.
    ASSERT_EQ(zvConnectNodeInput(session(), inner, 0, inputs[0], 0), ZV_RESULT_SUCCESS);
    const auto adopt = [&](int id, const char* type) {
        const nodegraph::NodeId editorId = models.adopt(id, type);
        graph->setNodeData(editorId, nodegraph::NodeRole::Position, QPointF(id, 2.0 * id));
        return editorId;
    };
    const nodegraph::NodeId subnetNode = adopt(subnet, "subnet");
    const nodegraph::NodeId inputNode = adopt(inputs[0], "subnetinput");
    const nodegraph::NodeId innerNode = adopt(inner, "xform");
    graph->addConnection({inputNode, 0, innerNode, 0});
    const QJsonObject saved = graph->saveNode(subnetNode);
    const QJsonObject before = entry("/obj/geo1/subnet1/xform1");

    // These nodes are not in the editor map, so the two sides are deleted by hand in the order
    // deleteWithInside uses.
    ASSERT_EQ(engine.deleteNode(subnet), ZV_RESULT_SUCCESS);
    for (const nodegraph::NodeId id : {innerNode, inputNode, subnetNode}) {
        graph->deleteNode(id);
    }
    graph->loadNode(saved);
    ASSERT_TRUE(graph->nodeExists(subnetNode));
    ASSERT_TRUE(graph->nodeExists(inputNode));
    ASSERT_TRUE(graph->nodeExists(innerNode));
    // The input node must come back as its special model class, not merely as a node with the
    // right path.
    EXPECT_NE(dynamic_cast<SubnetInputNode*>(model(inputNode)), nullptr);
    EXPECT_EQ(model(inputNode)->path(), QStringLiteral("/obj/geo1/subnet1/1"));
    EXPECT_EQ(engine.getNodePath(model(inputNode)->nodeId()), "/obj/geo1/subnet1/1");
    EXPECT_EQ(entry("/obj/geo1/subnet1/xform1"), before);
    EXPECT_TRUE(graph->connectionExists({inputNode, 0, innerNode, 0}));
}

TEST_F(Carry, CarriedLoadsWaitForTheBatchAndReloadOnce) {
    const QJsonObject box = graph->saveNode(editor["/obj/geo1/box1"]);
    const QJsonObject sphere = graph->saveNode(editor["/obj/geo1/sphere1"]);
    engine.setCurrentNetwork(model(editor["/obj/geo1"])->nodeId());
    nodegraph::NodeId first = 0;
    {
        const nodegraph::DataFlowGraphModel::LoadBatch batch(*graph);
        first = paste(box);
        paste(sphere);
        // Unlike a restore, a paste has its engine node at once, under its final name but with
        // empty parameters; the saved entries are filled in when the batch ends.
        EXPECT_EQ(entry("/obj/geo1/box2").value("parms"), QJsonObject())
            << "not loaded before the batch ends";
    }
    EXPECT_EQ(entry("/obj/geo1/box2").value("parms"), entry("/obj/geo1/box1").value("parms"));
    EXPECT_EQ(model(first)->path(), QStringLiteral("/obj/geo1/box2"));
    EXPECT_TRUE(entry("/obj/geo1/sphere2").contains("parms"));
}

}  // namespace
