// The layout kit of the parameter panel: two-column grids (labels, fields), rows, folders,
// width policies and the radio tab icons.
#pragma once

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QTabWidget;
class QWidget;

namespace ParamsPanel {

// Horizontal policy Ignored (other bits cleared, vertical kept), minimum width 24.
void makeStretchable(QWidget* widget);
// Minimum width: the smaller of the minimum size hint's width and 16.
void makeShrinkable(QWidget* widget);

// A grid set on owner: margins 4, spacing 6 across and 4 down, column 1 stretching.
QGridLayout* newGrid(QWidget* owner);
// A new grid row: label (may be null) right-aligned in column 0, field in column 1.
void addRow(QGridLayout* grid, QWidget* label, QWidget* field);
// A new grid row spanning both columns.
void addSpanning(QGridLayout* grid, QWidget* widget);
// A plain widget with a horizontal box (margins 0, spacing 3), the box given back in layout.
QWidget* fieldRow(QHBoxLayout*& layout);

// A simple folder (header label over a body) spanning a new row of grid; returns the body's grid.
QGridLayout* addSimple(QGridLayout* grid, const QString& title, QWidget*& container);
// A collapsible folder, open at start; returns the body's grid.
QGridLayout* addCollapsible(QGridLayout* grid, const QString& title, QWidget*& container);

// Radio-button icons on the tabs: "on" on the current tab, "off" on the others.
void makeRadioTabs(QTabWidget* tabs);

}  // namespace ParamsPanel
