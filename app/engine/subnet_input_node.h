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

    // The subnetwork's "label<n>" text for input node n; "Sub-Network Input #n" when that
    // parameter is missing or empty or cannot be read.
    QString subnetLabel() const;

private:
    QString label_;
};
