// The parameter interface editor: a modal dialog that adds, orders, edits and removes the
// spare parameters of one engine node.
#pragma once

#include <functional>

class QWidget;

namespace ParamsPanel {

// Runs the editor for node modally over parent. applied runs after each Apply that changed
// the node; it may be empty.
void editParameterInterface(unsigned session, int node, QWidget* parent,
                            const std::function<void()>& applied);

}  // namespace ParamsPanel
