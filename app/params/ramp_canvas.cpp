/*
 * Paints the keys held by a RampEditor and turns mouse and keyboard input into calls on that
 * editor; the canvas stores no keys itself, just the state of a drag. Painting and hit testing
 * share one plot area and value range, so a marker is grabbed where it is drawn. A press on a
 * marker selects its key and starts a drag, moves pass new coordinates to the editor, and the
 * release ends the drag. A drag handed over through continueDrag is taken up in showEvent, so that
 * call has to come before the widget is shown.
 */
#include "params/ramp_canvas.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "params/ramp_editor.h"
#include "params/ramp_lookup.h"

namespace ParamsPanel {

namespace {

const QColor kSelected(255, 160, 40);

// Limits the painted colour alone: a component of 1.8 is drawn as 1.0 while the key keeps 1.8.
QColor clampedColor(const double* rgb) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(rgb[0], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[1], 0.0, 1.0)),
                            static_cast<float>(std::clamp(rgb[2], 0.0, 1.0)));
}

}  // namespace

RampCanvas::RampCanvas(RampEditor* editor) : QWidget(editor), editor_(editor) {
    setFixedHeight(editor->isColor() ? 32 : 72);
    // The horizontal size hint is ignored so the canvas can shrink with the panel. The minimum of
    // 40 keeps the plot width, a divisor in positionAt, above zero: 40 - 13 = 27 for a colour
    // ramp.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(40);
    // Without click focus the canvas would not receive the Delete and Backspace presses that
    // keyPressEvent handles.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
    setToolTip(editor->isColor()
                   ? tr("Click: add a key, drag a marker: move a key, right click, Delete or drag down: "
                        "remove a key")
                   : tr("Click: add a key, drag: move a key, right click or Delete: remove a key"));
}

// Records the drag without grabbing the mouse, because a widget has to be visible for that;
// showEvent does it.
void RampCanvas::continueDrag(int index, std::pair<double, double> range) {
    dragRange_ = range;
    dragging_ = true;
    resumeGrab_ = true;
    dragIndex_ = index;
}

// The margins leave room for markers at positions 0 and 1. A colour canvas 200 wide plots from x =
// 6 to 193, and its triangles reach 5 pixels to each side; the 12 rows missing from its height
// hold the triangles.
QRectF RampCanvas::plotArea() const {
    if (editor_->isColor()) {
        return QRectF(6, 1, width() - 13, height() - 12);
    }
    return QRectF(4, 4, width() - 9, height() - 9);
}

// Starting from 0..1 keeps the span at 1 or more, so valueY can divide by it. Including the range
// from the start of the drag stops the scale from shrinking under the pointer when the highest key
// is pulled down.
std::pair<double, double> RampCanvas::valueRange() const {
    double lo = 0.0;
    double hi = 1.0;
    for (const RampKey& key : editor_->keys()) {
        lo = std::min(lo, key.value);
        hi = std::max(hi, key.value);
    }
    if (dragging_) {
        lo = std::min(lo, dragRange_.first);
        hi = std::max(hi, dragRange_.second);
    }
    return {lo, hi};
}

// Widget y grows downwards, so the value is flipped: with top 4, height 63 and range 0..1, the
// value 1 lies at y = 4 and the value 0 at y = 67.
double RampCanvas::valueY(double value, std::pair<double, double> range) const {
    const QRectF area = plotArea();
    return area.top() + area.height() - (value - range.first) / (range.second - range.first) * area.height();
}

QPointF RampCanvas::markerCentre(int index, std::pair<double, double> range) const {
    const RampKey& key = editor_->keys()[static_cast<size_t>(index)];
    const QRectF area = plotArea();
    return {area.left() + key.pos * area.width(), valueY(key.value, range)};
}

double RampCanvas::positionAt(const QPointF& point) const {
    const QRectF area = plotArea();
    return std::clamp((point.x() - area.left()) / area.width(), 0.0, 1.0);
}

