/*
 * Holds the default state of a node model: its own copy of the node style, a validation state and
 * a processing status. The status selects one of the icons in that style, which
 * processingStatusIcon renders and setStatusIcon replaces through the same lookup. The setters
 * store values and emit no signal themselves, so a caller that wants a repaint must request it.
 */
#include "nodeeditor/node_delegate_model.h"

#include "nodeeditor/style_collection.h"

namespace nodegraph {

namespace {

// The style's icon for a status, or null for NoStatus and unknown values.
template <typename S>
auto statusIconSlot(S& style, NodeProcessingStatus status) -> decltype(&style.statusUpdated) {
    // S is deduced as const or non-const, so the same switch gives a read-only pointer to
    // processingStatusIcon and a writable one to setStatusIcon.
    switch (status) {
        case NodeProcessingStatus::Updated:
            return &style.statusUpdated;
        case NodeProcessingStatus::Processing:
            return &style.statusProcessing;
        case NodeProcessingStatus::Pending:
            return &style.statusPending;
        case NodeProcessingStatus::Empty:
            return &style.statusEmpty;
        case NodeProcessingStatus::Failed:
            return &style.statusFailed;
        case NodeProcessingStatus::Partial:
            return &style.statusPartial;
        default:
            return nullptr;
    }
}

}  // namespace

NodeDelegateModel::NodeDelegateModel() : nodeStyle_(StyleCollection::nodeStyle()) {}

QJsonObject NodeDelegateModel::save() const {
    QJsonObject json;
    json["model-name"] = name();
    return json;
}

ConnectionPolicy NodeDelegateModel::portConnectionPolicy(PortType portType, PortIndex) const {
    // Every port type other than Out gets One.
    return portType == PortType::Out ? ConnectionPolicy::Many : ConnectionPolicy::One;
}

void NodeDelegateModel::setNodeStyle(NodeStyle const& style) {
    nodeStyle_ = style;
}

void NodeDelegateModel::setValidationState(NodeValidationState const& validationState) {
    validationState_ = validationState;
}

void NodeDelegateModel::setNodeProcessingStatus(NodeProcessingStatus status) {
    processingStatus_ = status;
}

QPixmap NodeDelegateModel::processingStatusIcon() const {
    // Reads the stored status directly, so overriding processingStatus() does not alter the
    // picture.
    QIcon const* icon = statusIconSlot(nodeStyle_, processingStatus_);
    if (icon == nullptr) {
        return QPixmap();
    }
    int const side = nodeStyle_.processingIconStyle.resolution;
    return icon->pixmap(side, QIcon::Normal, QIcon::Off);
}

void NodeDelegateModel::setStatusIcon(NodeProcessingStatus status, QPixmap const& pixmap) {
    // A status without an icon slot, such as NoStatus, is ignored.
    if (QIcon* icon = statusIconSlot(nodeStyle_, status)) {
        *icon = QIcon(pixmap);
    }
}

void NodeDelegateModel::setStatusIconStyle(ProcessingIconStyle const& style) {
    nodeStyle_.processingIconStyle = style;
}

void NodeDelegateModel::setBackgroundColor(QColor const& color) {
    nodeStyle_.setBackgroundColor(color);
}

}  // namespace nodegraph
