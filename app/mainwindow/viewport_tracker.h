// Keeps a label over the widget it watches: on a move, resize or show of that
// widget the label takes its geometry. Never consumes an event.
#pragma once

#include <QObject>

#include "mainwindow/main_window.h"

class QLabel;

class MainWindow::ViewportTracker : public QObject {
public:
    explicit ViewportTracker(QLabel* label);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
};
