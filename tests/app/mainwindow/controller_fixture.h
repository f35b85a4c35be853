// What the window's collaborators work on, without the window: its form on a bare main
// window, one engine session, and the editor-engine sync over a network editor.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QUndoStack>
#include <memory>

#include "engine/creatable_types.h"
#include "engine/main_engine.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/params_area.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/create_command.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/node_graphics_object.h"

// Builds the editor and an engine session side by side and joins them through an EditorEngineSync,
// so a test can change one side and read the result on the other. The constructor works upwards:
// form and engine first, then the sync, the node type registry, the model, the scene and the view,
// and connectEditor comes last because it needs all of them. Tests add nodes with create(), step
// into geo1 with enterGeo() and translate editor ids to engine ids with engineId().
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        form.setupUi(&shell);
        engine.initEngine();
        sync = std::make_unique<EditorEngineSync>(engine, form);
        auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
        registerNodeTypes(*registry, &sync->models());
        graph = std::make_unique<nodegraph::DataFlowGraphModel>(registry);
        scene = std::make_unique<nodegraph::DataFlowGraphicsScene>(*graph, nullptr);
        view = std::make_unique<nodegraph::GraphicsView>(scene.get(), nullptr);
        params = new ParamsArea([this](const ParamsArea::Entry& entry,
                                       QWidget* parent) { return sync->buildParamsPanel(entry, parent); },
                                &shell);
        QStringList names;
        for (const auto& entry : registry->registeredModelCreators()) {
            names.append(entry.first);
        }
        types = probeCreatableTypes(names);
        sync->connectEditor(*graph, *scene, *view, *params, types);
    }

    ~ControllerTest() override {
        // The sync is cut off first, so nothing the scene or graph signals while being torn down
        // reaches it. The view, scene and graph then go in that order, each before the object it
        // was built on.
        scene->disconnect(sync.get());
        graph->disconnect(sync.get());
        view.reset();
        scene.reset();
        graph.reset();
    }

    // A node made as the node menu makes it, in the shown network.
    nodegraph::NodeId create(const QString& type) {
        // Pushing a command on a QUndoStack runs it at once, so the new node is found by comparing
        // the ids before and after. InvalidNodeId means the command added nothing.
        const auto before = graph->allNodeIds();
        scene->undoStack().push(new nodegraph::CreateCommand(scene.get(), type, QPointF()));
        for (nodegraph::NodeId id : graph->allNodeIds()) {
            if (!before.count(id)) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    }

    int engineId(nodegraph::NodeId id) {
        const NodeDataModel* model = sync->modelOf(id);
        return model != nullptr ? model->nodeId() : -1;
    }

    // The geometry object geo1, entered.
    nodegraph::NodeId enterGeo() {
        const nodegraph::NodeId geo = create(QStringLiteral("geo"));
        sync->onNodeDoubleClicked(geo);
        return geo;
    }

    // Members are destroyed in reverse order, so the sync goes before the engine and form it was
    // built with, and the shell goes last.
    QMainWindow shell;
    Ui_MainWindow form;
    MainEngine engine;
    CreatableTypes types;
    std::unique_ptr<EditorEngineSync> sync;
    std::unique_ptr<nodegraph::DataFlowGraphModel> graph;
    std::unique_ptr<nodegraph::DataFlowGraphicsScene> scene;
    std::unique_ptr<nodegraph::GraphicsView> view;
    ParamsArea* params = nullptr;
};
