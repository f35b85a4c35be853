/*
 * Turns the range settings into a lower and an upper bound on the magnitudes of the labelled
 * elements, then uses those bounds for a group, a bake or both. visualisedRange gathers the
 * magnitudes from the values table, sorts them and passes them to rangeBounds, which relies on
 * that order for its median. The fixed limits and the centre and width interval are intersected,
 * so the tighter bound wins on either side. The values and pieceIndex must be filled beforehand.
 */
#include "geo/measure/measure_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/parallel_sort.h>

#include "geo/measure/measure_final.h"

namespace zv::geo::measure {

namespace {

constexpr size_t kParallelSortFrom = 500;

// The element at index n / 2 of the absolute deviations from the median.
double medianAbsoluteDeviation(const TrackedVector<double>& sorted, double median) {
    // The input must not be empty, since the middle element is dereferenced below; rangeBounds
    // returns early in that case.
    TrackedVector<double> deviations(sorted.size());
    std::transform(sorted.begin(), sorted.end(), deviations.begin(),
                   [&](double m) { return std::abs(m - median); });
    // For 1, 2, 3, 10 the median is 3, the deviations are 2, 1, 0, 7 and the element at index 2 in
    // sorted order is 2.
    const auto middle = deviations.begin() + static_cast<int64_t>(deviations.size() / 2);
    std::nth_element(deviations.begin(), middle, deviations.end());
    return *middle;
}

double populationDeviation(const TrackedVector<double>& sorted, double mean) {
    double sum = 0;
    for (const double m : sorted) {
        sum += (m - mean) * (m - mean);
    }
    return std::sqrt(sum / static_cast<double>(sorted.size()));
}

}  // namespace

bool rangeApplies(const Settings& s) {
    return s.measure != kCentroid &&
           !(s.measure == kCurvature && s.curvatureType == kPrincipal && s.reportAs == kReportDirection);
}

RangeBounds rangeBounds(const TrackedVector<double>& sorted, const Settings& s) {
    RangeBounds b{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    if (s.useMin) {
        b.lower = s.rangeMin;
    }
    if (s.useMax) {
        b.upper = s.rangeMax;
    }
    // With no magnitudes there is no mean or median, so just the fixed limits hold.
    if (!s.useCenterWidth || sorted.empty()) {
        return b;
    }
    double sum = 0;
    for (const double m : sorted) {
        sum += m;
    }
    const double mean = sum / static_cast<double>(sorted.size());
    // An even count takes the upper of the two middle elements, not their average.
    const double median = sorted[sorted.size() / 2];
    const double centre =
        s.centerType <= kCenterFixed ? s.fixedCenter : (s.centerType == kCenterMean ? mean : median);
    double scale = 1;
    if (s.widthScale == kWidthSd) {
        scale = populationDeviation(sorted, mean);
    } else if (s.widthScale >= kWidthMad) {
        scale = medianAbsoluteDeviation(sorted, median);
    }
    // The width spans both sides of the centre: width 6, scale 2 and centre 3 give -3 to 9.
    const double half = s.width * scale * 0.5;
    b.lower = std::max(b.lower, centre - half);
    b.upper = std::min(b.upper, centre + half);
    return b;
}

void visualisedRange(Context& c, Detail& detail) {
    const Settings& s = c.s;
    const bool anySwitch = s.useMin || s.useMax || s.useCenterWidth;
    const bool on = rangeApplies(s) && anySwitch;
    const bool bake = on && s.bake;
    const bool group = on && s.useRangeGroup;
    if (!bake && !group) {
        return;
    }
    MeasureScratch& m = c.m;
    const auto magnitude = [&](int64_t e) {
        const double* v = &m.values[static_cast<size_t>(e * c.C)];
        // A single component keeps its sign, so negative values sort below zero; three components
        // give a length.
        return c.C == 1 ? v[0] : std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    m.rangeMagnitudes.clear();
    for (int64_t e = 0; e < c.N; ++e) {
        if (m.pieceIndex[static_cast<size_t>(e)] >= 0) {
            m.rangeMagnitudes.push_back(magnitude(e));
        }
    }
    if (m.rangeMagnitudes.size() >= kParallelSortFrom) {
        tbb::parallel_sort(m.rangeMagnitudes.begin(), m.rangeMagnitudes.end());
    } else {
        std::sort(m.rangeMagnitudes.begin(), m.rangeMagnitudes.end());
    }
    const RangeBounds b = rangeBounds(m.rangeMagnitudes, s);
    if (group) {
        GroupTable& table = detail.groupTables[static_cast<size_t>(s.owner())];
        ElementGroup* g = table.find(s.rangeGroup);
        if (!g) {
            g = detail.addGroup(s.owner(), s.rangeGroup, false, false);
        }
        if (g) {
            // Membership is tested on the values as they stand before the bake. Both bounds are
            // inclusive, and elements outside the selection are skipped.
            for (int64_t e = 0; e < c.N; ++e) {
                if (m.pieceIndex[static_cast<size_t>(e)] < 0) {
                    continue;
                }
                const double v = magnitude(e);
                if (b.lower <= v && v <= b.upper) {
                    g->add(e);
                }
            }
        }
    }
    if (bake) {
        const bool empty = m.rangeMagnitudes.empty();
        // Besides the bounds, the bake gets the part of them the data covers, which stays finite
        // for finite data even when a bound is infinite. Magnitudes 2 to 9 within -3 to 5 give 2
        // and 5.
        BakeRange range{b.lower,
                        b.upper,
                        s.remap,
                        empty ? 0 : std::max(m.rangeMagnitudes.front(), b.lower),
                        empty ? 0 : std::min(m.rangeMagnitudes.back(), b.upper),
                        s.remapRange};
        rangeBake(c, range);
    }
}

}  // namespace zv::geo::measure
