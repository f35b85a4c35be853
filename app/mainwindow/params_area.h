// The window's parameter area: one panel per selected node, stacked in one scroll area,
// so that any number of panels leaves the window its size. A panel is built when its
// place first comes into view; until then an empty slot of a nominal height holds it.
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
        bool operator==(const Entry&) const = default;
    };
    // Builds the panel of an entry; null when there is none.
    using Builder = std::function<QWidget*(const Entry& entry)>;

    // The height an unbuilt slot stands for.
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
    struct Slot {
        Entry entry;
        // The panel once built, else the empty slot.
        QWidget* widget = nullptr;
        bool built = false;
    };

    // Builds the panels whose places are in view (the first always).
    void buildVisible();
    void scheduleBuild();
    void dropSlot(Slot& slot);
    // Lets the last panel take the room left below the others.
    void stretchLast();

    Builder builder_;
    QWidget* page_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<Slot> slots_;
    bool buildScheduled_ = false;
};
