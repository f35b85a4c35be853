#include "engine/node_carry.h"

#include <zorvan.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/capi.h"
#include "engine/engine_interface.h"
#include "engine/graph_document.h"
#include "engine/node_data_model.h"
#include "engine/node_model_context.h"
#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace {

const QLatin1String kPath("path");
const QLatin1String kEngineNodes("engine-nodes");
const QLatin1String kEditorNodes("editor-nodes");
const QLatin1String kEditorId("editor-id");
const QLatin1String kInputs("inputs");
const QLatin1String kFrom("from");
const QLatin1String kFlags("flags");

struct PendingLoad {
    // Editor changes during a flush may remove a model.
    QPointer<NodeDataModel> model;
    QJsonObject json;
    bool restore;
    // The entries join the document and the reload makes the node.
    bool added;
};

struct CarryState {
    std::vector<PendingLoad> pending;
    bool flushScheduled = false;
    bool flushing = false;
    // Saves of inner editor nodes record only their path.
    int innerSaves = 0;
    // The editor graph whose save and load batches are followed.
    QPointer<nodegraph::DataFlowGraphModel> batchGraph;
    // Inside one of its save batches the saves share one document read.
    bool inSaveBatch = false;
    IEngine* documentEngine = nullptr;
    GraphDocument document;
    // Indices of the document's entries at and below each path, in document order.
    QHash<QString, std::vector<size_t>> entriesBelow;
    bool documentValid = false;
    // Engine ids by path while loads are queued, and the paths of nodes the reload adds.
    IEngine* indexEngine = nullptr;
    QHash<QString, int> pathIndex;
    QSet<QString> addedPaths;
};

CarryState& state() {
    static CarryState carry;
    return carry;
}

void forgetDocument() {
    state().documentValid = false;
}

// Every entry's index under its own path and each path above it.
QHash<QString, std::vector<size_t>> indexEntries(const GraphDocument& document) {
    QHash<QString, std::vector<size_t>> below;
    const std::vector<GraphDocument::Entry>& entries = document.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        QString path = entries[i].path;
        while (!path.isEmpty()) {
            below[path].push_back(i);
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            path.truncate(slash > 0 ? slash : 0);
        }
    }
    return below;
}

// The session's entries at path and below it; the document is read and indexed once
// per save batch of the editor graph.
std::optional<QJsonArray> entriesOf(IEngine& engine, const QString& path) {
    CarryState& s = state();
    if (!s.inSaveBatch || !s.documentValid || s.documentEngine != &engine) {
        std::string text;
        GraphDocument document;
        if (!engine.saveGraph(text) || !document.parse(QByteArray::fromStdString(text))) {
            return std::nullopt;
        }
        if (!s.inSaveBatch) {
            return document.entriesAt(path);
        }
        s.document = std::move(document);
        s.entriesBelow = indexEntries(s.document);
        s.documentEngine = &engine;
        s.documentValid = true;
    }
    QJsonArray result;
    const std::vector<GraphDocument::Entry>& entries = s.document.entries();
    for (const size_t i : s.entriesBelow.value(path)) {
        result.append(QJsonDocument::fromJson(entries[i].line).object());
    }
    return result;
}

// Engine id of every node by path, subnetwork input nodes included; only
// networks are asked for their children.
QHash<QString, int> indexPaths(IEngine& engine) {
    const CApi api(engine.getSession());
    QHash<QString, int> index;
    index.insert(QStringLiteral("/obj"), 0);
    std::vector<int> networks{0};
    while (!networks.empty()) {
        const int network = networks.back();
        networks.pop_back();
        for (const int flags : {-1, static_cast<int>(ZV_NODEFLAGS_SUBNET_INPUT)}) {
            for (const int id : api.children(network, flags)) {
                index.insert(QString::fromStdString(engine.getNodePath(id)), id);
            }
        }
        const std::vector<int> inner = api.children(network, ZV_NODEFLAGS_NETWORK);
        networks.insert(networks.end(), inner.begin(), inner.end());
    }
    return index;
}

int idOfPath(IEngine& engine, const QString& path) {
    CarryState& s = state();
    if (s.indexEngine != &engine) {
        s.pathIndex = indexPaths(engine);
        s.indexEngine = &engine;
    }
    return s.pathIndex.value(path, -1);
}

// The editor graph that holds the model's kind, null without one.
nodegraph::DataFlowGraphModel* editorOf(const NodeDataModel& model) {
    return model.context() ? model.context()->graph : nullptr;
}

nodegraph::NodeId editorIdOf(const NodeDataModel& model) {
    return editorOf(model)->nodeIdOf(&model);
}

