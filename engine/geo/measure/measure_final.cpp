/*
 * Turns the raw sums in c.m.values into finished numbers: divides them by element area, clears or
 * clamps them by piece and narrows them to float for the output. The passes share the scratch
 * arrays of the Context and treat values as c.C doubles per element, so element e starts at e * C.
 * Those that test pieceIndex need the pieces labelled first, and outputStore takes whatever the
 * passes before it left in values.
 */
#include "geo/measure/measure_final.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "geo/measure/measure_incidence.h"

namespace zv::geo::measure {

namespace {

enum class Division { None, ByArea, BySqrtArea, ByAreaTimesSum };

// Either flag makes a surface integral divide by area. Gaussian curvature ignores
// scaleIndependent, because its integral is an angle and does not change with size.
Division divisionOf(const Settings& s) {
    const bool divide = s.divideByArea;
    if (s.measure == kSurfaceIntegral) {
        return s.scaleIndependent || divide ? Division::ByArea : Division::None;
    }
    if (s.measure == kCurvature && s.curvatureType == kGaussian) {
        return divide ? Division::ByArea : Division::None;
    }
    if (s.scaleIndependent) {
        return divide ? Division::ByAreaTimesSum : Division::BySqrtArea;
    }
    return divide ? Division::ByArea : Division::None;
}

// The sum of the first value over the selected elements, in element order.
double selectedSum(const Context& c) {
    double sum = 0;
    for (int64_t e = 0; e < c.N; ++e) {
        if (c.m.elementMask[static_cast<size_t>(e)]) {
            sum += c.m.values[static_cast<size_t>(e * c.C)];
        }
    }
    return sum;
}

}  // namespace

void areaDivision(Context& c) {
    const Division division = divisionOf(c.s);
    if (division == Division::None) {
        return;
    }
    // Summed before the loop overwrites values, and serially, so the rounding does not depend on
    // how work is split. Selected values 2 and 6 on areas 1 and 3 have the sum 8, and both become
    // 16.
    const double sum = division == Division::ByAreaTimesSum ? selectedSum(c) : 0;
    MeasureScratch& m = c.m;
    forRange(c.N, 4096, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            const double area = c.area(e);
            for (int32_t k = 0; k < c.C; ++k) {
                double& v = m.values[static_cast<size_t>(e * c.C + k)];
                // The negated test also sends a NaN area to zero, along with areas of zero or
                // less.
                if (!(area > 0)) {
                    v = 0;
                } else if (division == Division::ByArea) {
                    v /= area;
                } else if (division == Division::BySqrtArea) {
                    v /= std::sqrt(area);
                } else {
                    v = v / area * sum;
                }
            }
        }
    });
}

void measuredElementMask(Context& c) {
    refill<uint8_t>(c.m.measurableMask, c.N, 0);
    forRange(c.N, 1024, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            bool measured = false;
            if (c.s.points) {
                // The callback needs none of its arguments: being called at all proves that a
                // vertex of the point lies on a valid polygon.
                forEachValidVertex(c, e, [&](int64_t, int64_t, const PrimitiveInfo&) { measured = true; });
            } else {
                measured = c.validPolygon(e);
            }
            c.m.measurableMask[static_cast<size_t>(e)] = measured;
        }
    });
}

void outsidePieceZero(Context& c) {
    forRange(c.N, 4096, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            if (c.m.pieceIndex[static_cast<size_t>(e)] < 0) {
                std::fill_n(c.m.values.begin() + e * c.C, c.C, 0.0);
            }
        }
    });
}

void rangeBake(Context& c, const BakeRange& range) {
    // The bounds may come in either order, but std::clamp needs lo <= hi.
    const double lo = std::min(range.lower, range.upper);
    const double hi = std::max(range.lower, range.upper);
    forRange(c.N, 4096, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            if (c.m.pieceIndex[static_cast<size_t>(e)] < 0) {
                continue;
            }
            double* v = &c.m.values[static_cast<size_t>(e * c.C)];
            // A single value keeps its sign, while a vector is judged by its length.
            const double x = c.C == 1 ? v[0] : std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            double clamped = std::clamp(x, lo, hi);
            if (range.remap) {
                // Equal data bounds would divide by zero, so everything then maps to remapTo[0].
                // With data 0 to 8 and remapTo 10 to 20, a clamped 2 becomes 10 + 10 * 2 / 8 =
                // 12.5.
                if (range.dataMax != range.dataMin) {
                    const double y = clamped < range.dataMin   ? range.dataMin
                                     : clamped > range.dataMax ? range.dataMax
                                                               : clamped;
                    clamped = range.remapTo[0] + (range.remapTo[1] - range.remapTo[0]) * (y - range.dataMin) /
                                                     (range.dataMax - range.dataMin);
                } else {
                    clamped = range.remapTo[0];
                }
            }
            if (c.C == 1) {
                v[0] = clamped;
            } else {
                // Scaling keeps the direction: (3, 4, 0) clamped to 2.5 is scaled by 0.5 to (1.5,
                // 2, 0). A zero vector has no direction, so it stays zero even when lo is
                // positive.
                const double scale = x > 0 ? clamped / x : 0;
                for (int k = 0; k < 3; ++k) {
                    v[k] *= scale;
                }
            }
        }
    });
}

void outputStore(const Context& c, Attribute& attribute) {
    // std::get throws std::bad_variant_access if the attribute does not hold float pages.
    auto& store = std::get<PageAttribute<float>>(attribute.values);
    const int64_t components = c.C;
    parallelForPages(c.N, [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t begin, int64_t end, float* page) {
            for (int64_t e = begin; e < end; ++e) {
                for (int64_t k = 0; k < components; ++k) {
                    // The mask turns the element number into its place within the page, while
                    // values is indexed by the full number.
                    page[(e & kPageMask) * components + k] =
                        static_cast<float>(c.m.values[static_cast<size_t>(e * components + k)]);
                }
            }
        });
    });
}

}  // namespace zv::geo::measure
