/*
 * Switches two panes between a stacked and a side-by-side arrangement. A button placed on the
 * splitter handle triggers the switch, which reverses the pane order, turns the orientation and
 * brings back the sizes last used there. Each orientation has its own size list, in the pane order
 * of that orientation. The code counts on exactly two panes.
 */
#include "mainwindow/pane_layout_splitter.h"

#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdint>

// The weights serve the horizontal arrangement until toggleLayout first leaves it and stores real
// sizes.
PaneLayoutSplitter::PaneLayoutSplitter(QWidget* parent, int firstWeight, int secondWeight)
    : QSplitter(parent), horizontalSizes_{firstWeight, secondWeight} {}

// Icon and tip show the arrangement a click leads to, not the current one.
void PaneLayoutSplitter::styleButton(QToolButton* button, Qt::Orientation orientation) {
    if (orientation == Qt::Vertical) {
        button->setFixedSize(18, 10);
        button->setIcon(QIcon(":/icons/panes_horizontal.svg"));
        const QString tip = QSplitter::tr("Graph on the left, parameters on the right");
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    } else {
        button->setFixedSize(10, 18);
        button->setIcon(QIcon(":/icons/panes_vertical.svg"));
        const QString tip = QSplitter::tr("Parameters above the graph");
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
}

QSplitterHandle* PaneLayoutSplitter::createHandle() {
    auto* handle = new QSplitterHandle(orientation(), this);
    auto* button = new QToolButton(handle);
    button->setObjectName("paneLayoutButton");
    button->setIconSize(QSize(8, 8));
    button->setStyleSheet("QToolButton { padding: 0px; }");
    button->setAutoRaise(true);
    // Otherwise the button would inherit the handle's resize cursor.
    button->setCursor(Qt::ArrowCursor);
    auto* layout = new QVBoxLayout(handle);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignTop);
    styleButton(button, orientation());
    connect(button, &QToolButton::clicked, this, &PaneLayoutSplitter::toggleLayout);
    return handle;
}

// Reads the current orientation, so it must run after setOrientation. With a width of 805, a
// handle of 5 and two panes, room is 800 and {1, 1} becomes {400, 400}. The 64-bit product can't
// overflow, and a total of 0 returns early instead of dividing.
QList<int> PaneLayoutSplitter::fitted(const QList<int>& sizes) const {
    // Saved sizes are proportions: scaled to the room of the new orientation, so that
    // the starting {1, 1} splits it evenly instead of handing it all to the stretching pane.
    const int room = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth() * (count() - 1);
    int64_t total = 0;
    for (int size : sizes) {
        total += size;
    }
    if (total <= 0 || room <= 0 || total == room) {
        return sizes;
    }
    QList<int> scaled;
    for (int size : sizes) {
        scaled.append(static_cast<int>(static_cast<int64_t>(size) * room / total));
    }
    return scaled;
}

void PaneLayoutSplitter::toggleLayout() {
    QList<int> restored;
    Qt::Orientation next;
    if (orientation() == Qt::Vertical) {
        verticalSizes_ = sizes();
        next = Qt::Horizontal;
        restored = horizontalSizes_;
    } else {
        horizontalSizes_ = sizes();
        next = Qt::Vertical;
        restored = verticalSizes_;
    }
    setUpdatesEnabled(false);
    // Inserting a widget the splitter already holds moves it, so the second pane becomes the
    // first.
    insertWidget(0, widget(1));
    setOrientation(next);
    // The graph pane gets the stretch in both cases: it is first when horizontal and second when
    // vertical.
    if (next == Qt::Horizontal) {
        setStretchFactor(0, 1);
        setStretchFactor(1, 0);
    } else {
        setStretchFactor(0, 0);
        setStretchFactor(1, 1);
    }
    setSizes(fitted(restored));
    // createHandle styled the buttons for the orientation of that time, so they need restyling.
    for (int i = 0; i < count(); ++i) {
        if (auto* button = handle(i)->findChild<QToolButton*>()) {
            styleButton(button, next);
        }
    }
    setUpdatesEnabled(true);
}