// Editor JSON of the editor nodes below root and of the connections among them.
QJsonObject innerEditorJson(nodegraph::DataFlowGraphModel& graph, const QString& root) {
    std::unordered_set<nodegraph::NodeId> inner;
    QJsonArray nodes;
    ++state().innerSaves;
    for (const nodegraph::NodeId id : graph.allNodeIds()) {
        const NodeDataModel* model = graph.modelOf<NodeDataModel>(id);
        if (model && model->path() != root && isAtOrBelow(model->path(), root)) {
            nodes.append(graph.saveNode(id));
            inner.insert(id);
        }
    }
    --state().innerSaves;
    QJsonArray connections;
    for (const nodegraph::NodeId id : inner) {
        for (const nodegraph::ConnectionId& c : graph.allConnectionIds(id)) {
            if (c.inNodeId == id && inner.count(c.outNodeId) != 0) {
                connections.append(nodegraph::connectionToJson(c));
            }
        }
    }
    return {{QLatin1String("nodes"), nodes}, {QLatin1String("connections"), connections}};
}

QString reroot(const QString& path, const QString& from, const QString& to) {
    return to + path.mid(from.size());
}

// The saved entries at savedRoot and below, moved to newRoot. The root keeps the
// inputs the editor gave the node now (and, for a paste, its flags); inner inputs
// from outside the saved network are dropped.
QJsonArray rerootEntries(const QJsonArray& saved, const QString& savedRoot, const QString& newRoot,
                         const QJsonObject& currentRoot, bool restore) {
    QJsonArray result;
    for (const QJsonValue& value : saved) {
        QJsonObject node = value.toObject();
        const QString path = node.value(kPath).toString();
        if (!isAtOrBelow(path, savedRoot)) {
            continue;
        }
        node.insert(kPath, reroot(path, savedRoot, newRoot));
        const bool root = path == savedRoot;
        QJsonArray inputs;
        if (root) {
            inputs = currentRoot.value(kInputs).toArray();
        } else {
            for (const QJsonValue& input : node.value(kInputs).toArray()) {
                QJsonObject link = input.toObject();
                const QString from = link.value(kFrom).toString();
                if (isAtOrBelow(from, savedRoot) && from != savedRoot) {
                    link.insert(kFrom, reroot(from, savedRoot, newRoot));
                    inputs.append(link);
                }
            }
        }
        node.remove(kInputs);
        if (!inputs.isEmpty()) {
            node.insert(kInputs, inputs);
        }
        if (root && !restore) {
            node.remove(kFlags);
            if (currentRoot.contains(kFlags)) {
                node.insert(kFlags, currentRoot.value(kFlags));
            }
        }
        result.append(node);
    }
    return result;
}

// A restore brings the node back under its saved name in its saved network: its entries
// join the document and the reload makes it. Where that name is taken the engine numbers
// a new one in that network now. False but for the former; a model whose saved network
// is gone still awaits its node.
bool returnAsSaved(NodeDataModel& model, const QString& savedPath) {
    IEngine& engine = *model.engine();
    const int parent = idOfPath(engine, savedPath.section(QLatin1Char('/'), 0, -2));
    if (parent < 0) {
        return false;
    }
    CarryState& s = state();
    if (!s.pathIndex.contains(savedPath) && !s.addedPaths.contains(savedPath)) {
        s.addedPaths.insert(savedPath);
        model.expectEngineNodeAt(savedPath);
        return true;
    }
    int id = -1;
    if (zvCreateNode(engine.getSession(), parent, model.name().toUtf8().constData(),
                     savedPath.section(QLatin1Char('/'), -1).toUtf8().constData(), 0,
                     &id) != ZV_RESULT_SUCCESS) {
        id = -1;
    }
    model.rebind(id);
    if (id >= 0) {
        s.pathIndex.insert(model.path(), id);
    }
    return false;
}

// Binds every model of the engine, its current network and the window to the ids
// of the reloaded session; before holds the paths by id of the session before.
QHash<QString, int> rebindAll(IEngine& engine, const QHash<int, QString>& before,
                              const NodeModelContext* context) {
    const QHash<QString, int> after = indexPaths(engine);
    const auto newId = [&before, &after](int old) {
        const auto path = before.find(old);
        return path == before.end() ? -1 : after.value(*path, -1);
    };
    for (NodeDataModel* model : NodeDataModel::liveModels()) {
        if (model->engine() == &engine) {
            model->rebind(after.value(model->path(), -1));
        }
    }
    if (engine.currentNetwork() > 0) {
        engine.setCurrentNetwork(newId(engine.currentNetwork()));
    }
    if (context && context->rebound) {
        context->rebound(newId);
    }
    return after;
}

