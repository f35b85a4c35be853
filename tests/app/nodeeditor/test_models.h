#pragma once

// Small node models for the editor's tests; no engine involved.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

#include "nodeeditor/node_data.h"
#include "nodeeditor/node_delegate_model.h"

namespace nodegraph::test {

class TestData : public NodeData {
public:
    explicit TestData(QString id = "number", QString name = "Number")
        : type_{std::move(id), std::move(name)} {}
    NodeDataType type() const override { return type_; }

private:
    NodeDataType type_;
};

// Ports of one data type; records the data that arrives and what it was asked to load.
class TestModel : public NodeDelegateModel {
public:
    QString name() const override { return "test"; }
    QString caption() const override { return "Test"; }
    unsigned int nPorts(PortType portType) const override {
        return portType == PortType::In ? inputs_ : portType == PortType::Out ? outputs_ : 0;
    }
    NodeDataType nodeDataType(PortType, PortIndex) const override { return {typeId(), "Number"}; }
    void setInData(std::shared_ptr<NodeData> data, PortIndex const port) override {
        received.push_back({port, data != nullptr});
    }
    std::shared_ptr<NodeData> outData(PortIndex const) override {
        return std::make_shared<TestData>(typeId());
    }
    QWidget* embeddedWidget() override { return nullptr; }

    QJsonObject save() const override {
        QJsonObject json = NodeDelegateModel::save();
        json["value"] = value;
        return json;
    }
    void load(QJsonObject const& json) override { value = json.value("value").toInt(); }

    virtual QString typeId() const { return "number"; }

    // Changes the port count of one side through the port protocol.
    void resizePorts(PortType portType, unsigned int count) {
        unsigned int& stored = portType == PortType::In ? inputs_ : outputs_;
        if (count > stored) {
            Q_EMIT portsAboutToBeInserted(portType, stored, count - 1);
            stored = count;
            Q_EMIT portsInserted();
        } else if (count < stored) {
            Q_EMIT portsAboutToBeDeleted(portType, count, stored - 1);
            stored = count;
            Q_EMIT portsDeleted();
        }
    }
    // Inserts or removes ports in the middle of a side.
    void insertPorts(PortType portType, PortIndex first, PortIndex last) {
        Q_EMIT portsAboutToBeInserted(portType, first, last);
        (portType == PortType::In ? inputs_ : outputs_) += last - first + 1;
        Q_EMIT portsInserted();
    }
    void removePorts(PortType portType, PortIndex first, PortIndex last) {
        Q_EMIT portsAboutToBeDeleted(portType, first, last);
        (portType == PortType::In ? inputs_ : outputs_) -= last - first + 1;
        Q_EMIT portsDeleted();
    }

    int value = 0;
    std::vector<std::pair<PortIndex, bool>> received;

protected:
    unsigned int inputs_ = 2;
    unsigned int outputs_ = 1;
};

// The same ports, another data type id with the same display name.
class OtherTypeModel : public TestModel {
public:
    QString name() const override { return "other"; }
    QString typeId() const override { return "text"; }
};

// Five inputs and five outputs, for the port protocol.
class WideModel : public TestModel {
public:
    WideModel() {
        inputs_ = 5;
        outputs_ = 5;
    }
    QString name() const override { return "wide"; }
};

// Refuses its creation while refuseAll is set, or when it loads {"refuse": true}.
class PickyModel : public TestModel {
public:
    QString name() const override { return "picky"; }
    bool creationRefused() const override { return refuseAll || refusedByLoad_; }
    void load(QJsonObject const& json) override {
        TestModel::load(json);
        refusedByLoad_ = json.value("refuse").toBool();
    }
    QJsonObject save() const override {
        QJsonObject json = TestModel::save();
        json["refuse"] = refuseOnLoad;
        return json;
    }

    static inline bool refuseAll = false;
    bool refuseOnLoad = false;

private:
    bool refusedByLoad_ = false;
};

}  // namespace nodegraph::test
