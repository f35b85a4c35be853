// Carries what the engine holds for a node through the editor's node JSON, so that
// copy, paste, duplicate and undo keep parameters, keys, expressions, flags and the
// whole network inside a node.
//
// Saving adds to the model's object its "path", the engine document's entries for
// the node and everything below it ("engine-nodes"), the editor JSON of the editor
// nodes inside it ("editor-nodes") and its editor id ("editor-id").
//
// Loading re-roots those entries at a node the engine names: a load that keeps the
// saved editor id is a restore (undo, redo) and brings the node back under its saved
// name in its saved network, its entries added to the session's whole document; any
// other load is a paste and keeps the node made for the model in the shown network,
// dropping inputs from outside the copied network, its entries replacing that node's
// own. The engine reloads the document without cooking; every model, the adapter's
// current network and the window (through its rebound hook) then follow the new
// engine ids by path, and the inner editor nodes return adopted, with their ids
// (restore) or fresh ones (paste) and their positions.
//
// Work is batched along the editor graph's save and load batches: the saves of one
// batch share one document read, and the loads of one batch one reload when it ends.
// Without an editor graph each save reads the document and queued loads go to the
// engine on the next event-loop turn or at flushCarriedLoads.
#pragma once

#include <QJsonObject>

class NodeDataModel;
class NodeModelContext;

// Follows the save and load batches of the context's editor graph.
void followEditorBatches(const NodeModelContext& context);
void saveCarriedState(const NodeDataModel& model, QJsonObject& json);
void loadCarriedState(NodeDataModel& model, const QJsonObject& json);
// Drops a queued load of a model that is going away.
void forgetCarriedLoad(const NodeDataModel* model);
// Hands every queued load to the engine now.
void flushCarriedLoads();
