// The one data type on the editor's wires and the common base of the application's node models.
#pragma once

#include "nodeeditor/node_delegate_model.h"

// Carries nothing: every port has this type, so any output may feed any input.
class CommonNodeData : public nodegraph::NodeData {
public:
    nodegraph::NodeDataType type() const override { return {"geometry", " "}; }
};

class CommonDataModel : public nodegraph::NodeDelegateModel {
    Q_OBJECT

public:
    QString name() const override { return QStringLiteral("CommonDataModel"); }
    QString caption() const override { return QStringLiteral(" "); }
    unsigned int nPorts(nodegraph::PortType portType) const override;
    nodegraph::NodeDataType nodeDataType(nodegraph::PortType, nodegraph::PortIndex) const override {
        return CommonNodeData().type();
    }
    void setInData(std::shared_ptr<nodegraph::NodeData>, nodegraph::PortIndex const) override {}
    std::shared_ptr<nodegraph::NodeData> outData(nodegraph::PortIndex const) override {
        return std::make_shared<CommonNodeData>();
    }
    QWidget* embeddedWidget() override { return nullptr; }

    // What the application's painter, geometry, tooltips and commands read.
    virtual bool hasDisplayFlag() const { return false; }
    virtual bool isDisplayed() const { return false; }
    virtual bool isNodeDeletable() const { return true; }
    virtual QString label() const { return caption(); }
    virtual QString typeLabel() const { return name(); }
    virtual QString iconName() const { return name(); }
    virtual QString portLabel(nodegraph::PortType, nodegraph::PortIndex) const { return QString(); }
    virtual bool isSubnet() const { return false; }
    // 0 no messages, 1 warnings only, 2 at least one error.
    virtual int cookMessageLevel() const { return 0; }
    virtual QString cookMessages() const { return QString(); }
};
