/*
 * Keeps a cached copy of each curve's keys and sends edits to the engine, then reads the result
 * back, since the engine may hold something other than what was written. The selection names keys
 * by index into these caches, so entries must be dropped when a list gets shorter. Edits end in
 * finishEdit, which announces the node, repaints and calls the selection hook. Pixel positions are
 * not stored: hit tests and handles derive them from the current size and ranges through plot().
 */
#include "params/curve_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "params/anim.h"

namespace Anim {

namespace {

// In seconds; finds a key again after the engine has returned its time.
constexpr double kKeyTolerance = 1e-6;

}  // namespace

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(300, 200);
}

// The qualified name is needed because this member hides the free function.
double CurveView::fps() const {
    return Anim::fps(session);
}

PlotGeometry CurveView::plot() const {
    return PlotGeometry(QSizeF(size()), ranges_);
}

void CurveView::setRanges(const PlotRanges& ranges) {
    ranges_ = ranges;
    update();
}

bool CurveView::isSelected(const KeyRef& ref) const {
    return selection.contains(ref);
}

void CurveView::dropStaleSelection() {
    selection.removeIf([this](const KeyRef& ref) {
        return ref.curve < 0 || ref.curve >= curves.size() || ref.key < 0 ||
               ref.key >= curves[ref.curve].keys.size();
    });
}

void CurveView::finishEdit() {
    notifyEdited(node);
    update();
    if (selectionHook) {
        selectionHook();
    }
}

// Announces nothing itself, so deleteSelectedKeys follows it with finishEdit.
void CurveView::reloadKeys() {
    for (Curve& curve : curves) {
        curve.keys = keys(session, node, curve.parm, curve.component);
    }
    dropStaleSelection();
    update();
}

// Does not announce the edit, so a caller can write several curves and call finishEdit once. Only
// selection entries past the new end are dropped; the others keep their index, which assumes that
// the keys stay in the same order.
void CurveView::writeKeys(int curve, const QList<ZV_KeyframeEx>& list) {
    Curve& c = curves[curve];
    setKeys(session, node, c.parm, c.component, list);
    c.keys = keys(session, node, c.parm, c.component);
    const qsizetype count = c.keys.size();
    selection.removeIf([curve, count](const KeyRef& ref) { return ref.curve == curve && ref.key >= count; });
}

// fn must not change the order of the keys, as the selection refers to them by index. The curves
// are collected first because writeKeys can shrink the selection.
void CurveView::applyToSelectedKeys(const std::function<void(ZV_KeyframeEx&)>& fn) {
    QList<int> touched;
    for (const KeyRef& ref : selection) {
        if (!touched.contains(ref.curve)) {
            touched.append(ref.curve);
        }
    }
    for (int curve : touched) {
        // Works on a copy, so all selected keys of a curve reach the engine in one write.
        QList<ZV_KeyframeEx> list = curves[curve].keys;
        for (const KeyRef& ref : selection) {
            if (ref.curve == curve) {
                fn(list[ref.key]);
            }
        }
        writeKeys(curve, list);
    }
    finishEdit();
}

void CurveView::deleteSelectedKeys() {
    if (selection.isEmpty()) {
        return;
    }
    QList<KeyRef> order = selection;
    std::sort(order.begin(), order.end(), [](const KeyRef& a, const KeyRef& b) {
        return a.curve != b.curve ? a.curve < b.curve : a.key > b.key;
    });
    // The cached lists stay untouched until reloadKeys, so the indexes and times remain valid
    // while keys disappear from the engine.
    for (const KeyRef& ref : order) {
        const Curve& c = curves[ref.curve];
        zvRemoveKeyframe(session, node, c.parm, c.component, c.keys[ref.key].time);
    }
    selection.clear();
    reloadKeys();
    finishEdit();
}

void CurveView::addKeyAt(QPointF p) {
    if (curves.isEmpty()) {
        return;
    }
    const PlotGeometry g = plot();
    // Snaps to a whole frame: at 24 frames per second, a pointer at frame 35.7 gives 36 / 24 = 1.5
    // seconds.
    const double t = std::round(g.frame(p.x())) / fps();
    int picked = -1;
    if (curves.size() == 1) {
        picked = 0;
    } else {
        // With several curves, one must pass within 10 pixels above or below the pointer at that
        // frame; a single curve is taken at any distance.
        double best = 10.0;
        for (int i = 0; i < curves.size(); ++i) {
            double value = 0.0;
            if (zvGetAnimCurveValues(session, node, curves[i].parm, curves[i].component, &t, &value, 1) !=
                ZV_RESULT_SUCCESS) {
                continue;
            }
            const double distance = std::abs(g.y(value) - p.y());
            if (distance < best) {
                best = distance;
                picked = i;
            }
        }
    }
    if (picked < 0) {
        return;
    }
    Curve& c = curves[picked];
    ZV_KeyframeEx key = zvKeyframeEx_Create();
    key.time = t;
    key.value = c.integer ? std::round(g.value(p.y())) : g.value(p.y());
    // Equal incoming and outgoing values keep the curve free of a jump at the new key.
    key.inValue = key.value;
    zvSetKeyframe(session, node, c.parm, c.component, &key);
    c.keys = keys(session, node, c.parm, c.component);
    selection.clear();
    const int index = keyAt(c.keys, t, kKeyTolerance);
    if (index >= 0) {
        selection.append({picked, index});
    }
    finishEdit();
}

