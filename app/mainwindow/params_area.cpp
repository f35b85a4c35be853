/*
 * Shows a stack of parameter panels and builds them lazily. showEntries brings the slots in line
 * with the wanted entries, and buildVisible then replaces the empty spaces that are in view with
 * real panels from the builder. Scrolling runs buildVisible directly, while resizes go through
 * scheduleBuild, which merges them into one pass. Slot index and layout index must stay equal, so
 * each change to one list is matched in the other. Panels that are scroll areas are kept as tall
 * as their rows through an event filter.
 */
#include "mainwindow/params_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPanelSpacing = 3;

QSpacerItem* emptySlot() {
    return new QSpacerItem(0, ParamsArea::kSlotHeight, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

}  // namespace

ParamsArea::ParamsArea(Builder builder, QWidget* parent) : QScrollArea(parent), builder_(std::move(builder)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_ = new QWidget;
    layout_ = new QVBoxLayout(page_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kPanelSpacing);
    // The area takes ownership of the page, and QScrollArea installs itself as the page's event
    // filter, which is why eventFilter sees page_ without a call here.
    setWidget(page_);
}

// Order follows what is already shown: with 1, 2, 3 on display, a request for 4, 3, 1 gives 1, 3,
// 4. An editor id listed twice gets one panel.
void ParamsArea::showEntries(const std::vector<Entry>& entries) {
    const auto listed = [&entries](unsigned editorId) {
        return std::find_if(entries.begin(), entries.end(),
                            [editorId](const Entry& entry) { return entry.editorId == editorId; });
    };
    for (size_t i = 0; i < slots_.size();) {
        const auto entry = listed(slots_[i].entry.editorId);
        if (entry == entries.end()) {
            // Comes before the erase because dropSlot still reads the slot. The index is not
            // advanced, as the next slot moves into this place.
            dropSlot(static_cast<int>(i));
            slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (entry->engineId != slots_[i].entry.engineId) {
            // The node came back as another engine node: its panel is built anew in place.
            dropSlot(static_cast<int>(i));
            // dropSlot took the layout item away; the new space keeps the later indices matched.
            layout_->insertItem(static_cast<int>(i), emptySlot());
            slots_[i] = {*entry, nullptr};
        }
        ++i;
    }
    for (const Entry& entry : entries) {
        const bool shown = std::any_of(slots_.begin(), slots_.end(), [&entry](const Slot& slot) {
            return slot.entry.editorId == entry.editorId;
        });
        if (!shown) {
            slots_.push_back({entry, nullptr});
            layout_->addItem(emptySlot());
        }
    }
    stretchLast();
    buildVisible();
}

void ParamsArea::rebuildEntries(const std::vector<Entry>& entries) {
    while (!slots_.empty()) {
        // Going from the end leaves the indices of the remaining slots unchanged.
        dropSlot(static_cast<int>(slots_.size()) - 1);
        slots_.pop_back();
    }
    showEntries(entries);
}

std::vector<ParamsArea::Entry> ParamsArea::entries() const {
    std::vector<Entry> shown;
    shown.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        shown.push_back(slot.entry);
    }
    return shown;
}

QWidget* ParamsArea::panelAt(size_t index) const {
    return index < slots_.size() ? slots_[index].panel : nullptr;
}

void ParamsArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    scheduleBuild();
}

void ParamsArea::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    // Runs at once instead of being scheduled, so a panel is there in the same step that scrolls
    // it into view.
    buildVisible();
}

bool ParamsArea::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == page_) {
        // Panels that shrank can bring unbuilt places into view.
        if (type == QEvent::Resize) {
            scheduleBuild();
        }
        return handled;
    }
    // The rows of a scroll-area panel changed, or its width did.
    if (type == QEvent::LayoutRequest || type == QEvent::Resize) {
        // The rows' parent is the viewport, whose parent is the scroll area. Only the nearest
        // scroll area is looked at, and it is fitted only if the watched widget is its content.
        for (QObject* owner = watched->parent(); owner != nullptr; owner = owner->parent()) {
            if (auto* panel = qobject_cast<QScrollArea*>(owner)) {
                if (panel != this && panel->widget() == watched) {
                    fitPanel(panel);
                }
                break;
            }
        }
    }
    return handled;
}

