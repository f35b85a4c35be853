#pragma once

// The editor's graph: node models made by name from the registry, a set of connections,
// and the size and position of every node.
#include <QJsonObject>
#include <QPointF>
#include <QSize>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/node_delegate_model.h"
#include "nodeeditor/node_delegate_model_registry.h"
#include "nodeeditor/serializable.h"

namespace nodegraph {

class DataFlowGraphModel : public AbstractGraphModel, public Serializable {
    Q_OBJECT

public:
    struct NodePlacement {
        QSize size{-1, -1};
        QPointF pos{0, 0};
    };

    explicit DataFlowGraphModel(std::shared_ptr<NodeDelegateModelRegistry> registry);
    ~DataFlowGraphModel() override;

    std::shared_ptr<NodeDelegateModelRegistry> modelRegistry() { return registry_; }

    NodeId newNodeId() override { return nextNodeId++; }

    std::unordered_set<NodeId> allNodeIds() const override;
    std::unordered_set<ConnectionId> allConnectionIds(NodeId const nodeId) const override;
    std::unordered_set<ConnectionId> connections(NodeId nodeId, PortType portType,
                                                 PortIndex portIndex) const override;
    bool connectionExists(ConnectionId const connectionId) const override;

    // A node of the registered model; InvalidNodeId when there is no such model or the new
    // model refused its creation (nodeCreationRefused is emitted for the latter).
    NodeId addNode(QString const nodeType) override;

    bool connectionPossible(ConnectionId const connectionId) const override;
    bool connectionPossibleReplacingInput(ConnectionId const connectionId) const override;

    // Adds without checks; callers ask connectionPossible first.
    void addConnection(ConnectionId const connectionId) override;

    bool nodeExists(NodeId const nodeId) const override;

    QVariant nodeData(NodeId nodeId, NodeRole role) const override;
    NodeFlags nodeFlags(NodeId nodeId) const override;
    bool setNodeData(NodeId nodeId, NodeRole role, QVariant value) override;

    QVariant portData(NodeId nodeId, PortType portType, PortIndex portIndex, PortRole role) const override;
    // Delivers data to an input (In, Data only); always answers false.
    bool setPortData(NodeId nodeId, PortType portType, PortIndex portIndex, QVariant const& value,
                     PortRole role = PortRole::Data) override;

    bool deleteConnection(ConnectionId const connectionId) override;
    bool deleteNode(NodeId const nodeId) override;

    QJsonObject saveNode(NodeId const) const override;
    // Throws std::logic_error for a model name without creator.
    void loadNode(QJsonObject const& nodeJson) override;

    bool cyclesAllowed() const override { return false; }

    QJsonObject save() const override;
    void load(QJsonObject const& json) override;

    // Loads that belong together (one paste, one restore, one file). Node models may defer
    // their own work until the outermost batch ends (nodeLoadsFinished); then every node
    // loaded in the batch whose model refused its creation is deleted again and reported.
    void beginNodeLoads();
    void endNodeLoads();

    // Holds a load batch open for its lifetime.
    class LoadBatch {
    public:
        explicit LoadBatch(DataFlowGraphModel& model) : model_(model) { model_.beginNodeLoads(); }
        ~LoadBatch() { model_.endNodeLoads(); }
        LoadBatch(LoadBatch const&) = delete;
        LoadBatch& operator=(LoadBatch const&) = delete;

    private:
        DataFlowGraphModel& model_;
    };

    // True while loadNode makes a model; the model gets its load() once it is in the graph.
    bool loadingNode() const { return loadingNode_; }

    // Changes that belong together (one restore, one removal): listeners may hold their
    // reactions until the outermost batch ends (changesFinished).
    void beginChanges();
    void endChanges();

    class ChangeBatch {
    public:
        explicit ChangeBatch(DataFlowGraphModel& model) : model_(model) { model_.beginChanges(); }
        ~ChangeBatch() { model_.endChanges(); }
        ChangeBatch(ChangeBatch const&) = delete;
        ChangeBatch& operator=(ChangeBatch const&) = delete;

    private:
        DataFlowGraphModel& model_;
    };

    // Saves that belong together (one copy, one deletion, one file): node models may read
    // shared state once between nodeSavesStarted and nodeSavesFinished.
    void beginNodeSaves() const;
    void endNodeSaves() const;

    class SaveBatch {
    public:
        explicit SaveBatch(DataFlowGraphModel const& model) : model_(model) { model_.beginNodeSaves(); }
        ~SaveBatch() { model_.endNodeSaves(); }
        SaveBatch(SaveBatch const&) = delete;
        SaveBatch& operator=(SaveBatch const&) = delete;

    private:
        DataFlowGraphModel const& model_;
    };

    void sendConnectionCreation(ConnectionId const connectionId);
    void sendConnectionDeletion(ConnectionId const connectionId);

    template <typename T>
    T* modelOf(NodeId const nodeId) const {
        auto const it = models_.find(nodeId);
        if (it == models_.end()) {
            return nullptr;
        }
        return dynamic_cast<T*>(it->second.get());
    }

    NodeDelegateModel* delegateModel(NodeId const nodeId) const { return modelOf<NodeDelegateModel>(nodeId); }
    // The node that holds the model; InvalidNodeId when none does.
    NodeId nodeIdOf(NodeDelegateModel const* model) const;

Q_SIGNALS:
    void inPortDataWasSet(NodeId const nodeId, PortType const portType, PortIndex const portIndex);
    void nodeWillBeDeleted(NodeId const nodeId);
    void nodeLoadsStarted();
    void nodeLoadsFinished();
    void nodeSavesStarted() const;
    void nodeSavesFinished() const;
    void changesStarted();
    void changesFinished();
    // A node of this model could not be made where it was asked for.
    void nodeCreationRefused(QString const& modelName);

private Q_SLOTS:
    void onOutPortDataUpdated(NodeId const nodeId, PortIndex const portIndex);
    void propagateEmptyDataTo(NodeId const nodeId, PortIndex const portIndex);

private:
    bool connectionPossibleImpl(ConnectionId const connectionId, bool replacingInput) const;
    bool reachable(NodeId from, NodeId to) const;
    bool portVacant(NodeId nodeId, PortType portType, PortIndex portIndex) const;
    void connectModel(NodeId nodeId, NodeDelegateModel& model);
    void storeModel(NodeId nodeId, std::unique_ptr<NodeDelegateModel> model);
    NodePlacement& placement(NodeId nodeId) const;
    void dropRefusedLoads();

    std::shared_ptr<NodeDelegateModelRegistry> registry_;
    NodeId nextNodeId = 0;
    std::unordered_map<NodeId, std::unique_ptr<NodeDelegateModel>> models_;
    // The node id of each held model, for lookups by model.
    std::unordered_map<NodeDelegateModel const*, NodeId> modelIds_;
    std::unordered_set<ConnectionId> connectivity_;
    // The connections of each node, for lookups by node without walking every connection.
    std::unordered_map<NodeId, std::unordered_set<ConnectionId>> nodeConnections_;
    mutable std::unordered_map<NodeId, NodePlacement> placements_;
    int loadDepth_ = 0;
    mutable int saveDepth_ = 0;
    int changeDepth_ = 0;
    bool loadingNode_ = false;
    std::vector<NodeId> batchLoaded_;
};

}  // namespace nodegraph
