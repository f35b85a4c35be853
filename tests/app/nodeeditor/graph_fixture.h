/*
 * Gives each test its own graph, built over a new registry, so ids and registrations made in one
 * test do not reach another. Tests add nodes by model name, then use the returned id to reach the
 * concrete delegate and read or change its state.
 */
#pragma once

// A registry with the test models and a data-flow graph model over it.
#include <gtest/gtest.h>

#include <memory>

#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_delegate_model_registry.h"
#include "test_models.h"

namespace nodegraph::test {

inline std::shared_ptr<NodeDelegateModelRegistry> testRegistry() {
    auto registry = std::make_shared<NodeDelegateModelRegistry>();
    registry->registerModel<TestModel>("Basic");
    registry->registerModel<OtherTypeModel>("Basic");
    registry->registerModel<WideModel>("Wide");
    registry->registerModel<PickyModel>("Basic");
    return registry;
}

class GraphFixture : public ::testing::Test {
protected:
    GraphFixture() : model(testRegistry()) {}

    NodeId add(QString const& name = "test") { return model.addNode(name); }

    TestModel* delegate(NodeId id) { return model.modelOf<TestModel>(id); }

    DataFlowGraphModel model;
};

}  // namespace nodegraph::test
