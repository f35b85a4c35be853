// The window's parameter area: one panel per selected node, stacked in one scroll area,
// so that any number of panels leaves the window its size. A panel is built when its
// place first comes into view; until then an empty space of a nominal height stands for it.
#pragma once

#include <QScrollArea>
#include <functional>
#include <vector>

class QVBoxLayout;

class ParamsArea : public QScrollArea {
public:
    // A node whose panel the area shows: the editor id names the panel, the engine id is
    // the node the panel was built for.
    struct Entry {
        unsigned editorId = 0;
        int engineId = -1;
    };
    // Builds the panel of an entry as a child of parent; null when there is none. A panel
    // that is a scroll area shows all of its rows: the area scrolls instead.
    using Builder = std::function<QWidget*(const Entry& entry, QWidget* parent)>;

    // The height of the space that stands for an unbuilt panel.
    static constexpr int kSlotHeight = 120;

    explicit ParamsArea(Builder builder, QWidget* parent = nullptr);

    // Shows the panels of entries: shown panels whose entry is still listed stay where they
    // are, the others are dropped, and the new entries follow in their order.
    void showEntries(const std::vector<Entry>& entries);
    // Drops every panel and shows the entries anew.
    void rebuildEntries(const std::vector<Entry>& entries);

    // The shown entries, top to bottom.
    std::vector<Entry> entries() const;
    // The panel of the entry at index, null while it is not built.
    QWidget* panelAt(size_t index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Slot i is item i of the layout: the panel once built, before that an empty space.
    struct Slot {
        Entry entry;
        QWidget* panel = nullptr;
    };

    // Builds the panels whose places are in view (the first always).
    void buildVisible();
    void scheduleBuild();
    // Takes item index out of the layout and deletes its panel.
    void dropSlot(int index);
    // Gives a scroll-area panel the height of all its rows.
    void fitPanel(QScrollArea* panel);
    // Lets the last panel take the room left below the others.
    void stretchLast();

    Builder builder_;
    QWidget* page_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<Slot> slots_;
    bool buildScheduled_ = false;
};
