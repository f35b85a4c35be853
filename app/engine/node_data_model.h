// A node model bound to one engine node, named by its engine operator type.
#pragma once

#include <QJsonObject>
#include <QString>

#include "engine/common_data_model.h"

class IEngine;
class NodeModelContext;

class NodeDataModel : public CommonDataModel {
    Q_OBJECT

public:
    // Creates the engine node in the adapter's current network and cooks it, or adopts
    // the engine node that the context hands over; without engine it stays unbound.
    // A model the context's editor graph makes to load leaves its engine node to load().
    NodeDataModel(const char* typeName, NodeModelContext* context);
    ~NodeDataModel() override;

    QString name() const override { return typeName_; }
    QString caption() const override { return typeName_; }
    unsigned int nPorts(nodegraph::PortType portType) const override;

    // The base object plus the node's path, the engine document's entries for it
    // and everything below, and the editor JSON of the editor nodes inside it.
    QJsonObject save() const override;
    // Hands saved entries back to the engine (see node_carry.h); makes the engine node
    // when they bring none.
    void load(QJsonObject const& json) override;

    // An engine that refused to make the node leaves the model unbound.
    bool creationRefused() const override { return engine_ && nodeId_ < 0; }

    bool hasDisplayFlag() const override;
    bool isDisplayed() const override;
    QString label() const override;
    QString portLabel(nodegraph::PortType portType, nodegraph::PortIndex index) const override;
    bool isSubnet() const override;
    int cookMessageLevel() const override { return cookLevel_; }
    QString cookMessages() const override { return cookMessages_; }

    // Re-reads cook messages and port counts, announcing changed ports.
    virtual void refreshFromEngine();
    // Re-reads the cook messages alone, asking to be drawn anew when they changed.
    void refreshCookMessages();

    void updatePath();
    // The engine's port counts, each clamped to 0..11; false without engine or node.
    bool enginePorts(unsigned& inputs, unsigned& outputs) const;
    // True when the level or the text changed.
    bool updateCookMessages();

    int nodeId() const { return nodeId_; }
    QString const& path() const { return path_; }
    IEngine* engine() const { return engine_; }
    // What the model was made with; null for a model made without one.
    NodeModelContext* context() const { return context_; }
    // True when the model was made for an engine node that already existed.
    bool adopted() const { return adopted_; }
    // Binds the model to another engine node (after a reload renumbered the session); a
    // model that had none re-reads its ports and asks to be drawn anew.
    void rebind(int nodeId);

    // True from a construction for load() until the model has or expects its engine node.
    bool awaitsEngineNode() const { return awaiting_; }
    // What the constructor does otherwise: the node in the current network, cooked.
    void createEngineNode();
    // The engine node comes with a reload that brings it at path.
    void expectEngineNodeAt(const QString& path);

    // Every model alive, in construction order.
    static std::vector<NodeDataModel*> const& liveModels();

private:
    // An engine and a node to ask it about.
    bool bound() const { return engine_ && nodeId_ >= 0; }

    QString typeName_;
    int nodeId_ = -1;
    QString path_;
    int cookLevel_ = 0;
    QString cookMessages_;
    NodeModelContext* context_ = nullptr;
    IEngine* engine_ = nullptr;
    unsigned inputs_ = 0;
    unsigned outputs_ = 0;
    bool adopted_ = false;
    bool awaiting_ = false;
};
