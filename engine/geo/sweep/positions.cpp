/*
 * Turns a built-in section and the frames of the rows into output positions. The section is first
 * laid out in the xy plane as three doubles per point in the scratch. Placing then walks the spans
 * in parallel, takes the section point of each grid node it owns through the matrix and
 * translation of its row, and gathers the results in one flat float array that is stored back by
 * pages at the end. The section, grids, spans and rows must therefore be in the scratch before
 * placing starts.
 */
#include "geo/sweep/positions.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/page_attribute.h"

namespace zv::geo::sweep {

namespace {

// cos and -sin of a turn of k / n, exact at the quarter turns.
void circlePoint(int64_t k, int64_t n, double& x, double& y) {
    // With n = 12, k = 3 gives 12 % 12 = 0 and q = 1, so the point is (0, -1) without rounding,
    // while k = 1 goes on to cos and sin. n must not be 0.
    if ((4 * k) % n == 0) {
        constexpr double kQuarter[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        const int64_t q = ((4 * k) / n) % 4;
        x = kQuarter[q][0];
        y = kQuarter[q][1];
        return;
    }
    const double t = static_cast<double>(k) / static_cast<double>(n);
    x = std::cos(2 * std::numbers::pi * t);
    y = -std::sin(2 * std::numbers::pi * t);
}

// Multiplies p as a row vector, p * M + t, so the matrix rows are the images of the local axes. A
// negative frame means no transform.
math::Vec3d transformPoint(const Scratch& s, int64_t frame, const math::Vec3d& p) {
    if (frame < 0) {
        return p;
    }
    const double* m = s.rowMatrices.data() + 9 * frame;
    const double* t = s.rowTranslations.data() + 3 * frame;
    return {p.x * m[0] + p.y * m[3] + p.z * m[6] + t[0], p.x * m[1] + p.y * m[4] + p.z * m[7] + t[1],
            p.x * m[2] + p.y * m[5] + p.z * m[8] + t[2]};
}

void store(float* positions, int64_t point, const math::Vec3d& p) {
    positions[3 * point] = static_cast<float>(p.x);
    positions[3 * point + 1] = static_cast<float>(p.y);
    positions[3 * point + 2] = static_cast<float>(p.z);
}

// Places the built-in points of piece k, each shared point once.
void placeBuiltIn(Scratch& s, const Settings& settings, const Span& span) {
    const auto k = static_cast<size_t>(span.piece);
    const Grid& g = s.grids[k];
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const bool swap = settings.swapRowsColumns;
    const int64_t rowStart = s.rowStart[k];
    int64_t last = -1;
    const auto place = [&](int64_t i, int64_t j) {
        const int64_t point = nodePoint(g, i, j);
        // A swapped grid runs its rows along the section, so i then picks the section point and j
        // the row.
        const int64_t section = swap ? i : j;
        const int64_t row = rowStart + (swap ? j : i);
        const double* local = s.builtInPoints.data() + 3 * section;
        store(s.positions.data(), point, transformPoint(s, row, {local[0], local[1], local[2]}));
        last = point;
    };
    const auto P = [&](int64_t i, int64_t j) {
        return nodePoint(g, i, j);
    };
    // Row n is left to the code below, because on a closed grid it shares its points with row 0,
    // which may belong to another span.
    for (int64_t i = span.firstRow; i < std::min(span.endRow, n); ++i) {
        place(i, 0);
        for (int64_t j = 1; j < m; ++j) {
            if (P(i, j) != P(i, j - 1)) {
                place(i, j);
            }
        }
        if (m >= 1 && P(i, m) != P(i, 0) && P(i, m) != P(i, m - 1)) {
            place(i, m);
        }
    }
    // Only a span that reaches past row n places the closing row.
    if (span.endRow <= n) {
        return;
    }
    const bool closes = n >= 1;
    if (m == 0) {
        if (!(closes && P(n, 0) == P(0, 0)) && P(n, 0) != last) {
            place(n, 0);
        }
        return;
    }
    if (!(closes && P(n, 0) == P(0, 0))) {
        place(n, 0);
    }
    for (int64_t j = 1; j < m; ++j) {
        // Comparing with last places a run of nodes collapsed to one point just once.
        if (!(closes && P(n, j) == P(0, j)) && P(n, j) != last) {
            place(n, j);
        }
    }
    if (P(n, m) != P(n, 0) && !(closes && P(n, m) == P(0, m)) && P(n, m) != last) {
        place(n, m);
    }
}

}  // namespace

void buildBuiltInSection(Scratch& s, int32_t shape, int64_t columns, bool reversed) {
    s.builtInPoints.clear();
    const auto add = [&](double x, double y) {
        s.builtInPoints.push_back(x);
        s.builtInPoints.push_back(y);
        s.builtInPoints.push_back(0);
    };
    if (shape == kShapeTube) {
        for (int64_t i = 0; i < columns; ++i) {
            double x = 0;
            double y = 0;
            // Reversal keeps point 0 in place: 4 columns are visited as 0, 3, 2, 1.
            circlePoint(i == 0 || !reversed ? i : columns - i, columns, x, y);
            add(x, y);
        }
    } else if (shape == kShapeSquare) {
        const double forward[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        const double backward[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const auto& c = reversed ? backward : forward;
        for (int side = 0; side < 4; ++side) {
            const double* from = c[side];
            const double* to = c[(side + 1) % 4];
            // A side leaves its end corner to the next one: going forward with 2 columns, the
            // first side adds (-1, -1) and (-1, 0), and (-1, 1) opens the second.
            for (int64_t k = 0; k < columns; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(columns);
                add(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
            }
        }
    } else {
        // Two columns give x = -1, 0, 1, or 1, 0, -1 when reversed.
        const double x0 = reversed ? 1 : -1;
        for (int64_t j = 0; j <= columns; ++j) {
            add(x0 - 2 * x0 * (static_cast<double>(j) / static_cast<double>(columns)), 0);
        }
    }
}

void placeBuiltInSections(Detail& out, Scratch& s, const Settings& settings) {
    const int64_t points = out.pointCount();
    if (points < 1) {
        return;
    }
    PageAttribute<float>& p = out.positions();
    s.positions.resize(static_cast<size_t>(3 * points));
    // The present positions are loaded first, since whole pages are stored at the end and a point
    // that no span places has to keep its value.
    parallelForPages(points, [&](int64_t first, int64_t last) {
        p.copyVec3Range(first, last, s.positions.data() + 3 * first, 3);
    });
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.spans.size(), 1),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t k = r.begin(); k < r.end(); ++k) {
                placeBuiltIn(s, settings, s.spans[k]);
            }
        },
        tbb::auto_partitioner());
    // Rounding last up takes in a final page that is only partly filled.
    parallelForPages(points, [&](int64_t first, int64_t last) {
        p.storeVec3Pages(s.positions.data(), points, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
}

}  // namespace zv::geo::sweep