// Editor nodes for the engine nodes inside a loaded node, adopted by path.
void restoreInnerNodes(const PendingLoad& load, const QHash<QString, int>& ids) {
    const QJsonArray nodes = load.json.value(kEditorNodes).toObject().value(QLatin1String("nodes")).toArray();
    NodeModelContext* context = load.model->context();
    if (editorOf(*load.model) == nullptr || nodes.isEmpty()) {
        return;
    }
    const QString savedRoot = load.json.value(kPath).toString();
    const QString newRoot = load.model->path();
    const QJsonArray connections =
        load.json.value(kEditorNodes).toObject().value(QLatin1String("connections")).toArray();
    // Inner nodes loaded in the same batch (a whole saved graph) already have their editor node.
    QHash<QString, nodegraph::NodeId> bound;
    for (const nodegraph::NodeId id : context->graph->allNodeIds()) {
        const NodeDataModel* model = context->graph->modelOf<NodeDataModel>(id);
        if (model && model->nodeId() >= 0) {
            bound.insert(model->path(), id);
        }
    }
    const auto run = [&] {
        nodegraph::DataFlowGraphModel& graph = *context->graph;
        std::unordered_map<nodegraph::NodeId, nodegraph::NodeId> editorIds;
        for (const QJsonValue& value : nodes) {
            QJsonObject entry = value.toObject();
            const QString path =
                entry.value(QLatin1String("internal-data")).toObject().value(kPath).toString();
            if (!isAtOrBelow(path, savedRoot)) {
                continue;
            }
            const QString target = reroot(path, savedRoot, newRoot);
            const auto saved = static_cast<nodegraph::NodeId>(entry.value(QLatin1String("id")).toInteger(-1));
            const int engineId = ids.value(target, -1);
            if (const auto held = bound.constFind(target); held != bound.constEnd()) {
                editorIds.emplace(saved, *held);
                continue;
            }
            if (engineId < 0) {
                continue;
            }
            const nodegraph::NodeId id = load.restore && !graph.nodeExists(saved) ? saved : graph.newNodeId();
            entry.insert(QLatin1String("id"), static_cast<qint64>(id));
            if (context->adopt(engineId, QString(), &entry) != nodegraph::InvalidNodeId) {
                editorIds.emplace(saved, id);
            }
        }
        for (const QJsonValue& value : connections) {
            nodegraph::ConnectionId id = nodegraph::connectionFromJson(value.toObject());
            const auto out = editorIds.find(id.outNodeId);
            const auto in = editorIds.find(id.inNodeId);
            if (out == editorIds.end() || in == editorIds.end()) {
                continue;
            }
            id.outNodeId = out->second;
            id.inNodeId = in->second;
            if (!graph.connectionExists(id)) {
                graph.addConnection(id);
            }
        }
    };
    context->runQuietly(run);
}

// One document read and one reload for all queued loads of one engine.
void reloadWith(IEngine& engine, const std::vector<PendingLoad>& loads) {
    std::string text;
    GraphDocument document;
    if (!engine.saveGraph(text) || !document.parse(QByteArray::fromStdString(text))) {
        return;
    }
    for (const PendingLoad& load : loads) {
        if (!load.model) {
            continue;
        }
        const QString newRoot = load.model->path();
        const QJsonArray saved = load.json.value(kEngineNodes).toArray();
        const QString savedRoot = load.json.value(kPath).toString();
        // Added nodes go last, where the engine puts a node it makes.
        if (load.added) {
            document.append(rerootEntries(saved, savedRoot, newRoot, QJsonObject(), load.restore));
            continue;
        }
        const QJsonObject current = document.entry(newRoot);
        if (current.isEmpty()) {
            continue;
        }
        document.replaceAt(newRoot, rerootEntries(saved, savedRoot, newRoot, current, load.restore));
    }
    // The ids the editor knows: its models' and the current network.
    QHash<int, QString> before;
    for (const NodeDataModel* model : NodeDataModel::liveModels()) {
        if (model->engine() == &engine && model->nodeId() >= 0) {
            before.insert(model->nodeId(), model->path());
        }
    }
    if (engine.currentNetwork() > 0) {
        before.insert(engine.currentNetwork(),
                      QString::fromStdString(engine.getNodePath(engine.currentNetwork())));
    }
    const unsigned session = engine.getSession();
    if (zvLoadGraphString(session, document.text().constData(), 0) != ZV_RESULT_SUCCESS) {
        // The engine refused the edited document: the session gets its own back.
        zvLoadGraphString(session, text.c_str(), 0);
    }
    const auto held =
        std::find_if(loads.begin(), loads.end(), [](const PendingLoad& load) { return load.model; });
    const QHash<QString, int> ids =
        rebindAll(engine, before, held != loads.end() ? held->model->context() : nullptr);
    for (const PendingLoad& load : loads) {
        if (load.model) {
            restoreInnerNodes(load, ids);
        }
    }
}

}  // namespace

