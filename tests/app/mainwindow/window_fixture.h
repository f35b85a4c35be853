// A main window on its own engine session, with helpers that act as a user would
// (menu creation, wiring, entering networks) and read the engine's document back.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QSet>
#include <QUndoStack>
#include <algorithm>
#include <string>
#include <vector>

#include "assistant/assistant_controller.h"
#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/viewport_controller.h"
#include "nodeeditor/create_command.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"

// The helpers read two sides: the editor through its model and scene, and the engine through its
// ids, paths and saved document. Tests compare the two to see whether they still agree.
class WindowTest : public ::testing::Test {
protected:
    // The window is a member, so it is complete here, and batch mode is on before a test body
    // runs.
    WindowTest() { window.setBatchMode(true); }

    nodegraph::DataFlowGraphModel& model() { return window.editorModel(); }
    nodegraph::DataFlowGraphicsScene& scene() { return window.editorScene(); }
    IEngine& engine() { return window.engineAdapter(); }

    // A node made from the node menu in the shown network; InvalidNodeId when none was made.
    nodegraph::NodeId create(const QString& type, QPointF position = {}) {
        const auto before = model().allNodeIds();
        // The undo stack takes ownership of the command and runs it during the push, so the node
        // already exists on the next line.
        scene().undoStack().push(new nodegraph::CreateCommand(&scene(), type, position));
        // The new node is found by comparing ids with those from before the push. If several were
        // added, the first one met is returned.
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (!before.count(id)) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    }

    NodeDataModel* dataModel(nodegraph::NodeId id) { return model().modelOf<NodeDataModel>(id); }

    int engineId(nodegraph::NodeId id) {
        NodeDataModel* node = dataModel(id);
        return node != nullptr ? node->nodeId() : -1;
    }

    void wire(nodegraph::NodeId from, unsigned output, nodegraph::NodeId to, unsigned input) {
        // A fatal assertion needs a function returning void, and it leaves only this helper. The
        // calling test goes on with the failure recorded.
        const nodegraph::ConnectionId connection{from, output, to, input};
        ASSERT_TRUE(model().connectionPossible(connection));
        model().addConnection(connection);
    }

    // The geometry object geo1 entered, holding the given operators.
    std::vector<nodegraph::NodeId> enterGeoWith(const QStringList& types) {
        // Entering geo before the loop makes the operators land inside it. They are placed 200
        // apart in a row, and a failed creation keeps its slot as InvalidNodeId, so ids[i] always
        // belongs to types[i].
        geo = create("geo");
        window.sync().onNodeDoubleClicked(geo);
        std::vector<nodegraph::NodeId> ids;
        double x = 0;
        for (const QString& type : types) {
            ids.push_back(create(type, {x, 0}));
            x += 200;
        }
        return ids;
    }

    QJsonObject engineDocument() {
        std::string text;
        // A failed save is recorded without stopping the test, and text that does not parse yields
        // an empty object.
        EXPECT_TRUE(engine().saveGraph(text));
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }

    // Saves and parses the whole document on each call, so the result is a snapshot. An empty
    // object means that no node has this path.
    QJsonObject engineEntry(const QString& path) {
        for (const QJsonValue& node : engineDocument().value("nodes").toArray()) {
            if (node.toObject().value("path").toString() == path) {
                return node.toObject();
            }
        }
        return {};
    }

    QSet<QString> enginePaths() {
        // A set hides duplicates. Use engineNodePaths where a path that occurs twice must show.
        QSet<QString> paths;
        for (const QJsonValue& node : engineDocument().value("nodes").toArray()) {
            paths.insert(node.toObject().value("path").toString());
        }
        return paths;
    }

    QSet<QString> editorPaths() {
        QSet<QString> paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            // Nodes with another kind of model are left out.
            if (NodeDataModel* node = dataModel(id)) {
                paths.insert(node->path());
            }
        }
        return paths;
    }

    // Each editor node's engine path, sorted, marked " (unbound)" when its engine node has another.
    std::vector<std::string> boundEditorPaths() {
        std::vector<std::string> paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            // Unlike editorPaths, this needs a NodeDataModel behind every node, because the
            // pointer is used directly.
            const NodeDataModel* node = dataModel(id);
            const std::string path = node->path().toStdString();
            // The node's own path is compared with the one the engine gives for its id. If they
            // differ, an entry reads for example "/obj/geo1 (unbound)", so a comparison with
            // engineNodePaths fails and names the node.
            paths.push_back(engine().getNodePath(node->nodeId()) == path ? path : path + " (unbound)");
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // Each engine node's path, subnetwork inputs included, sorted.
    std::vector<std::string> engineNodePaths() {
        std::vector<std::string> paths;
        for (int id : engine().allNodes()) {
            paths.push_back(engine().getNodePath(id));
            for (int input : engine().subnetInputs(id)) {
                paths.push_back(engine().getNodePath(input));
            }
        }
        // Sorting makes lists comparable whatever order the engine returns its nodes in.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    bool visible(nodegraph::NodeId id) {
        nodegraph::NodeGraphicsObject* item = scene().nodeGraphicsObject(id);
        // A node without a graphics item counts as not visible.
        return item != nullptr && item->isVisible();
    }

    static void settle() {
        // Handling one event can post another, so several rounds let short chains run out. Timers
        // that are not yet due are not waited for.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }

    MainWindow window;
    // Stays invalid until enterGeoWith has run.
    nodegraph::NodeId geo = nodegraph::InvalidNodeId;
};
