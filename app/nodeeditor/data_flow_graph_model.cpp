#include "nodeeditor/data_flow_graph_model.h"

#include <QVariantMap>
#include <QWidget>

namespace nodegraph {

DataFlowGraphModel::DataFlowGraphModel(std::shared_ptr<NodeDelegateModelRegistry> registry)
    : registry_(std::move(registry)) {}

DataFlowGraphModel::~DataFlowGraphModel() = default;

std::unordered_set<NodeId> DataFlowGraphModel::allNodeIds() const {
    std::unordered_set<NodeId> ids;
    ids.reserve(models_.size());
    for (auto const& entry : models_) {
        ids.insert(entry.first);
    }
    return ids;
}

std::unordered_set<ConnectionId> DataFlowGraphModel::allConnectionIds(NodeId const nodeId) const {
    auto const it = nodeConnections_.find(nodeId);
    return it == nodeConnections_.end() ? std::unordered_set<ConnectionId>() : it->second;
}

std::unordered_set<ConnectionId> DataFlowGraphModel::connections(NodeId nodeId, PortType portType,
                                                                 PortIndex portIndex) const {
    if (portType == PortType::None) {
        // The None side of every connection is the invalid node and port.
        bool const invalid = nodeId == InvalidNodeId && portIndex == InvalidPortIndex;
        return invalid ? connectivity_ : std::unordered_set<ConnectionId>();
    }
    std::unordered_set<ConnectionId> result;
    auto const it = nodeConnections_.find(nodeId);
    if (it == nodeConnections_.end()) {
        return result;
    }
    for (ConnectionId const& c : it->second) {
        if (getNodeId(portType, c) == nodeId && getPortIndex(portType, c) == portIndex) {
            result.insert(c);
        }
    }
    return result;
}

bool DataFlowGraphModel::connectionExists(ConnectionId const connectionId) const {
    return connectivity_.count(connectionId) != 0;
}

NodeId DataFlowGraphModel::addNode(QString const nodeType) {
    std::unique_ptr<NodeDelegateModel> model = registry_->create(nodeType);
    if (!model) {
        return InvalidNodeId;
    }
    if (model->creationRefused()) {
        Q_EMIT nodeCreationRefused(nodeType);
        return InvalidNodeId;
    }
    NodeId const id = newNodeId();
    connectModel(id, *model);
    storeModel(id, std::move(model));
    Q_EMIT nodeCreated(id);
    return id;
}

void DataFlowGraphModel::storeModel(NodeId nodeId, std::unique_ptr<NodeDelegateModel> model) {
    auto& held = models_[nodeId];
    if (held) {
        modelIds_.erase(held.get());
    }
    modelIds_[model.get()] = nodeId;
    held = std::move(model);
}

void DataFlowGraphModel::connectModel(NodeId nodeId, NodeDelegateModel& model) {
    connect(&model, &NodeDelegateModel::dataUpdated, this,
            [this, nodeId](PortIndex const portIndex) { onOutPortDataUpdated(nodeId, portIndex); });
    connect(&model, &NodeDelegateModel::portsAboutToBeDeleted, this,
            [this, nodeId](PortType const portType, PortIndex const first, PortIndex const last) {
                portsAboutToBeDeleted(nodeId, portType, first, last);
            });
    connect(&model, &NodeDelegateModel::portsDeleted, this, &DataFlowGraphModel::portsDeleted);
    connect(&model, &NodeDelegateModel::portsAboutToBeInserted, this,
            [this, nodeId](PortType const portType, PortIndex const first, PortIndex const last) {
                portsAboutToBeInserted(nodeId, portType, first, last);
            });
    connect(&model, &NodeDelegateModel::portsInserted, this, &DataFlowGraphModel::portsInserted);
    connect(&model, &NodeDelegateModel::requestNodeUpdate, this,
            [this, nodeId] { Q_EMIT nodeUpdated(nodeId); });
}

bool DataFlowGraphModel::connectionPossible(ConnectionId const connectionId) const {
    return connectionPossibleImpl(connectionId, false);
}

bool DataFlowGraphModel::connectionPossibleReplacingInput(ConnectionId const connectionId) const {
    return connectionPossibleImpl(connectionId, true);
}

bool DataFlowGraphModel::portVacant(NodeId nodeId, PortType portType, PortIndex portIndex) const {
    if (connections(nodeId, portType, portIndex).empty()) {
        return true;
    }
    return portData(nodeId, portType, portIndex, PortRole::ConnectionPolicyRole).value<ConnectionPolicy>() ==
           ConnectionPolicy::Many;
}

bool DataFlowGraphModel::reachable(NodeId from, NodeId to) const {
    std::vector<NodeId> stack{from};
    std::unordered_set<NodeId> expanded;
    while (!stack.empty()) {
        NodeId const node = stack.back();
        stack.pop_back();
        if (node == to) {
            return true;
        }
        if (!expanded.insert(node).second) {
            continue;
        }
        auto const it = nodeConnections_.find(node);
        if (it == nodeConnections_.end()) {
            continue;
        }
        unsigned int const outPorts = nodeData(node, NodeRole::OutPortCount).toUInt();
        for (ConnectionId const& c : it->second) {
            if (c.outNodeId == node && c.outPortIndex < outPorts) {
                stack.push_back(c.inNodeId);
            }
        }
    }
    return false;
}

bool DataFlowGraphModel::connectionPossibleImpl(ConnectionId const c, bool replacingInput) const {
    if (!nodeExists(c.outNodeId) || !nodeExists(c.inNodeId)) {
        return false;
    }
    auto const outType =
        portData(c.outNodeId, PortType::Out, c.outPortIndex, PortRole::DataType).value<NodeDataType>();
    auto const inType =
        portData(c.inNodeId, PortType::In, c.inPortIndex, PortRole::DataType).value<NodeDataType>();
    if (outType.id != inType.id) {
        return false;
    }
    if (!portVacant(c.outNodeId, PortType::Out, c.outPortIndex)) {
        return false;
    }
    if (!replacingInput && !portVacant(c.inNodeId, PortType::In, c.inPortIndex)) {
        return false;
    }
    if (c.outPortIndex >= nodeData(c.outNodeId, NodeRole::OutPortCount).toUInt()) {
        return false;
    }
    if (c.inPortIndex >= nodeData(c.inNodeId, NodeRole::InPortCount).toUInt()) {
        return false;
    }
    return cyclesAllowed() || !reachable(c.inNodeId, c.outNodeId);
}

void DataFlowGraphModel::addConnection(ConnectionId const connectionId) {
    if (connectivity_.insert(connectionId).second) {
        nodeConnections_[connectionId.outNodeId].insert(connectionId);
        nodeConnections_[connectionId.inNodeId].insert(connectionId);
    }
    sendConnectionCreation(connectionId);
    QVariant const data =
        portData(connectionId.outNodeId, PortType::Out, connectionId.outPortIndex, PortRole::Data);
    setPortData(connectionId.inNodeId, PortType::In, connectionId.inPortIndex, data, PortRole::Data);
}

void DataFlowGraphModel::sendConnectionCreation(ConnectionId const connectionId) {
    Q_EMIT connectionCreated(connectionId);
    NodeDelegateModel* const in = delegateModel(connectionId.inNodeId);
    NodeDelegateModel* const out = delegateModel(connectionId.outNodeId);
    if (in && out) {
        in->inputConnectionCreated(connectionId);
        out->outputConnectionCreated(connectionId);
    }
}

void DataFlowGraphModel::sendConnectionDeletion(ConnectionId const connectionId) {
    Q_EMIT connectionDeleted(connectionId);
    NodeDelegateModel* const in = delegateModel(connectionId.inNodeId);
    NodeDelegateModel* const out = delegateModel(connectionId.outNodeId);
    if (in && out) {
        in->inputConnectionDeleted(connectionId);
        out->outputConnectionDeleted(connectionId);
    }
}

bool DataFlowGraphModel::deleteConnection(ConnectionId const connectionId) {
    if (connectivity_.erase(connectionId) == 0) {
        return false;
    }
    for (NodeId const node : {connectionId.outNodeId, connectionId.inNodeId}) {
        auto const it = nodeConnections_.find(node);
        if (it != nodeConnections_.end()) {
            it->second.erase(connectionId);
            if (it->second.empty()) {
                nodeConnections_.erase(it);
            }
        }
    }
    sendConnectionDeletion(connectionId);
    propagateEmptyDataTo(connectionId.inNodeId, connectionId.inPortIndex);
    return true;
}

bool DataFlowGraphModel::deleteNode(NodeId const nodeId) {
    Q_EMIT nodeWillBeDeleted(nodeId);
    for (ConnectionId const& c : allConnectionIds(nodeId)) {
        deleteConnection(c);
    }
    placements_.erase(nodeId);
    if (auto const held = models_.find(nodeId); held != models_.end()) {
        modelIds_.erase(held->second.get());
        models_.erase(held);
    }
    Q_EMIT nodeDeleted(nodeId);
    return true;
}

NodeId DataFlowGraphModel::nodeIdOf(NodeDelegateModel const* model) const {
    auto const found = modelIds_.find(model);
    return found == modelIds_.end() ? InvalidNodeId : found->second;
}

bool DataFlowGraphModel::nodeExists(NodeId const nodeId) const {
    return models_.count(nodeId) != 0;
}

DataFlowGraphModel::NodePlacement& DataFlowGraphModel::placement(NodeId nodeId) const {
    return placements_[nodeId];
}

QVariant DataFlowGraphModel::nodeData(NodeId nodeId, NodeRole role) const {
    NodeDelegateModel* const model = delegateModel(nodeId);
    if (!model) {
        return QVariant();
    }
    switch (role) {
        case NodeRole::Type:
            return model->name();
        case NodeRole::Position:
            return placement(nodeId).pos;
        case NodeRole::Size:
            return placement(nodeId).size;
        case NodeRole::CaptionVisible:
            return model->captionVisible();
        case NodeRole::Caption:
            return model->caption();
        case NodeRole::Style:
            return model->nodeStyle().toJson().toVariantMap();
        case NodeRole::InternalData: {
            QJsonObject internal;
            internal["internal-data"] = model->save();
            return internal.toVariantMap();
        }
        case NodeRole::InPortCount:
            return model->nPorts(PortType::In);
        case NodeRole::OutPortCount:
            return model->nPorts(PortType::Out);
        case NodeRole::Widget:
            return QVariant::fromValue(model->embeddedWidget());
        case NodeRole::ValidationState:
            return QVariant::fromValue(model->validationState());
        case NodeRole::ProcessingStatus:
            return QVariant::fromValue(model->processingStatus());
    }
    return QVariant();
}

NodeFlags DataFlowGraphModel::nodeFlags(NodeId nodeId) const {
    NodeDelegateModel* const model = delegateModel(nodeId);
    return model && model->resizable() ? NodeFlags(NodeFlag::Resizable) : NodeFlags(NodeFlag::NoFlags);
}

bool DataFlowGraphModel::setNodeData(NodeId nodeId, NodeRole role, QVariant value) {
    switch (role) {
        case NodeRole::Position:
            placement(nodeId).pos = value.toPointF();
            Q_EMIT nodePositionUpdated(nodeId);
            return true;
        case NodeRole::Size:
            placement(nodeId).size = value.toSize();
            return true;
        case NodeRole::ValidationState:
            if (NodeDelegateModel* const model = delegateModel(nodeId);
                model && value.canConvert<NodeValidationState>()) {
                model->setValidationState(value.value<NodeValidationState>());
            }
            Q_EMIT nodeUpdated(nodeId);
            return false;
        case NodeRole::ProcessingStatus:
            if (NodeDelegateModel* const model = delegateModel(nodeId);
                model && value.canConvert<NodeProcessingStatus>()) {
                model->setNodeProcessingStatus(value.value<NodeProcessingStatus>());
            }
            Q_EMIT nodeUpdated(nodeId);
            return false;
        default:
            return false;
    }
}

QVariant DataFlowGraphModel::portData(NodeId nodeId, PortType portType, PortIndex portIndex,
                                      PortRole role) const {
    NodeDelegateModel* const model = delegateModel(nodeId);
    if (!model) {
        return QVariant();
    }
    switch (role) {
        case PortRole::Data:
            if (portType == PortType::Out) {
                return QVariant::fromValue(model->outData(portIndex));
            }
            return QVariant();
        case PortRole::DataType:
            return QVariant::fromValue(model->nodeDataType(portType, portIndex));
        case PortRole::ConnectionPolicyRole:
            return QVariant::fromValue(model->portConnectionPolicy(portType, portIndex));
        case PortRole::CaptionVisible:
            return model->portCaptionVisible(portType, portIndex);
        case PortRole::Caption:
            return model->portCaption(portType, portIndex);
    }
    return QVariant();
}

bool DataFlowGraphModel::setPortData(NodeId nodeId, PortType portType, PortIndex portIndex,
                                     QVariant const& value, PortRole role) {
    NodeDelegateModel* const model = delegateModel(nodeId);
    if (!model || portType != PortType::In || role != PortRole::Data) {
        return false;
    }
    model->setInData(value.value<std::shared_ptr<NodeData>>(), portIndex);
    Q_EMIT inPortDataWasSet(nodeId, PortType::In, portIndex);
    return false;
}

void DataFlowGraphModel::onOutPortDataUpdated(NodeId const nodeId, PortIndex const portIndex) {
    std::unordered_set<ConnectionId> const targets = connections(nodeId, PortType::Out, portIndex);
    QVariant const data = portData(nodeId, PortType::Out, portIndex, PortRole::Data);
    for (ConnectionId const& c : targets) {
        setPortData(c.inNodeId, PortType::In, c.inPortIndex, data, PortRole::Data);
    }
}

void DataFlowGraphModel::propagateEmptyDataTo(NodeId const nodeId, PortIndex const portIndex) {
    setPortData(nodeId, PortType::In, portIndex, QVariant(), PortRole::Data);
}

}  // namespace nodegraph
