/*
 * Paints the curve view from back to front: grid and labels, sampled curves, current time, slope
 * handles, key markers, rubber band, and a hint when there are no curves. Positions go through one
 * PlotGeometry taken at the start, which maps frames and values to pixels. The shape of a curve is
 * sampled from the engine, while markers and handles come from the keys held in curves, so the
 * selection must refer to keys that exist there.
 */
#include <QPainter>
#include <cmath>
#include <vector>

#include "params/anim.h"
#include "params/curve_view.h"

namespace Anim {

namespace {

const QColor kLabelColor(170, 170, 170);
const QColor kGridColor(56, 56, 56);
const QColor kHandleColor(200, 200, 120);
const QColor kSelectedKeyColor(255, 230, 60);

}  // namespace

void CurveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PlotGeometry g = plot();
    const QRectF plotRect = g.rect();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), QColor(48, 48, 48));
    painter.fillRect(plotRect, QColor(38, 38, 38));
    QFont font = painter.font();
    // pointSize() is -1 for a font sized in pixels, which is left as it is. Other fonts get one
    // point smaller, but not below 6.
    if (font.pointSize() > 0) {
        font.setPointSize(std::max(font.pointSize() - 1, 6));
    }
    painter.setFont(font);
    // No more lines than pixels of the plot, plus two.
    const int frameLines = static_cast<int>(g.pw) + 2;
    const int valueLines = static_cast<int>(g.ph) + 2;

    const double frameStep = frameGridStep(g.ppf);
    for (double f : gridLines(ranges_.fLo, ranges_.fHi, frameStep, frameLines)) {
        painter.setPen(kGridColor);
        painter.drawLine(QPointF(g.x(f), PlotGeometry::kTop), QPointF(g.x(f), PlotGeometry::kTop + g.ph));
        painter.setPen(kLabelColor);
        painter.drawText(QPointF(g.x(f) + 2.0, 14.0), QString::number(f, 'g', 6));
    }
    const double valueStep = valueGridStep(g.ppv);
    const double fontHeight = painter.fontMetrics().height();
    for (double v : gridLines(ranges_.vLo, ranges_.vHi, valueStep, valueLines)) {
        // Rounding can leave the line at zero with a tiny value such as 1e-17, so anything under a
        // millionth of a step counts as zero, is drawn lighter and is labelled 0.
        const bool zero = std::abs(v) < 1e-6 * valueStep;
        painter.setPen(zero ? QColor(80, 80, 80) : kGridColor);
        painter.drawLine(QPointF(PlotGeometry::kLeft, g.y(v)), QPointF(PlotGeometry::kLeft + g.pw, g.y(v)));
        painter.setPen(kLabelColor);
        // The box is one text line high and centred on the grid line, and the right-aligned label
        // ends at x = 48.
        painter.drawText(QRectF(0.0, g.y(v) - fontHeight / 2.0, 48.0, fontHeight),
                         Qt::AlignRight | Qt::AlignVCenter,
                         zero ? QStringLiteral("0") : QString::number(v, 'g', 6));
    }

    // The clip holds for curves, handles and markers until the matching restore(); the rubber band
    // and the hint are drawn without it.
    painter.save();
    painter.setClipRect(plotRect);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double rate = fps();
    // One sample every two pixels: a plot 800 wide gives 400 segments and 401 samples. A plot
    // under 4 pixels gets a single segment, which also keeps the divisions by n valid.
    int n = static_cast<int>(g.pw / 2.0);
    if (n < 2) {
        n = 1;
    }
    std::vector<double> times(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The engine takes seconds, so the frame under each sample is divided by the frame rate.
        // These times serve all curves.
        times[static_cast<size_t>(i)] = g.frame(PlotGeometry::kLeft + i * g.pw / n) / rate;
    }
    std::vector<double> values(times.size());
    std::vector<QLineF> segments(static_cast<size_t>(n));
    for (const Curve& curve : curves) {
        if (zvGetAnimCurveValues(session, node, curve.parm, curve.component, times.data(), values.data(),
                                 n + 1) != ZV_RESULT_SUCCESS) {
            // A curve that cannot be evaluated loses only its line; its key markers are still
            // drawn below.
            continue;
        }
        QPointF from(PlotGeometry::kLeft, g.y(values[0]));
        for (int i = 1; i <= n; ++i) {
            const QPointF to(PlotGeometry::kLeft + i * g.pw / n, g.y(values[static_cast<size_t>(i)]));
            segments[static_cast<size_t>(i - 1)] = QLineF(from, to);
            from = to;
        }
        // One stroke per segment: a wide antialiased pen rasterises a long polyline over its
        // whole bounding box, which costs far more than the short segments' small boxes. The
        // square caps of neighbouring segments overlap where a polyline has its joins.
        painter.setPen(QPen(curve.color, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLines(segments.data(), n);
    }
    const double now = g.x(currentTime(session) * rate);
    painter.setPen(QPen(QColor(232, 163, 58), 1.0));
    painter.drawLine(QPointF(now, PlotGeometry::kTop), QPointF(now, PlotGeometry::kTop + g.ph));

    for (const KeyRef& ref : selection) {
        const ZV_KeyframeEx& key = curves[ref.curve].keys[ref.key];
        for (int side = 0; side < 2; ++side) {
            const std::optional<QPointF> handle = handlePosition(ref.curve, ref.key, side);
            if (!handle) {
                continue;
            }
            painter.setPen(QPen(kHandleColor, 1.0));
            painter.setBrush(kHandleColor);
            // Side 0 is the in side and starts from the in value, which differs from the out value
            // when the two are untied.
            painter.drawLine(g.point(key.time, side == 0 ? key.inValue : key.value, rate), *handle);
            painter.drawEllipse(*handle, 3.0, 3.0);
        }
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    // Key markers in list order; a run of keys drawn alike goes out in one call.
    std::vector<QRectF> run;
    bool runSelected = false;
    for (int c = 0; c < curves.size(); ++c) {
        // Draws the waiting squares in the colours of runSelected, so it must run before
        // runSelected changes. It also runs at the end of each curve, because the unselected
        // outline has that curve's colour.
        const auto flush = [&] {
            if (run.empty()) {
                return;
            }
            painter.setPen(runSelected ? kSelectedKeyColor : curves[c].color);
            painter.setBrush(runSelected ? kSelectedKeyColor : QColor(30, 30, 30));
            painter.drawRects(run.data(), static_cast<int>(run.size()));
            run.clear();
        };
        const QList<ZV_KeyframeEx>& list = curves[c].keys;
        for (int k = 0; k < list.size(); ++k) {
            const bool selected = isSelected({c, k});
            // With tied values and the third of five keys selected, the runs are 2, 1 and 2
            // squares long.
            if (selected != runSelected) {
                flush();
                runSelected = selected;
            }
            const QPointF point = g.point(list[k].time, list[k].value, rate);
            run.emplace_back(point.x() - 3.5, point.y() - 3.5, 7.0, 7.0);
            // An untied key gets a second marker, a small circle at its in value. The flush draws
            // the squares up to and including this key's, so the circle lies on top and uses the
            // pen and brush just set.
            if (list[k].tieValue == 0) {
                flush();
                painter.drawEllipse(g.point(list[k].time, list[k].inValue, rate), 2.5, 2.5);
            }
        }
        flush();
    }
    painter.restore();

    if (rubberBand_) {
        painter.setPen(QPen(QColor(220, 220, 220), 1.0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // Dragging up or to the left gives a negative height or width, which normalized() turns
        // around.
        painter.drawRect(QRectF(pressPos_, mousePos_).normalized());
    }
    if (curves.isEmpty()) {
        painter.setPen(QColor(150, 150, 150));
        painter.drawText(plotRect, Qt::AlignCenter, tr("No channels: Alt+click a parameter to set a key"));
    }
}

}  // namespace Anim
