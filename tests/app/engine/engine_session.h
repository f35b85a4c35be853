// A real engine session behind a MainEngine, and the context through which the node models
// made while the test runs bind to it.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <memory>

#include "engine/main_engine.h"
#include "engine/node_model_context.h"
#include "engine/node_types.h"
#include "nodeeditor/data_flow_graph_model.h"

class EngineSession : public ::testing::Test {
protected:
    void SetUp() override {
        engine.initEngine();
        models.engine = &engine;
    }

    unsigned session() { return engine.getSession(); }

    // A node made through the C API inside parent (0 for the root); fails the test when refused.
    int make(int parent, const char* type, const char* name = nullptr) {
        int id = -1;
        EXPECT_EQ(zvCreateNode(session(), parent, type, name, 0, &id), ZV_RESULT_SUCCESS) << type;
        return id;
    }

    // An editor graph of every node type, its models bound through models; the registry's
    // prototypes are made before the engine is published, as the window makes them.
    nodegraph::DataFlowGraphModel& editorGraph() {
        if (!graph) {
            models.engine = nullptr;
            auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
            registerNodeTypes(*registry, &models);
            models.engine = &engine;
            graph = std::make_unique<nodegraph::DataFlowGraphModel>(registry);
            models.graph = graph.get();
        }
        return *graph;
    }

    MainEngine engine;
    NodeModelContext models;
    std::unique_ptr<nodegraph::DataFlowGraphModel> graph;
};
