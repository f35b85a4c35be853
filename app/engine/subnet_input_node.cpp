/*
 * Labels a subnetwork's input node with text that the subnetwork's own parameters hold. The label
 * is cached in label_, and refreshFromEngine reads it again and requests an update only when it
 * changed.
 */
#include "engine/subnet_input_node.h"

#include <optional>

#include "engine/capi.h"
#include "engine/engine_interface.h"

// The base class is constructed before label_, so subnetLabel can already use path() and nodeId().
SubnetInputNode::SubnetInputNode(NodeModelContext* context)
    : NodeDataModel("subnetinput", context), label_(subnetLabel()) {}

QString SubnetInputNode::subnetLabel() const {
    // The engine names a subnetwork's input nodes "1" to "4".
    const QString number = path().section(QLatin1Char('/'), -1);
    const QString fallback = QStringLiteral("Sub-Network Input #%1").arg(number);
    if (!engine()) {
        return fallback;
    }
    const CApi api(engine()->getSession());
    const std::optional<ZV_NodeInfo> input = api.nodeInfo(nodeId());
    if (!input) {
        return fallback;
    }
    // An input whose path ends in /2 looks for the parameter label2 on its parent node, not on
    // itself.
    const QString name = QStringLiteral("label") + number;
    for (const ZV_ParmInfo& parm : api.parmRecords(input->parentId)) {
        if (api.text(parm.nameHandle) == name) {
            const QString text = api.stringValue(input->parentId, parm.stringValueStart);
            return text.isEmpty() ? fallback : text;
        }
    }
    return fallback;
}

void SubnetInputNode::refreshFromEngine() {
    NodeDataModel::refreshFromEngine();
    const QString label = subnetLabel();
    if (label != label_) {
        label_ = label;
        Q_EMIT requestNodeUpdate();
    }
}
