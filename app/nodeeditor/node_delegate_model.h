#pragma once

// Base of every node model: name, caption, ports, data, validation and processing status.
#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>

#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"
#include "nodeeditor/node_data.h"
#include "nodeeditor/node_status.h"
#include "nodeeditor/node_style.h"
#include "nodeeditor/serializable.h"

class QWidget;

namespace nodegraph {

class NodeDelegateModel : public QObject, public Serializable {
    Q_OBJECT

public:
    NodeDelegateModel();
    ~NodeDelegateModel() override = default;

    virtual bool captionVisible() const { return true; }

    // The name under which the class is registered.
    virtual QString name() const = 0;

    virtual QString caption() const = 0;

    virtual QString portCaption(PortType, PortIndex) const { return QString(); }

    virtual bool portCaptionVisible(PortType, PortIndex) const { return false; }

    virtual NodeValidationState validationState() const { return validationState_; }

    virtual NodeProcessingStatus processingStatus() const { return processingStatus_; }

    // {"model-name": name()}.
    QJsonObject save() const override;

    void load(QJsonObject const&) override {}

    virtual unsigned int nPorts(PortType portType) const = 0;

    virtual NodeDataType nodeDataType(PortType portType, PortIndex portIndex) const = 0;

    // Many for outputs, One for inputs.
    virtual ConnectionPolicy portConnectionPolicy(PortType portType, PortIndex portIndex) const;

    // Data arriving at an input; an empty pointer when the input lost its data.
    virtual void setInData(std::shared_ptr<NodeData> nodeData, PortIndex const portIndex) = 0;

    virtual std::shared_ptr<NodeData> outData(PortIndex const port) = 0;

    // A widget shown inside the node, or null.
    virtual QWidget* embeddedWidget() = 0;

    virtual bool resizable() const { return false; }

    // True when the thing this model stands for could not be made (an application model
    // whose backing node was refused). Read by the graph model after construction and, for
    // loaded nodes, when the load batch ends; a refused node is removed again.
    virtual bool creationRefused() const { return false; }

    NodeStyle const& nodeStyle() const { return nodeStyle_; }
    void setNodeStyle(NodeStyle const& style);

    void setValidationState(NodeValidationState const& validationState);
    void setNodeProcessingStatus(NodeProcessingStatus status);

    // The status picture at the style's resolution; null for NoStatus and unknown values.
    QPixmap processingStatusIcon() const;
    void setStatusIcon(NodeProcessingStatus status, QPixmap const& pixmap);
    void setStatusIconStyle(ProcessingIconStyle const& style);
    void setBackgroundColor(QColor const& color);

public Q_SLOTS:
    virtual void inputConnectionCreated(ConnectionId const&) {}
    virtual void inputConnectionDeleted(ConnectionId const&) {}
    virtual void outputConnectionCreated(ConnectionId const&) {}
    virtual void outputConnectionDeleted(ConnectionId const&) {}

Q_SIGNALS:
    void dataUpdated(PortIndex const index);
    void dataInvalidated(PortIndex const index);
    void computingStarted();
    void computingFinished();
    void embeddedWidgetSizeUpdated();
    void requestNodeUpdate();

    // Sent while nPorts still gives the old count; confirmed by portsDeleted/portsInserted.
    void portsAboutToBeDeleted(PortType const portType, PortIndex const first, PortIndex const last);
    void portsDeleted();
    void portsAboutToBeInserted(PortType const portType, PortIndex const first, PortIndex const last);
    void portsInserted();

private:
    NodeStyle nodeStyle_;
    NodeValidationState validationState_;
    NodeProcessingStatus processingStatus_ = NodeProcessingStatus::NoStatus;
};

}  // namespace nodegraph
