// What the main window publishes to every node model made by the registry: the
// engine adapter, and the editor services through which a model carries the
// editor nodes inside its network across copy, paste and undo.
#pragma once

#include <functional>

class IEngine;
namespace nodegraph {
class DataFlowGraphModel;
}

// Set once by the main window after its adapter's initEngine; null until then.
extern IEngine* s_model_engine;

struct ModelEditorHooks {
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
};

extern ModelEditorHooks s_model_hooks;
