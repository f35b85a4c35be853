/*
 * Builds the pieces a parameter panel is laid out from. newGrid() sets up the two-column grid,
 * addRow() and addSpanning() append to it, and the two folder builders nest a fresh grid in a
 * spanning row and return it for the folder's own rows. Widgets are created without a parent and
 * get one when the layout of an owner takes them.
 */
#include "params/panel_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ParamsPanel {

namespace {

QIcon radioIcon(bool on) {
    QIcon icon;
    // One pixmap per device pixel ratio, 9, 18 and 27 pixels wide, keeps the icon sharp on scaled
    // screens. The ratio is set before painting, so the coordinates below stay in a 9 by 9 space
    // for all three.
    for (int ratio = 1; ratio <= 3; ++ratio) {
        QPixmap pixmap(9 * ratio, 9 * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor("#5a5a5a"), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor("#131313"));
        // The half-pixel inset lets the 1-wide outline fill 0 to 9 without being cut.
        painter.drawEllipse(QRectF(0.5, 0.5, 8, 8));
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor("#e0e0e0"));
            painter.drawEllipse(QRectF(2.5, 2.5, 4, 4));
        }
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

const QIcon& radioOnIcon() {
    static const QIcon icon = radioIcon(true);
    return icon;
}

const QIcon& radioOffIcon() {
    static const QIcon icon = radioIcon(false);
    return icon;
}

void setRadioIcons(QTabWidget* tabs) {
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabIcon(i, i == tabs->currentIndex() ? radioOnIcon() : radioOffIcon());
    }
}

}  // namespace

void makeStretchable(QWidget* widget) {
    // Ignored makes the layout disregard the size hint, so a long text cannot widen the panel.
    widget->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy()));
    widget->setMinimumWidth(24);
}

void makeShrinkable(QWidget* widget) {
    // An explicit minimum overrides the hint: a hint of 70 becomes 16, one of 10 stays 10.
    widget->setMinimumWidth(qMin(widget->minimumSizeHint().width(), 16));
}

QGridLayout* newGrid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

void addRow(QGridLayout* grid, QWidget* label, QWidget* field) {
    // rowCount() is already 1 for an empty grid, so the first row lands in row 1 and row 0 stays
    // empty.
    const int row = grid->rowCount();
    if (label != nullptr) {
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    grid->addWidget(field, row, 1);
}

void addSpanning(QGridLayout* grid, QWidget* widget) {
    grid->addWidget(widget, grid->rowCount(), 0, 1, 2);
}

QWidget* fieldRow(QHBoxLayout*& layout) {
    auto* row = new QWidget;
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    return row;
}

QGridLayout* addSimple(QGridLayout* grid, const QString& title, QWidget*& container) {
    container = new QWidget;
    auto* box = new QVBoxLayout(container);
    box->setContentsMargins(0, 4, 0, 0);
    box->setSpacing(0);
    auto* header = new QLabel(title);
    header->setObjectName(QStringLiteral("ParmSimpleHeader"));
    header->setFixedHeight(17);
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->addWidget(header);
    auto* body = new QWidget;
    QGridLayout* bodyGrid = newGrid(body);
    bodyGrid->setContentsMargins(0, 4, 0, 2);
    box->addWidget(body);
    addSpanning(grid, container);
    return bodyGrid;
}

QGridLayout* addCollapsible(QGridLayout* grid, const QString& title, QWidget*& container) {
    container = new QWidget;
    auto* box = new QVBoxLayout(container);
    box->setContentsMargins(0, 2, 0, 0);
    box->setSpacing(0);
    auto* header = new QToolButton;
    header->setObjectName(QStringLiteral("ParmFolderHeader"));
    header->setText(title);
    header->setCheckable(true);
    header->setChecked(true);
    header->setArrowType(Qt::DownArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFixedHeight(17);
    header->setMinimumWidth(qMin(header->minimumSizeHint().width(), 16));
    box->addWidget(header);
    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("ParmFolderBody"));
    QGridLayout* bodyGrid = newGrid(body);
    box->addWidget(body);
    // Connected after setChecked(true), which is why the open arrow is set by hand above. Hiding
    // the body gives its space back to the layout.
    QObject::connect(header, &QToolButton::toggled, body, [header, body](bool checked) {
        header->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(checked);
    });
    addSpanning(grid, container);
    return bodyGrid;
}

void makeRadioTabs(QTabWidget* tabs) {
    // Covers the tabs present now, so call this after adding them; later tabs wait for the next
    // change of the current one.
    setRadioIcons(tabs);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs](int) { setRadioIcons(tabs); });
}

}  // namespace ParamsPanel
