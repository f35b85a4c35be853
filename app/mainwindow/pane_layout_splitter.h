// The splitter of the parameter and graph panes; a button on its handle swaps
// between parameters above the graph and graph beside the parameters.
#pragma once

#include <QList>
#include <QSplitter>

class QToolButton;

class PaneLayoutSplitter : public QSplitter {
public:
    PaneLayoutSplitter(QWidget* parent, int firstWeight, int secondWeight);

    void toggleLayout();

protected:
    QSplitterHandle* createHandle() override;

private:
    static void styleButton(QToolButton* button, Qt::Orientation orientation);
    QList<int> fitted(const QList<int>& sizes) const;

    QList<int> verticalSizes_;
    QList<int> horizontalSizes_;
};
