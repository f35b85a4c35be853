#include "engine/subnet_input_node.h"

SubnetInputNode::SubnetInputNode(NodeModelContext* context)
    : NodeDataModel("subnetinput", context), label_(subnetLabel()) {}

QString SubnetInputNode::subnetLabel() const {
    return QStringLiteral("Sub-Network Input #%1").arg(path().section(QLatin1Char('/'), -1));
}

void SubnetInputNode::refreshFromEngine() {
    NodeDataModel::refreshFromEngine();
    const QString label = subnetLabel();
    if (label != label_) {
        label_ = label;
        Q_EMIT requestNodeUpdate();
    }
}