void followEditorBatches(const NodeModelContext& context) {
    CarryState& s = state();
    nodegraph::DataFlowGraphModel* graph = context.graph;
    if (graph == nullptr || s.batchGraph == graph) {
        return;
    }
    s.batchGraph = graph;
    QObject::connect(graph, &nodegraph::DataFlowGraphModel::nodeLoadsFinished, graph,
                     [] { flushCarriedLoads(); });
    QObject::connect(graph, &nodegraph::DataFlowGraphModel::nodeSavesStarted, graph, [] {
        state().inSaveBatch = true;
        forgetDocument();
    });
    QObject::connect(graph, &nodegraph::DataFlowGraphModel::nodeSavesFinished, graph, [] {
        state().inSaveBatch = false;
        forgetDocument();
    });
}

void saveCarriedState(const NodeDataModel& model, QJsonObject& json) {
    if (!model.engine() || model.path().isEmpty()) {
        return;
    }
    json.insert(kPath, model.path());
    if (state().innerSaves > 0) {
        return;
    }
    flushCarriedLoads();
    // Editor nodes mirror engine nodes: without engine nodes below it a node has no inner editor nodes.
    bool leaf = false;
    if (const std::optional<QJsonArray> entries = entriesOf(*model.engine(), model.path())) {
        leaf = entries->size() <= 1;
        json.insert(kEngineNodes, *entries);
    }
    if (nodegraph::DataFlowGraphModel* graph = editorOf(model)) {
        json.insert(kEditorNodes, leaf ? QJsonObject{{QLatin1String("nodes"), QJsonArray()},
                                                     {QLatin1String("connections"), QJsonArray()}}
                                       : innerEditorJson(*graph, model.path()));
        const nodegraph::NodeId id = editorIdOf(model);
        if (id != nodegraph::InvalidNodeId) {
            json.insert(kEditorId, static_cast<qint64>(id));
        }
    }
}

void loadCarriedState(NodeDataModel& model, const QJsonObject& json) {
    const QString savedPath = json.value(kPath).toString();
    if (!model.engine() || model.adopted() || savedPath.isEmpty() || !json.contains(kEngineNodes)) {
        return;
    }
    const bool restore = editorOf(model) != nullptr && json.contains(kEditorId) &&
                         static_cast<qint64>(editorIdOf(model)) == json.value(kEditorId).toInteger(-1);
    // A restore goes back to the saved network even when the shown one refused the type.
    const bool added = restore && model.awaitsEngineNode() && returnAsSaved(model, savedPath);
    if (model.awaitsEngineNode()) {
        model.createEngineNode();
    }
    if (!added && model.nodeId() < 0) {
        return;
    }
    CarryState& s = state();
    s.pending.push_back({&model, json, restore, added});
    forgetDocument();
    if (model.context()) {
        followEditorBatches(*model.context());
    }
    // Every load of the editor graph runs in one of its batches; loads without
    // the editor go to the engine on the next event-loop turn.
    if (editorOf(model) == nullptr && !s.flushScheduled) {
        s.flushScheduled = true;
        QTimer::singleShot(0, [] { flushCarriedLoads(); });
    }
}

void forgetCarriedLoad(const NodeDataModel* model) {
    std::erase_if(state().pending, [model](const PendingLoad& load) { return load.model == model; });
}

void flushCarriedLoads() {
    CarryState& s = state();
    if (s.flushing) {
        return;
    }
    s.flushScheduled = false;
    s.indexEngine = nullptr;
    s.pathIndex.clear();
    s.addedPaths.clear();
    if (s.pending.empty()) {
        return;
    }
    s.flushing = true;
    std::vector<PendingLoad> loads = std::move(s.pending);
    s.pending.clear();
    forgetDocument();
    while (true) {
        std::erase_if(loads, [](const PendingLoad& load) { return !load.model; });
        if (loads.empty()) {
            break;
        }
        IEngine* engine = loads.front().model->engine();
        std::vector<PendingLoad> batch;
        std::erase_if(loads, [&](const PendingLoad& load) {
            if (load.model->engine() != engine) {
                return false;
            }
            batch.push_back(load);
            return true;
        });
        reloadWith(*engine, batch);
    }
    s.flushing = false;
}