// Walks down adding up least heights until it passes the lower edge. In a viewport of 300 at
// scroll 0, two panels of 200 each give y = 200, then 200 + 3 + 200 = 403, so a third is not
// built. At scroll 250 with nothing built, the places 0 to 120 and 120 to 240 are passed over and
// the one at 240 is built.
void ParamsArea::buildVisible() {
    // Cleared first, so that resizes caused by the building below can schedule another pass.
    buildScheduled_ = false;
    const int top = verticalScrollBar()->value();
    const int bottom = top + std::max(viewport()->height(), 1);
    int y = 0;
    bool panelAbove = false;
    for (size_t i = 0; i < slots_.size() && (i == 0 || y < bottom); ++i) {
        Slot& slot = slots_[i];
        if (slot.panel == nullptr && y + kSlotHeight > top) {
            QWidget* panel = builder_ ? builder_(slot.entry, page_) : nullptr;
            if (panel == nullptr) {
                // A blank widget fills the slot when there is no panel; with a null one the
                // builder would be asked again on every pass.
                panel = new QWidget(page_);
            }
            // A panel keeps at least the height its rows ask for; the area scrolls instead.
            panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
            if (auto* scroll = qobject_cast<QScrollArea*>(panel); scroll != nullptr && scroll->widget()) {
                scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->widget()->installEventFilter(this);
                fitPanel(scroll);
            }
            // takeAt hands over the item, so the space is deleted here and the panel goes in at
            // the same index.
            delete layout_->takeAt(static_cast<int>(i));
            layout_->insertWidget(static_cast<int>(i), panel);
            // Shown at once, so that the layout counts it from now on.
            if (page_->isVisible()) {
                panel->show();
            }
            slot.panel = panel;
        }
        // Places above the room left stand at their least heights; the layout spaces the
        // panels but not the empty places.
        if (slot.panel != nullptr) {
            y += panelAbove ? kPanelSpacing : 0;
            panelAbove = true;
        }
        y += layout_->itemAt(static_cast<int>(i))->minimumSize().height();
    }
}

void ParamsArea::scheduleBuild() {
    if (buildScheduled_) {
        return;
    }
    buildScheduled_ = true;
    // Runs once control is back in the event loop. With this as context, the call is dropped if
    // the area is destroyed first.
    QTimer::singleShot(0, this, [this] { buildVisible(); });
}

void ParamsArea::dropSlot(int index) {
    // Deleting a layout item doesn't delete its widget, so the panel is deleted separately; for an
    // unbuilt slot that is a null pointer and does nothing. The slot itself stays for the caller
    // to erase or refill.
    delete layout_->takeAt(index);
    delete slots_[static_cast<size_t>(index)].panel;
    slots_[static_cast<size_t>(index)].panel = nullptr;
}

void ParamsArea::fitPanel(QScrollArea* panel) {
    const QWidget* rows = panel->widget();
    const int width = panel->viewport()->width();
    int height = std::max(rows->sizeHint().height(), rows->minimumSizeHint().height());
    // Rows with wrapping content can need more height at the current width than their size hint
    // says.
    if (rows->hasHeightForWidth()) {
        height = std::max(height, rows->heightForWidth(width));
    }
    // The frame takes room above and below: rows of 240 with a frame of 1 need 242.
    panel->setMinimumHeight(height + 2 * panel->frameWidth());
}

void ParamsArea::stretchLast() {
    // Goes over all items, since a formerly last one may still have its stretch of 1.
    for (int i = 0; i < layout_->count(); ++i) {
        layout_->setStretch(i, i + 1 == layout_->count() ? 1 : 0);
    }
}
