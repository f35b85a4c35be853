/*
 * Refreshes a built body in place, or asks for a new one when the node's parameter count no longer
 * matches. Values come first, through the refreshers; then one pass over the records applies
 * visibility and enabling to the tab or row widgets filed under each parameter id.
 */
#include "params/panel_state.h"

#include <optional>

#include "engine/capi.h"

namespace ParamsPanel {

void PanelState::refresh() {
    if (rebuildRequested) {
        return;
    }
    const CApi api(session);
    const std::optional<ZV_NodeInfo> info = api.nodeInfo(node);
    if (!info) {
        return;
    }
    if (info->parmCount != parmCount && rebuild) {
        // Set before the call, so a refresh() reached from inside the rebuild returns at once.
        rebuildRequested = true;
        // The rebuild replaces the body that owns this state; keep the function alive while it runs.
        const std::function<void()> rebuildNow = rebuild;
        rebuildNow();
        return;
    }
    for (const std::function<void()>& refresher : refreshers) {
        refresher();
    }
    for (const ZV_ParmInfo& record : api.parmRecords(node)) {
        const bool visible = record.hidden == 0;
        const bool enabled = record.disabled == 0;
        const auto tab = folderTabs.find(record.id);
        // The QPointer turns null when its tab widget is deleted; the record is then looked up in
        // rows.
        if (tab != folderTabs.end() && tab->second.tabs) {
            QTabWidget* tabs = tab->second.tabs;
            if (tabs->isTabVisible(tab->second.index) != visible) {
                tabs->setTabVisible(tab->second.index, visible);
            }
            if (tabs->isTabEnabled(tab->second.index) != enabled) {
                tabs->setTabEnabled(tab->second.index, enabled);
            }
            continue;
        }
        const auto row = rows.find(record.id);
        if (row == rows.end()) {
            continue;
        }
        for (const QPointer<QWidget>& widget : row->second) {
            if (!widget) {
                continue;
            }
            // Only changes reach the widgets: most refreshes change nothing here.
            if (widget->isHidden() == visible) {
                widget->setVisible(visible);
            }
            // Tests the widget's own disabled flag, not isEnabled(), which is also false under a
            // disabled parent and would make setEnabled() run on each refresh.
            if (widget->testAttribute(Qt::WA_ForceDisabled) == enabled) {
                widget->setEnabled(enabled);
            }
        }
    }
}

}  // namespace ParamsPanel
