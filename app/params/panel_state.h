// The record of one built body of parameter rows, shared by the body and its row callbacks.
#pragma once

#include <QList>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace ParamsPanel {

struct FolderTab {
    QPointer<QTabWidget> tabs;
    int index = -1;
};

struct PanelState {
    unsigned session = 0;
    int node = -1;
    // The widgets of each parameter's row, by parameter id.
    std::map<int, QList<QPointer<QWidget>>> rows;
    // The tab that shows each tab or radio folder, by parameter id.
    std::map<int, FolderTab> folderTabs;
    // The node's parameter count when the body was built.
    int parmCount = 0;
    std::function<void()> rebuild;
    // Set once a rebuild was requested; the state does nothing from then on.
    bool rebuildRequested = false;
    std::vector<std::function<void()>> refreshers;

    // Brings the body up to date: values through the refreshers, hidden and disabled rows
    // and tabs from the parameter records; rebuilds instead when the parameter count changed.
    void refresh();
};

}  // namespace ParamsPanel
