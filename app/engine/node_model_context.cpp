/*
 * Binds a new editor node to an engine node that already exists. adopt leaves the engine id in
 * adopting_ while the graph constructs the model, and takeAdoption hands it out once and resets it
 * to -1.
 */
#include "engine/node_model_context.h"

#include <stdexcept>

#include "nodeeditor/data_flow_graph_model.h"

nodegraph::NodeId NodeModelContext::adopt(int engineId, const QString& modelName, const QJsonObject* saved) {
    if (graph == nullptr) {
        return nodegraph::InvalidNodeId;
    }
    nodegraph::NodeId nodeId = nodegraph::InvalidNodeId;
    adopting_ = engineId;
    if (saved == nullptr) {
        nodeId = graph->addNode(modelName);
    } else {
        try {
            graph->loadNode(*saved);
            // The id is read from the saved JSON; the nodeExists check below confirms that the
            // graph really holds it.
            nodeId = static_cast<nodegraph::NodeId>(saved->value(QStringLiteral("id")).toInteger(-1));
        } catch (const std::logic_error&) {
            // A type without model: the engine node stays without editor node.
            nodeId = nodegraph::InvalidNodeId;
        }
    }
    // Cleared even if no model took the id, so that the next new node does not bind to engineId.
    adopting_ = -1;
    return nodeId != nodegraph::InvalidNodeId && graph->nodeExists(nodeId) ? nodeId
                                                                           : nodegraph::InvalidNodeId;
}

int NodeModelContext::takeAdoption() {
    const int id = adopting_;
    adopting_ = -1;
    return id;
}

void NodeModelContext::runQuietly(const std::function<void()>& change) const {
    if (quietly) {
        quietly(change);
    } else {
        change();
    }
}
