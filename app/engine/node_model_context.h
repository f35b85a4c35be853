// What the node models made by the registry bind through: the engine adapter, the editor
// graph that holds them and the editor services through which a model carries the editor
// nodes inside its network across copy, paste and undo. The editor-engine sync owns one and
// hands it to the registry's creators.
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

#include "nodeeditor/definitions.h"

class IEngine;
namespace nodegraph {
class DataFlowGraphModel;
}

class NodeModelContext {
public:
    // Null until the sync publishes the window's adapter: the registry's prototypes touch no engine.
    IEngine* engine = nullptr;
    // The editor graph that holds the models; without it inner editor nodes are not
    // carried and every load counts as a paste. Loads queued during one of its load
    // batches go to the engine when the batch ends.
    nodegraph::DataFlowGraphModel* graph = nullptr;
    // Runs editor changes that mirror the engine (inner nodes returning) without
    // sending them to the engine again; runs the function directly when unset.
    std::function<void(const std::function<void()>&)> quietly;
    // After a reload renumbered the session's nodes: the new engine id of an old
    // one (-1 when gone), for the window's current node and spreadsheet.
    std::function<void(const std::function<int(int)>& newId)> rebound;

    // An editor node bound to the existing engine node engineId instead of a new one: made
    // of modelName, or loaded from saved editor JSON when given. InvalidNodeId when none results.
    nodegraph::NodeId adopt(int engineId, const QString& modelName, const QJsonObject* saved = nullptr);
    // The engine node that the model being constructed adopts, -1 for a new one; taken once.
    int takeAdoption();

    void runQuietly(const std::function<void()>& change) const;

private:
    int adopting_ = -1;
};
