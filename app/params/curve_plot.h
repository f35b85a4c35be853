// Plot geometry of the animation curve view: the frame axis, the value axis, the 20-pixel
// time strip above the plot and the 52-pixel value labels to its left.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Anim {

struct PlotRanges {
    double fLo = 0.0;
    double fHi = 100.0;
    double vLo = -1.0;
    double vHi = 1.0;
};

struct PlotGeometry {
    static constexpr double kLeft = 52.0;
    static constexpr double kTop = 20.0;

    PlotGeometry(QSizeF size, const PlotRanges& ranges);

    double pw = 0.0;
    double ph = 0.0;
    double ppf = 0.0;  // pixels per frame
    double ppv = 0.0;  // pixels per value unit
    PlotRanges r;

    QRectF rect() const { return {kLeft, kTop, pw, ph}; }
    double x(double frame) const { return kLeft + (frame - r.fLo) * ppf; }
    double frame(double px) const { return (px - kLeft) / ppf + r.fLo; }
    double y(double value) const { return kTop + ph - (value - r.vLo) * ppv; }
    double value(double py) const { return (kTop + ph - py) / ppv + r.vLo; }
    QPointF point(double seconds, double value, double fps) const { return {x(seconds * fps), y(value)}; }
};

// 1, 2 or 5 times a power of ten, the smallest of them not below raw; 1 when raw <= 0.
double niceStep(double raw);
// Grid spacing: a frame line about every 60 pixels, never closer than one frame; a value
// line about every 30 pixels.
double frameGridStep(double ppf);
double valueGridStep(double ppv);
// The multiples of step from the first at or above lo up to hi. Stops early when a step no
// longer changes the coordinate or after maxLines lines, so that no range can hang it.
QList<double> gridLines(double lo, double hi, double step, int maxLines);
// Zooms [lo, hi] about pivot by factor unless that would leave it narrower than a small
// width relative to its magnitude, where the grid and the pointer lose their precision.
void zoomRange(double& lo, double& hi, double pivot, double factor);

}  // namespace Anim