// Inverse of valueY, and not clamped: dragging above the plot gives values over the current
// maximum, which then widen the range.
double RampCanvas::valueAt(const QPointF& point) const {
    const QRectF area = plotArea();
    const auto [lo, hi] = valueRange();
    return lo + (hi - lo) * (area.top() + area.height() - point.y()) / area.height();
}

int RampCanvas::keyAt(const QPointF& point) const {
    const int n = static_cast<int>(editor_->keys().size());
    if (editor_->isColor()) {
        // Just the bottom 12 rows count as markers, so a click on the strip adds a key even
        // straight above an existing one.
        if (point.y() < height() - 12) {
            return -1;
        }
        int best = -1;
        double bestDistance = 0.0;
        const QRectF area = plotArea();
        for (int i = 0; i < n; ++i) {
            const double distance = std::abs(
                area.left() + editor_->keys()[static_cast<size_t>(i)].pos * area.width() - point.x());
            // The nearest marker within 7 pixels wins; at equal distance the lower index stays.
            if (distance <= 7.0 && (best < 0 || distance < bestDistance)) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    const auto range = valueRange();
    // Runs backwards because paintFloat draws later keys over earlier ones, so the topmost of
    // overlapping markers is hit.
    for (int i = n - 1; i >= 0; --i) {
        const QPointF centre = markerCentre(i, range);
        if (std::abs(centre.x() - point.x()) <= 6.0 && std::abs(centre.y() - point.y()) <= 6.0) {
            return i;
        }
    }
    return -1;
}

void RampCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (event->button() == Qt::LeftButton) {
        const int k = keyAt(point);
        if (k < 0) {
            // No drag starts here, since the editor's key list does not hold the new key yet. The
            // true argument makes addKey leave the drag for the next editor of this ramp.
            editor_->addKey(positionAt(point), true);
            return;
        }
        editor_->select(k);
        // Read before dragging_ is set; otherwise valueRange would mix in the range of the
        // previous drag.
        dragRange_ = valueRange();
        dragging_ = true;
        dragIndex_ = k;
        return;
    }
    if (event->button() == Qt::RightButton) {
        const int k = keyAt(point);
        if (k < 0) {
            return;
        }
        editor_->select(k);
        QMenu menu;
        QAction* remove = menu.addAction(tr("Delete Key"));
        remove->setEnabled(editor_->keys().size() >= 2);
        if (menu.exec(QCursor::pos()) == remove) {
            editor_->removeKey(k);
        }
    }
}

void RampCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        return;
    }
    // A colour ramp's moveKey ignores the value. It does not repaint either, hence the update
    // below.
    editor_->moveKey(dragIndex_, positionAt(event->position()), valueAt(event->position()));
    update();
}

void RampCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    // A grab exists just for a drag resumed in showEvent; an ordinary press gets its moves without
    // one.
    if (mouseGrabber() == this) {
        releaseMouse();
    }
    // With a colour canvas 32 high, letting go below y = 56 removes the key, unless it is the last
    // one.
    if (editor_->isColor() && event->position().y() > height() + 24 && editor_->keys().size() >= 2) {
        editor_->removeKey(dragIndex_);
        return;
    }
    update();
}

void RampCanvas::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        editor_->keys().size() >= 2) {
        editor_->removeKey(editor_->selected());
        return;
    }
    QWidget::keyPressEvent(event);
}

void RampCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!resumeGrab_) {
        return;
    }
    // Cleared at once, so that hiding and showing the canvas again does not grab the mouse a
    // second time.
    resumeGrab_ = false;
    if (dragging_ && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        grabMouse();
    } else {
        // The button was let go between the two editors. No release event will come for it, so the
        // drag has to end here.
        dragging_ = false;
    }
}

void RampCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (editor_->isColor()) {
        paintColor(painter);
    } else {
        paintFloat(painter);
    }
    if (!isEnabled()) {
        painter.fillRect(rect(), QColor(40, 40, 40, 140));
    }
}

