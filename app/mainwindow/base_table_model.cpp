/*
 * Serves the spreadsheet's headers from headerLabels_ and shows none while currentNode_ is
 * negative, which means that no node is chosen.
 */
#include "mainwindow/base_table_model.h"

int BaseTableModel::columnCount(const QModelIndex&) const {
    return currentNode_ < 0 ? 0 : static_cast<int>(headerLabels_.size());
}

QVariant BaseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || currentNode_ < 0) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return QString::number(section);
    }
    if (section < 0 || section >= static_cast<int>(headerLabels_.size())) {
        return {};
    }
    return headerLabels_[static_cast<size_t>(section)];
}

// Passes -1 on too, so setNode must accept a negative id.
void BaseTableModel::updateCurrentNode() {
    setNode(currentNode_);
}
