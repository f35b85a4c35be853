/*
 * Lays a label over a watched widget through an event filter that is the label's child, so the
 * filter goes when the label does.
 */
#include "mainwindow/viewport_tracker.h"

#include <QEvent>
#include <QLabel>

MainWindow::ViewportTracker::ViewportTracker(QLabel* label) : QObject(label), label_(label) {}

bool MainWindow::ViewportTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // geometry() is relative to the parent, so the two coincide only under the same parent
            // widget.
            label_->setGeometry(widget->geometry());
        }
    }
    return false;
}
