// The body of parameter rows of one node: built from the engine's parameter list,
// replaced in place (keeping open tabs, sections and the scroll position) when the list changes.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ParamsPanel {

// The refresh entry of one body, named "ParmsRefresher".
class PanelRefresher : public QObject {
public:
    using QObject::QObject;

    std::function<void()> refreshAction;
};

// A new body ("ParmsBody", no parent) for node; hook is the panel change hook.
QWidget* buildParmsBody(unsigned session, int node, const QString& nodePath, std::function<void(int)> hook);

// Replaces body, which stands in a box layout of its parent, by a new one built from the arguments.
void replaceParmsBody(QWidget* body, unsigned session, int node, const QString& nodePath,
                      std::function<void(int)> hook);

}  // namespace ParamsPanel
