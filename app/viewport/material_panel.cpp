#include "viewport/material_panel.h"

#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

MaterialPanel::MaterialPanel(QListWidget* list, QToolButton* save, QToolButton* load, QToolButton* add,
                             QToolButton* remove, QObject* parent)
    : QObject(parent) {
    list->clear();
    for (QToolButton* button : {save, load, add, remove}) {
        button->setEnabled(false);
    }
}

QWidget* MaterialPanel::createEditor(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("materialEditor");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}
