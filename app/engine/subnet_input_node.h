// The model of a subnetwork's inner input node: its own label, no display flag,
// never deleted or copied by the user.
#pragma once

#include "engine/node_data_model.h"

class SubnetInputNode : public NodeDataModel {
    Q_OBJECT

public:
    explicit SubnetInputNode(NodeModelContext* context);

    QString caption() const override { return label_; }
    bool hasDisplayFlag() const override { return false; }
    bool isNodeDeletable() const override { return false; }
    QString label() const override { return label_; }
    QString typeLabel() const override { return QStringLiteral("input"); }
    bool isSubnet() const override { return false; }

    void refreshFromEngine() override;

    // "Sub-Network Input #n" for input node n; the engine offers no parameter
    // reads yet through which the subnetwork's own input label would come.
    QString subnetLabel() const;

private:
    QString label_;
};