void RampCanvas::paintFloat(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(42, 42, 42));
    const QRectF area = plotArea();
    const double left = area.left();
    const double top = area.top();
    const double w = area.width();
    const double h = area.height();
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    for (double fraction : {0.25, 0.5, 0.75}) {
        painter.drawLine(QLineF(left + w * fraction, top, left + w * fraction, top + h));
    }
    const auto range = valueRange();
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    for (double level : {0.0, 1.0}) {
        if (range.first <= level && level <= range.second) {
            painter.drawLine(QLineF(left, valueY(level, range), left + w, valueY(level, range)));
        }
    }
    const std::vector<RampKey>& keys = editor_->keys();
    // About one sample per pixel, and at least two segments on a very narrow canvas.
    const int columns = static_cast<int>(w) >= 3 ? static_cast<int>(w) : 2;
    QPainterPath curve;
    for (int i = 0; i <= columns; ++i) {
        const double t = static_cast<double>(i) / columns;
        const QPointF point(left + t * w, valueY(rampLookup(keys, t), range));
        if (i == 0) {
            curve.moveTo(point);
        } else {
            curve.lineTo(point);
        }
    }
    QPainterPath fill = curve;
    // The fill closes along the value 0, not along the lower edge, so negative parts of the curve
    // are filled up towards the zero line.
    fill.lineTo(left + w, valueY(0.0, range));
    fill.lineTo(left, valueY(0.0, range));
    fill.closeSubpath();
    painter.fillPath(fill, QColor(110, 110, 110, 90));
    painter.strokePath(curve,
                       QPen(QBrush(QColor(220, 220, 220)), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const QPointF centre = markerCentre(i, range);
        painter.setBrush(i == editor_->selected() ? kSelected : QColor(235, 235, 235));
        painter.drawRect(QRectF(centre.x() - 3, centre.y() - 3, 7, 7));
    }
}

void RampCanvas::paintColor(QPainter& painter) {
    painter.fillRect(rect(), QColor(42, 42, 42));
    const QRectF area = plotArea();
    const double w = area.width();
    const double h = area.height();
    const std::vector<RampKey>& keys = editor_->keys();
    const int end = static_cast<int>(std::ceil(6 + w));
    for (int x = 6; x < end; ++x) {
        // Samples at the pixel's centre: for w = 187 the first column takes t = 0.5 / 187 and the
        // last 186.5 / 187.
        const double t = std::clamp((x + 0.5 - 6) / w, 0.0, 1.0);
        double rgb[3];
        rampLookupColor(keys, t, rgb);
        painter.fillRect(QRectF(x, 1, 1, h), clampedColor(rgb));
    }
    painter.setPen(QColor(20, 20, 20));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(5.5, 0.5, w + 1, h + 1));
    painter.setRenderHint(QPainter::Antialiasing);
    const int selected = editor_->selected();
    auto marker = [&](int i) {
        const RampKey& key = keys[static_cast<size_t>(i)];
        const double x = area.left() + key.pos * w;
        const bool isSelected = i == selected;
        painter.setPen(QPen(QBrush(isSelected ? kSelected : QColor(15, 15, 15)), isSelected ? 1.5 : 1.0,
                            Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(clampedColor(key.color));
        const QPointF triangle[3] = {
            {x, area.top() + h + 1.5}, {x - 5, area.top() + h + 10.5}, {x + 5, area.top() + h + 10.5}};
        painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
        if (isSelected) {
            painter.setPen(QPen(kSelected, 1.0));
            painter.drawLine(QLineF(x, area.top(), x, area.top() + h));
        }
    };
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        if (i != selected) {
            marker(i);
        }
    }
    // Drawn last so that neighbours do not cover the selected marker. The check matters for an
    // empty ramp, where the selected index is still 0.
    if (selected >= 0 && selected < static_cast<int>(keys.size())) {
        marker(selected);
    }
}

}  // namespace ParamsPanel
