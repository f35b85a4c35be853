/*
 * Converts between frames, values and widget pixels, and derives grid steps and zoomed ranges from
 * them. A geometry is a snapshot of one size and one range, so it must be rebuilt after either
 * changes.
 */
#include "params/curve_plot.h"

#include <algorithm>
#include <cmath>

namespace Anim {

namespace {

// The narrowest visible range, relative to the magnitude of its ends.
constexpr double kMinRelativeWidth = 1e-9;

}  // namespace

// Leaves 4 pixels free on the right and below. Both ranges must have a width, since it is divided
// by: 856 pixels over 100 frames give 800 / 100 = 8 per frame.
PlotGeometry::PlotGeometry(QSizeF size, const PlotRanges& ranges)
    : pw(size.width() - 56.0), ph(size.height() - 24.0), r(ranges) {
    ppf = pw / (r.fHi - r.fLo);
    ppv = ph / (r.vHi - r.vLo);
}

// For 30, d is 10, 20 is too small and 50 is returned.
double niceStep(double raw) {
    if (!(raw > 0.0)) {
        return 1.0;
    }
    const double d = std::pow(10.0, std::floor(std::log10(raw)));
    if (d >= raw) {
        return d;
    }
    if (2.0 * d >= raw) {
        return 2.0 * d;
    }
    if (5.0 * d >= raw) {
        return 5.0 * d;
    }
    return 10.0 * d;
}

double frameGridStep(double ppf) {
    return std::max(niceStep(60.0 / ppf), 1.0);
}

double valueGridStep(double ppv) {
    return niceStep(30.0 / ppv);
}

QList<double> gridLines(double lo, double hi, double step, int maxLines) {
    QList<double> lines;
    for (double v = std::ceil(lo / step) * step; v <= hi && lines.size() < maxLines; v += step) {
        lines.append(v);
        if (v + step == v) {
            break;
        }
    }
    return lines;
}

void zoomRange(double& lo, double& hi, double pivot, double factor) {
    const double newLo = pivot + factor * (lo - pivot);
    const double newHi = pivot + factor * (hi - pivot);
    const double magnitude = std::max({1.0, std::abs(newLo), std::abs(newHi)});
    if (!(newHi - newLo > kMinRelativeWidth * magnitude) || !std::isfinite(newHi - newLo)) {
        return;
    }
    lo = newLo;
    hi = newHi;
}

}  // namespace Anim