// Takes the frame range from the keys first, then samples the curves over it for the value range,
// so that overshoot between keys is fitted too.
void CurveView::frameAll() {
    const double rate = fps();
    double fMin = std::numeric_limits<double>::infinity();
    double fMax = -std::numeric_limits<double>::infinity();
    for (const Curve& curve : curves) {
        for (const ZV_KeyframeEx& key : curve.keys) {
            fMin = std::min(fMin, key.time * rate);
            fMax = std::max(fMax, key.time * rate);
        }
    }
    // Still at their infinite start values: there are no keys.
    if (fMin > fMax) {
        ZV_TimelineOptions options{};
        zvGetTimelineOptions(session, &options);
        // The timeline's end may come before its start.
        const double start = options.startTime * rate;
        const double end = options.endTime * rate;
        fMin = std::min(start, end);
        fMax = std::max(start, end);
    }
    // A single key would give a range of no width, which the geometry cannot divide by.
    if (fMax - fMin < 1.0) {
        fMin -= 5.0;
        fMax += 5.0;
    }
    constexpr int kSamples = 200;
    std::vector<double> times(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        // Dividing by kSamples - 1 puts the first and last samples exactly on the two ends.
        times[static_cast<size_t>(i)] = (fMin + i * (fMax - fMin) / (kSamples - 1)) / rate;
    }
    std::vector<double> values(kSamples);
    double vMin = std::numeric_limits<double>::infinity();
    double vMax = -std::numeric_limits<double>::infinity();
    for (const Curve& curve : curves) {
        if (zvGetAnimCurveValues(session, node, curve.parm, curve.component, times.data(), values.data(),
                                 kSamples) != ZV_RESULT_SUCCESS) {
            continue;
        }
        // An expression can evaluate to infinity; such samples would leave no visible range.
        for (double v : values) {
            if (std::isfinite(v)) {
                vMin = std::min(vMin, v);
                vMax = std::max(vMax, v);
            }
        }
    }
    if (vMin > vMax) {
        vMin = -1.0;
        vMax = 1.0;
    }
    // Constant curves need some height as well; a flat 5 is shown from about 4 to 6 before the
    // margins.
    if (vMax - vMin < 1e-6) {
        vMin -= 1.0;
        vMax += 1.0;
    }
    const double fSpan = fMax - fMin;
    const double vSpan = vMax - vMin;
    // Keys at frames 10 and 60 span 50, so the view runs from 7 to 63.
    setRanges({fMin - 0.06 * fSpan, fMax + 0.06 * fSpan, vMin - 0.12 * vSpan, vMax + 0.12 * vSpan});
}

// Searches the curves from last to first, so where keys overlap the later curve wins. The target
// is a square reaching 7 pixels to each side of the key.
std::optional<CurveView::KeyRef> CurveView::hitKey(QPointF p) const {
    const PlotGeometry g = plot();
    const double rate = fps();
    for (int c = static_cast<int>(curves.size()) - 1; c >= 0; --c) {
        const QList<ZV_KeyframeEx>& list = curves[c].keys;
        for (int k = 0; k < list.size(); ++k) {
            const QPointF point = g.point(list[k].time, list[k].value, rate);
            if (std::abs(point.x() - p.x()) <= 7.0 && std::abs(point.y() - p.y()) <= 7.0) {
                return KeyRef{c, k};
            }
        }
    }
    return std::nullopt;
}

std::optional<QPointF> CurveView::handlePosition(int curve, int key, int side) const {
    const QList<ZV_KeyframeEx>& list = curves[curve].keys;
    const ZV_KeyframeEx& k = list[key];
    const bool out = side == 1;
    if (out ? key + 1 >= list.size() : key == 0) {
        return std::nullopt;
    }
    const ZV_KeyframeEx& other = out ? list[key + 1] : list[key - 1];
    // A segment's shape is stored in the key that starts it, so the incoming side looks at the
    // previous key.
    const int function = out ? k.function : other.function;
    if (function != ZV_KEYFRAME_BEZIER && function != ZV_KEYFRAME_CUBIC && function != ZV_KEYFRAME_QUINTIC) {
        return std::nullopt;
    }
    const PlotGeometry g = plot();
    const double rate = fps();
    const double s = out ? 1.0 : -1.0;
    const double slope = out ? k.slope : k.inSlope;
    const double accel = out ? k.accel : k.inAccel;
    // accel is the handle's length in seconds and value units, so dividing by the root gives its
    // share along time: 1.118 with slope 2 gives 0.5 seconds. It never reaches past the
    // neighbouring key.
    const double dt = std::min(std::abs(other.time - k.time), accel / std::sqrt(1.0 + slope * slope));
    // Pixel y grows downwards, hence the opposite sign for the value part.
    QPointF offset(s * dt * rate * g.ppf, -s * slope * dt * g.ppv);
    const bool cubic = k.function == ZV_KEYFRAME_CUBIC || (!out && other.function == ZV_KEYFRAME_CUBIC);
    // Cubic segments and handles too short to grab show a fixed 40-pixel arm that gives only the
    // direction of the slope.
    if (cubic || std::hypot(offset.x(), offset.y()) < 12.0) {
        const QPointF direction(s * rate * g.ppf, -s * slope * g.ppv);
        const double length = std::hypot(direction.x(), direction.y());
        offset = length > 0.0 ? direction * (40.0 / length) : QPointF(s * 40.0, 0.0);
    }
    return g.point(k.time, out ? k.value : k.inValue, rate) + offset;
}

}  // namespace Anim
