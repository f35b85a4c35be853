// The material library controller. This build ships no library: the list stays
// empty and the library buttons are disabled.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "viewport/material.h"

class QListWidget;
class QToolButton;
class QWidget;

class MaterialPanel : public QObject {
    Q_OBJECT

public:
    MaterialPanel(QListWidget* list, QToolButton* save, QToolButton* load, QToolButton* add,
                  QToolButton* remove, QObject* parent = nullptr);

    // The material editor page, a child of parent.
    QWidget* createEditor(QWidget* parent);

signals:
    void libraryChanged(const QHash<QString, Material>& library);
};
