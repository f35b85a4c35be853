// The parameter panel of an engine node. The engine offers no parameter access
// yet, so no panel is built and there is none to refresh.
#pragma once

#include <functional>

class QWidget;

// The panel of node as a child of parent, or null when none is built.
QWidget* createParameterPanel(unsigned session, int node, QWidget* parent,
                              const std::function<void(int)>& changed,
                              const std::function<void(int)>& renamed,
                              const std::function<void(int)>& exportAsset);

// Re-reads every parameter panel found under root.
void refreshParameterPanel(QWidget* root);
