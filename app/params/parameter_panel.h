// The parameter panel of one engine node: a scroll area around the "ParmPanel" widget
// with the header (renamable name, path), the cook messages and the body of rows.
#pragma once

#include <functional>

class QLabel;
class QVBoxLayout;
class QWidget;

// The panel of node as a scroll area, a child of parent. changed runs after every edit made
// in the panel, renamed after the node was renamed; the export button exists only with
// exportAsset. Each hook gets the node id.
QWidget* createParameterPanel(unsigned session, int node, QWidget* parent,
                              const std::function<void(int)>& changed,
                              const std::function<void(int)>& renamed,
                              const std::function<void(int)>& exportAsset);

// Brings every parameter body under panel up to date in place.
void refreshParameterPanel(QWidget* panel);

// Shows the node's warnings and errors in label, one coloured line each; hidden when none.
void showCookMessages(QLabel* label, QWidget* panel, unsigned session, int node);

// Replaces the "ParmsBody" item of the panel's layout by a freshly built body.
void rebuildParmsBody(QVBoxLayout* layout, unsigned session, int node, const std::function<void(int)>& hook);
