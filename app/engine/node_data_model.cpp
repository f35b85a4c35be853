/*
 * Keeps an editor model in step with one engine node through a cached id, path, port counts and
 * cook messages. Construction adopts a node, creates one, or leaves that to load(), which first
 * offers the JSON to the carry code and creates a node if the model still waits. After a reload,
 * rebind() swaps in the new id and reads the path again. Engine queries depend on that id, while
 * painting code gets the cached ports and messages until a refresh announces differences.
 */
#include "engine/node_data_model.h"

#include <algorithm>
#include <optional>

#include "engine/capi.h"
#include "engine/cook_messages.h"
#include "engine/engine_interface.h"
#include "engine/node_carry.h"
#include "engine/node_model_context.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace {

constexpr int32_t kMostPortsShown = 11;

// Clamping comes before the cast, since a negative count would turn into a huge unsigned one: -1
// gives 0, 4 stays 4 and 200 gives 11.
unsigned clampPorts(int32_t count) {
    return static_cast<unsigned>(std::clamp(count, 0, kMostPortsShown));
}

std::vector<NodeDataModel*>& live() {
    static std::vector<NodeDataModel*> models;
    return models;
}

}  // namespace

NodeDataModel::NodeDataModel(const char* typeName, NodeModelContext* context)
    : typeName_(QString::fromUtf8(typeName)),
      context_(context),
      engine_(context ? context->engine : nullptr) {
    // Adoption is tested first, so a handed-over id wins even while the graph is loading a node.
    const int adopted = engine_ ? context_->takeAdoption() : -1;
    if (adopted >= 0) {
        nodeId_ = adopted;
        adopted_ = true;
    } else if (engine_ && context_->graph && context_->graph->loadingNode()) {
        awaiting_ = true;
    } else if (engine_) {
        nodeId_ = engine_->createNode(typeName);
        engine_->cookNode(nodeId_);
    }
    updatePath();
    // With no node yet this leaves both counts at 0; rebind() fills them when an id arrives.
    enginePorts(inputs_, outputs_);
    live().push_back(this);
    if (context_) {
        followEditorBatches(*context_);
    }
}

NodeDataModel::~NodeDataModel() {
    std::erase(live(), this);
    // The queue's QPointer still equals this here, because QObject's destructor, which clears it,
    // runs later.
    forgetCarriedLoad(this);
}

std::vector<NodeDataModel*> const& NodeDataModel::liveModels() {
    return live();
}

unsigned int NodeDataModel::nPorts(nodegraph::PortType portType) const {
    switch (portType) {
        case nodegraph::PortType::In:
            return inputs_;
        case nodegraph::PortType::Out:
            return outputs_;
        default:
            return 0;
    }
}

QJsonObject NodeDataModel::save() const {
    QJsonObject json = CommonDataModel::save();
    saveCarriedState(*this, json);
    return json;
}

void NodeDataModel::load(QJsonObject const& json) {
    loadCarriedState(*this, json);
    // Still waiting means the carry code neither created a node nor expects one from a reload, as
    // with JSON that lacks a path or engine entries.
    if (awaiting_) {
        createEngineNode();
    }
}

void NodeDataModel::createEngineNode() {
    const int id = engine_->createNode(typeName_.toUtf8().constData());
    if (id >= 0) {
        engine_->cookNode(id);
    }
    // A refused creation passes through too: the negative id ends the wait, so load() doesn't try
    // a second time.
    rebind(id);
}

void NodeDataModel::expectEngineNodeAt(const QString& path) {
    // Ending the wait keeps load() from creating a duplicate; the id stays negative until the
    // reload's rebinding finds this path.
    awaiting_ = false;
    path_ = path;
}

bool NodeDataModel::hasDisplayFlag() const {
    return bound() && engine_->hasDisplayFlag(nodeId_);
}

bool NodeDataModel::isDisplayed() const {
    return bound() && engine_->isNodeDisplay(nodeId_);
}

QString NodeDataModel::label() const {
    if (path_.isEmpty()) {
        return typeName_;
    }
    // The last path section is the node's own name: "/obj/geo1" shows as "geo1".
    return path_.section(QLatin1Char('/'), -1);
}

QString NodeDataModel::portLabel(nodegraph::PortType portType, nodegraph::PortIndex index) const {
    const bool input = portType == nodegraph::PortType::In;
    if (!input && portType != nodegraph::PortType::Out) {
        return QString();
    }
    if (bound()) {
        const CApi api(engine_->getSession());
        const int port = static_cast<int>(index);
        const QString text = input ? api.inputName(nodeId_, port) : api.outputName(nodeId_, port);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QStringLiteral("%1 %2")
        .arg(input ? QStringLiteral("Input") : QStringLiteral("Output"))
        .arg(index + 1);
}

bool NodeDataModel::isSubnet() const {
    return bound() && engine_->isNodeSubnet(nodeId_);
}

void NodeDataModel::updatePath() {
    if (!engine_) {
        return;
    }
    // The engine reads negative ids as the root network; an unbound model has no path.
    path_ = nodeId_ >= 0 ? QString::fromStdString(engine_->getNodePath(nodeId_)) : QString();
}

bool NodeDataModel::enginePorts(unsigned& inputs, unsigned& outputs) const {
    const std::optional<ZV_NodeInfo> info =
        bound() ? CApi(engine_->getSession()).nodeInfo(nodeId_) : std::nullopt;
    // Failure leaves the caller's counts untouched.
    if (!info) {
        return false;
    }
    inputs = clampPorts(info->inputCount);
    outputs = clampPorts(info->outputCount);
    return true;
}

bool NodeDataModel::updateCookMessages() {
    if (!engine_) {
        return false;
    }
    const QString text = CApi(engine_->getSession()).cookMessages(nodeId_, ZV_STATUSVERBOSITY_WARNINGS);
    const int level = cookMessageLevelOf(text);
    if (level == cookLevel_ && text == cookMessages_) {
        return false;
    }
    cookLevel_ = level;
    cookMessages_ = text;
    return true;
}

void NodeDataModel::refreshCookMessages() {
    if (updateCookMessages()) {
        Q_EMIT requestNodeUpdate();
    }
}

void NodeDataModel::refreshFromEngine() {
    refreshCookMessages();
    unsigned inputs = 0;
    unsigned outputs = 0;
    if (!enginePorts(inputs, outputs) || (inputs == inputs_ && outputs == outputs_)) {
        return;
    }
    const auto resize = [this](nodegraph::PortType type, unsigned& stored, unsigned count) {
        if (count > stored) {
            // Both signals take an inclusive range of port indices, sent before the count changes:
            // growing from 2 to 4 announces 2 to 3, shrinking from 4 to 1 announces 1 to 3.
            Q_EMIT portsAboutToBeInserted(type, stored, count - 1);
            stored = count;
            Q_EMIT portsInserted();
        } else if (count < stored) {
            Q_EMIT portsAboutToBeDeleted(type, count, stored - 1);
            stored = count;
            Q_EMIT portsDeleted();
        }
    };
    resize(nodegraph::PortType::In, inputs_, inputs);
    resize(nodegraph::PortType::Out, outputs_, outputs);
    Q_EMIT requestNodeUpdate();
}

void NodeDataModel::rebind(int nodeId) {
    // Must be computed before the id is overwritten. A mere renumbering skips the refresh, and
    // losing the node clears the path but keeps the last port counts.
    const bool arrived = nodeId_ < 0 && nodeId >= 0;
    awaiting_ = false;
    nodeId_ = nodeId;
    updatePath();
    if (arrived) {
        refreshFromEngine();
        Q_EMIT requestNodeUpdate();
    }
}
