#include "mainwindow/params_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPanelSpacing = 3;

QWidget* emptySlot() {
    auto* slot = new QWidget;
    slot->setFixedHeight(ParamsArea::kSlotHeight);
    return slot;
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
    setWidget(page_);
}

void ParamsArea::showEntries(const std::vector<Entry>& entries) {
    const auto listed = [&entries](unsigned editorId) {
        return std::find_if(entries.begin(), entries.end(),
                            [editorId](const Entry& entry) { return entry.editorId == editorId; });
    };
    for (auto slot = slots_.begin(); slot != slots_.end();) {
        const auto entry = listed(slot->entry.editorId);
        if (entry == entries.end()) {
            dropSlot(*slot);
            slot = slots_.erase(slot);
            continue;
        }
        if (entry->engineId != slot->entry.engineId) {
            // The node came back as another engine node: its panel is built anew in place.
            QWidget* empty = emptySlot();
            delete layout_->replaceWidget(slot->widget, empty);
            delete slot->widget;
            *slot = {*entry, empty, false};
        }
        ++slot;
    }
    for (const Entry& entry : entries) {
        const bool shown = std::any_of(slots_.begin(), slots_.end(), [&entry](const Slot& slot) {
            return slot.entry.editorId == entry.editorId;
        });
        if (!shown) {
            slots_.push_back({entry, emptySlot(), false});
            layout_->addWidget(slots_.back().widget);
        }
    }
    stretchLast();
    buildVisible();
}

void ParamsArea::rebuildEntries(const std::vector<Entry>& entries) {
    for (Slot& slot : slots_) {
        dropSlot(slot);
    }
    slots_.clear();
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
    return index < slots_.size() && slots_[index].built ? slots_[index].widget : nullptr;
}

void ParamsArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    scheduleBuild();
}

void ParamsArea::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

bool ParamsArea::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    // Panels that shrank can bring unbuilt places into view.
    if (watched == page_ && event->type() == QEvent::Resize) {
        scheduleBuild();
    }
    return handled;
}

void ParamsArea::buildVisible() {
    buildScheduled_ = false;
    const int top = verticalScrollBar()->value();
    const int bottom = top + std::max(viewport()->height(), 1);
    int y = 0;
    for (size_t i = 0; i < slots_.size() && (i == 0 || y < bottom); ++i) {
        Slot& slot = slots_[i];
        if (!slot.built && y + kSlotHeight > top) {
            QWidget* panel = builder_ ? builder_(slot.entry) : nullptr;
            if (panel == nullptr) {
                panel = new QWidget;
            }
            // A panel keeps at least the height its rows ask for; the area scrolls instead.
            panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
            delete layout_->replaceWidget(slot.widget, panel);
            delete slot.widget;
            slot.widget = panel;
            slot.built = true;
        }
        y += (slot.built ? slot.widget->sizeHint().height() : kSlotHeight) + kPanelSpacing;
    }
}

void ParamsArea::scheduleBuild() {
    if (buildScheduled_) {
        return;
    }
    buildScheduled_ = true;
    QTimer::singleShot(0, this, [this] { buildVisible(); });
}

void ParamsArea::dropSlot(Slot& slot) {
    layout_->removeWidget(slot.widget);
    delete slot.widget;
    slot.widget = nullptr;
}

void ParamsArea::stretchLast() {
    for (int i = 0; i < layout_->count(); ++i) {
        layout_->setStretch(i, i + 1 == layout_->count() ? 1 : 0);
    }
}
