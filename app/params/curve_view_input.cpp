/*
 * Turns mouse, wheel and key input into view changes and key edits. A press picks the drag mode,
 * moves act according to it and a release returns to Idle. Key drags start from a snapshot taken
 * at the press, so every move applies the total offset and rounding does not add up. Handle drags
 * work on the current keys instead, because the pointer position alone determines the slope.
 * Ranges change without touching the engine, while edits go through writeKeys and finishEdit.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "params/anim.h"
#include "params/curve_view.h"

namespace Anim {

namespace {

// Must equal PlotGeometry::kTop, where the plot area begins.
constexpr double kStripHeight = 20.0;
constexpr double kOrderGap = 1e-9;

// Times must rise by more than kOrderGap seconds. The negated test also rejects a time that is not
// a number.
bool strictlyOrdered(const QList<ZV_KeyframeEx>& keys) {
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (!(keys[i].time - keys[i - 1].time > kOrderGap)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The order of the tests sets the priority: panning, the time strip, Ctrl to add a key, slope
// handles, keys, and last the box selection on empty ground.
void CurveView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::OtherFocusReason);
    const QPointF p = event->position();
    pressPos_ = p;
    mousePos_ = p;
    const bool left = event->button() == Qt::LeftButton;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt with the left button pans like the middle button, and does nothing else.
    if (event->button() == Qt::MiddleButton || (left && modifiers.testFlag(Qt::AltModifier))) {
        dragMode_ = DragMode::Pan;
        panStartF_ = ranges_.fLo;
        panStartV_ = ranges_.vLo;
        return;
    }
    if (!left) {
        return;
    }
    const PlotGeometry g = plot();
    if (p.y() < kStripHeight) {
        dragMode_ = DragMode::Scrub;
        requestTime(std::round(g.frame(p.x())) / fps());
    } else if (modifiers.testFlag(Qt::ControlModifier)) {
        addKeyAt(p);
    } else {
        // Handles belong to selected keys only and are tested before keys, so a handle lying over
        // a key can still be grabbed.
        for (const KeyRef& ref : selection) {
            for (int side = 0; side < 2; ++side) {
                const std::optional<QPointF> handle = handlePosition(ref.curve, ref.key, side);
                if (handle && std::hypot(handle->x() - p.x(), handle->y() - p.y()) <= 6.0) {
                    dragMode_ = DragMode::MoveHandle;
                    handleKey_ = ref;
                    handleSide_ = side;
                    return;
                }
            }
        }
        const bool shift = modifiers.testFlag(Qt::ShiftModifier);
        if (const std::optional<KeyRef> hit = hitKey(p)) {
            // Pressing a key that is already selected keeps the whole selection, so that several
            // keys can be dragged together. Shift adds a key instead of replacing the selection.
            if (!isSelected(*hit)) {
                if (!shift) {
                    selection.clear();
                }
                selection.append(*hit);
            }
            dragMode_ = DragMode::MoveKeys;
            dragSnapshot_.clear();
            // Every curve is copied, so that the curve indexes in the selection also fit the
            // snapshot.
            for (const Curve& curve : curves) {
                dragSnapshot_.append(curve.keys);
            }
        } else {
            if (!shift) {
                selection.clear();
            }
            dragMode_ = DragMode::BoxSelect;
            rubberBand_ = true;
        }
    }
    update();
    if (selectionHook) {
        selectionHook();
    }
}

void CurveView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    mousePos_ = p;
    const PlotGeometry g = plot();
    switch (dragMode_) {
        case DragMode::Idle:
            break;
        case DragMode::Pan: {
            const double fWidth = ranges_.fHi - ranges_.fLo;
            const double vWidth = ranges_.vHi - ranges_.vLo;
            // Measured from the press, not from the last move. At 8 pixels per frame, dragging 80
            // pixels right lowers fLo by 10, so the content follows the pointer.
            ranges_.fLo = panStartF_ - (p.x() - pressPos_.x()) / g.ppf;
            ranges_.fHi = ranges_.fLo + fWidth;
            // The sign is opposite to the frame axis because pixel y grows downwards.
            ranges_.vLo = panStartV_ + (p.y() - pressPos_.y()) / g.ppv;
            ranges_.vHi = ranges_.vLo + vWidth;
            update();
            break;
        }
        case DragMode::BoxSelect:
            update();
            break;
        case DragMode::Scrub:
            requestTime(std::round(g.frame(p.x())) / fps());
            break;
        case DragMode::MoveKeys:
            moveKeys(p, event->modifiers().testFlag(Qt::ShiftModifier));
            break;
        case DragMode::MoveHandle:
            moveHandle(p);
            break;
    }
}

// Moves the selected keys by the pointer's offset since the press. With oneAxis, the direction
// with the larger pixel distance wins and the other stays at its starting value.
void CurveView::moveKeys(QPointF p, bool oneAxis) {
    const PlotGeometry g = plot();
    const double rate = fps();
    // The offset is rounded, not the resulting time: 12 pixels at 8 per frame make 2 frames, and a
    // key at frame 10.5 lands on 12.5.
    double frames = std::round((p.x() - pressPos_.x()) / g.ppf);
    double dv = g.value(p.y()) - g.value(pressPos_.y());
    if (oneAxis) {
        if (std::abs(p.x() - pressPos_.x()) > std::abs(p.y() - pressPos_.y())) {
            dv = 0.0;
        } else {
            frames = 0.0;
        }
    }
    QList<int> touched;
    // Collected beforehand because writeKeys may remove entries from the selection.
    for (const KeyRef& ref : selection) {
        if (!touched.contains(ref.curve)) {
            touched.append(ref.curve);
        }
    }
    for (int curve : touched) {
        QList<ZV_KeyframeEx> list = dragSnapshot_.value(curve);
        for (const KeyRef& ref : selection) {
            if (ref.curve != curve || ref.key >= list.size()) {
                continue;
            }
            ZV_KeyframeEx& key = list[ref.key];
            const ZV_KeyframeEx& before = dragSnapshot_[curve][ref.key];
            key.time = before.time + frames / rate;
            key.value = before.value + dv;
            if (curves[curve].integer) {
                key.value = std::round(key.value);
            }
            // Shifts the incoming value by the change actually made, after integer rounding, so a
            // jump at the key keeps its height.
            key.inValue = before.inValue + (key.value - before.value);
        }
        // A move that would let keys meet or pass each other is not written for that curve, which
        // keeps its last accepted state. The selection's indexes therefore still name the same
        // keys.
        if (strictlyOrdered(list)) {
            writeKeys(curve, list);
        }
    }
    finishEdit();
}

// The inverse of handlePosition: turns the pointer into a slope per second and a handle length.
// For the outgoing side, 0.5 seconds and 1 unit away give slope 2 and accel 1.118.
void CurveView::moveHandle(QPointF p) {
    if (handleKey_.curve < 0 || handleKey_.curve >= curves.size() ||
        handleKey_.key >= curves[handleKey_.curve].keys.size()) {
        return;
    }
    const PlotGeometry g = plot();
    QList<ZV_KeyframeEx> list = curves[handleKey_.curve].keys;
    ZV_KeyframeEx& k = list[handleKey_.key];
    const double tm = g.frame(p.x()) / fps();
    const double vm = g.value(p.y());
    if (handleSide_ == 1) {
        // Keeps the handle on its own side of the key and avoids a division by zero.
        const double dt = std::max(1e-4, tm - k.time);
        k.slope = (vm - k.value) / dt;
        k.accel = std::hypot(dt, vm - k.value);
        // A tied key carries the change over to its other side, for slope and length separately.
        if (k.tieSlope != 0) {
            k.inSlope = k.slope;
        }
        if (k.tieAccel != 0) {
            k.inAccel = k.accel;
        }
    } else {
        const double dt = std::max(1e-4, k.time - tm);
        k.inSlope = (k.inValue - vm) / dt;
        k.inAccel = std::hypot(dt, k.inValue - vm);
        if (k.tieSlope != 0) {
            k.slope = k.inSlope;
        }
        if (k.tieAccel != 0) {
            k.accel = k.inAccel;
        }
    }
    // Otherwise the engine's recomputation of automatic slopes in setKeys could overwrite the
    // dragged one.
    k.autoSlope = 0;
    writeKeys(handleKey_.curve, list);
    finishEdit();
}

// Adds to whatever the press left selected, so Shift extends the selection; the isSelected test
// keeps each key in it once.
void CurveView::selectInRubberBand() {
    const QRectF band = QRectF(pressPos_, mousePos_).normalized();
    const PlotGeometry g = plot();
    const double rate = fps();
    for (int c = 0; c < curves.size(); ++c) {
        for (int k = 0; k < curves[c].keys.size(); ++k) {
            const ZV_KeyframeEx& key = curves[c].keys[k];
            if (band.contains(g.point(key.time, key.value, rate)) && !isSelected({c, k})) {
                selection.append({c, k});
            }
        }
    }
}

void CurveView::mouseReleaseEvent(QMouseEvent*) {
    if (dragMode_ == DragMode::BoxSelect) {
        selectInRubberBand();
        rubberBand_ = false;
        if (selectionHook) {
            selectionHook();
        }
    }
    dragMode_ = DragMode::Idle;
    update();
}

// Qt sends this in place of the second press, so no drag starts here. On an existing key or in the
// time strip it does nothing.
void CurveView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton && p.y() >= kStripHeight && !hitKey(p)) {
        addKeyAt(p);
    }
}

void CurveView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units: forward scales the range by 1 / 1.15, about 0.87, and back by
    // 1.15.
    const double factor = std::pow(1.15, -event->angleDelta().y() / 120.0);
    const PlotGeometry g = plot();
    const QPointF p = event->position();
    // Shift leaves the frame axis alone and Ctrl the value axis. The point under the pointer is
    // the pivot, so it stays in place.
    if (!event->modifiers().testFlag(Qt::ShiftModifier)) {
        zoomRange(ranges_.fLo, ranges_.fHi, g.frame(p.x()), factor);
    }
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        zoomRange(ranges_.vLo, ranges_.vHi, g.value(p.y()), factor);
    }
    update();
    event->accept();
}

void CurveView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F:
        case Qt::Key_H:
            frameAll();
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            deleteSelectedKeys();
            break;
        default:
            // Unhandled keys go to the base class, which ignores them so that a parent widget can
            // react.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace Anim
