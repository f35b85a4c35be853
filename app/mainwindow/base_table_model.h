// The spreadsheet model that the view and the window know: one row per element
// of the chosen owner, one column per attribute component or group.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class BaseTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum AttributesOwner { Points = 0, Vertices = 1, Primitives = 2, Detail = 3 };

    using QAbstractTableModel::QAbstractTableModel;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    virtual void setNode(int node) = 0;

    int currentNode() const { return currentNode_; }
    AttributesOwner owner() const { return owner_; }
    void setOwner(AttributesOwner owner) { owner_ = owner; }

public slots:
    void updateCurrentNode();

protected:
    std::vector<QString> headerLabels_;
    int currentNode_ = -1;
    AttributesOwner owner_ = Points;
};
