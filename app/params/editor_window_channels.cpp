/*
 * Decides which channels of a node the editor lists and which of them the curve view shows.
 * setTarget points the window at a node, and refresh brings the current one up to date. Both rely
 * on collectChannels for the entries, which rebuildChannelList turns into list items. loadCurves
 * makes a curve for each selected item by matching its key text against channels_, so in setTarget
 * the list has to be rebuilt first.
 */
#include <QFont>
#include <QListWidget>
#include <QSet>

#include "params/curve_view.h"
#include "params/editor_window.h"
#include "params/key_functions.h"

namespace Anim {

QList<int> EditorWindow::componentCounts() const {
    QList<int> counts;
    for (const ChannelEntry& channel : channels(view_->session, view_->node)) {
        if (channel.parm >= counts.size()) {
            counts.resize(channel.parm + 1, 0);
        }
        // The count is the highest component plus one, so a parameter with channels for components
        // 0 and 2 counts as 3. Indexes without a channel hold 0.
        counts[channel.parm] = qMax(counts[channel.parm], channel.component + 1);
    }
    return counts;
}

void EditorWindow::setTarget(unsigned session, int node, int parm, int component) {
    const bool nodeChanged = node != view_->node;
    view_->session = session;
    view_->node = node;
    // The focused channel and the selected keys belong to the old node and mean nothing on the new
    // one.
    if (nodeChanged) {
        focusKey_.clear();
        view_->selection.clear();
    }
    // Stays empty when parm is negative, and rebuildChannelList then restores the earlier
    // selection instead.
    QString focus;
    bool frame = nodeChanged;
    if (parm >= 0) {
        focusKey_ = channelKey(parm, component);
        focus = focusKey_;
        frame = true;
    }
    rebuildChannelList(focus);
    loadCurves(frame);
}

QList<ChannelEntry> EditorWindow::collectChannels() const {
    QList<ChannelEntry> result;
    if (view_->node < 0) {
        return result;
    }
    for (const ChannelEntry& channel : channels(view_->session, view_->node)) {
        // The focused channel is listed even without keys, so a parameter opened here shows up
        // before its first key is set.
        if (channelKey(channel.parm, channel.component) == focusKey_ ||
            keyCount(view_->session, view_->node, channel.parm, channel.component) >= 1) {
            result.append(channel);
        }
    }
    return result;
}

void EditorWindow::rebuildChannelList(const QString& focus) {
    // The selection is kept as key texts because clear() deletes the items.
    QSet<QString> remembered;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        remembered.insert(item->data(Qt::UserRole).toString());
    }
    rebuildingList_ = true;
    list_->clear();
    channels_ = collectChannels();
    const QList<int> counts = componentCounts();
    for (const ChannelEntry& channel : channels_) {
        auto* item = new QListWidgetItem(channel.label, list_);
        item->setData(Qt::UserRole, channelKey(channel.parm, channel.component));
        item->setForeground(channelColor(channel.component, counts.value(channel.parm) > 1));
        // Only the focused channel can get here without keys, and italics mark it.
        if (keyCount(view_->session, view_->node, channel.parm, channel.component) == 0) {
            QFont font = item->font();
            font.setStyle(QFont::StyleItalic);
            item->setData(Qt::FontRole, font);
        }
    }
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QString key = item->data(Qt::UserRole).toString();
        item->setSelected(focus.isEmpty() ? remembered.contains(key) : key == focus);
    }
    // Nothing matched, as can happen after a move to another node, so all channels are shown.
    if (list_->selectedItems().isEmpty()) {
        list_->selectAll();
    }
    rebuildingList_ = false;
}

void EditorWindow::loadCurves(bool frame) {
    const QList<int> counts = componentCounts();
    QSet<QString> selected;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        selected.insert(item->data(Qt::UserRole).toString());
    }
    view_->curves.clear();
    // Selected keys are stored as indexes into curves, so they go together with them.
    view_->selection.clear();
    for (const ChannelEntry& channel : channels_) {
        if (!selected.contains(channelKey(channel.parm, channel.component))) {
            continue;
        }
        CurveView::Curve curve;
        curve.parm = channel.parm;
        curve.component = channel.component;
        curve.name = channel.name;
        curve.label = channel.label;
        curve.integer = channel.integer;
        curve.color = channelColor(channel.component, counts.value(channel.parm) > 1);
        view_->curves.append(curve);
    }
    // The curves made above have no keys yet, so these are read before the view is framed and the
    // fields are filled.
    view_->reloadKeys();
    if (frame) {
        view_->frameAll();
    }
    updateKeyFields();
}

void EditorWindow::refresh() {
    const QList<ChannelEntry> current = collectChannels();
    bool changed = current.size() != channels_.size();
    // A different size has already set changed, so the loop indexes channels_ only when both lists
    // are equally long. Parameter, component and order are compared; a new label alone does not
    // rebuild the list.
    for (qsizetype i = 0; !changed && i < current.size(); ++i) {
        changed = current[i].parm != channels_[i].parm || current[i].component != channels_[i].component;
    }
    if (changed) {
        rebuildChannelList(QString());
    }
    view_->reloadKeys();
    updateKeyFields();
}

}  // namespace Anim
