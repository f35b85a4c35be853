#include "geo/sweep/positions.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <cmath>
#include <numbers>

#include "core/page_attribute.h"

namespace zv::geo::sweep {

namespace {

// cos and -sin of a turn of k / n, exact at the quarter turns.
void circlePoint(int64_t k, int64_t n, double& x, double& y) {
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

// The cross section of one backbone row of a piece.
struct RowSection {
    int64_t row = -1;
    int64_t frame = -1;
    int64_t first = 0;
    int64_t vertices = 0;
    int64_t edges = 0;
    bool closed = false;
};

int64_t frameOffset(const Piece& p, int64_t r, int64_t divisor, int64_t f) {
    if (divisor <= 1) {
        return r;
    }
    if (p.gridCaps && !p.singleCaps && f > 0) {
        const int64_t last = p.rows;
        if (r <= f) {
            return r;
        }
        if (r < last - f) {
            return f + (r - f) / divisor;
        }
        return f + r - (last - f) + (last - 2 * f) / divisor;
    }
    return r / divisor;
}

RowSection rowSection(const Scratch& s, const Settings& settings, size_t k, int64_t r, int64_t divisor,
                      bool wrapped) {
    const Piece& p = s.pieces[k];
    if (wrapped && p.backboneWrap && r == p.rows) {
        r = 0;
    }
    RowSection rs;
    rs.row = r;
    if (!s.rowTranslations.empty()) {
        rs.frame = s.rowStart[k] + frameOffset(p, r, divisor, p.gridCaps ? settings.capDivisions : 0);
    }
    const int64_t prim = p.single ? p.singleCross : s.rowSections[static_cast<size_t>(p.crossSlice + r)];
    const Detail& cross = *settings.crossSections;
    const PrimitiveInfo info = cross.primitiveInfo(prim);
    rs.first = info.start;
    rs.vertices = info.vertexCount;
    if (rs.vertices <= 1) {
        rs.edges = 0;
    } else if (info.closed) {
        rs.edges = rs.vertices;
        rs.closed = true;
    } else {
        rs.edges = rs.vertices - 1;
        rs.closed =
            cross.vertexPoint.get(info.start, 0) == cross.vertexPoint.get(info.start + rs.vertices - 1, 0);
    }
    return rs;
}

CsSample sampleOf(const RowSection& rs, int64_t q, int64_t columns, bool reversed, bool wrapped) {
    CsSample out;
    out.frame = rs.frame;
    const int64_t e = rs.edges;
    const int64_t f = rs.first;
    const int64_t v = rs.vertices;
    if (e == columns) {
        int64_t source = q;
        if (reversed) {
            source = !wrapped && rs.closed && q == 0 ? 0 : e - q;
        }
        if (source == v) {
            out.code = 2;
            out.a = static_cast<int32_t>(f);
        } else {
            out.a = static_cast<int32_t>(f + source);
        }
        return out;
    }
    if (e == 0) {
        out.a = static_cast<int32_t>(f);
        return out;
    }
    const int64_t t = e * (reversed ? columns - q : q);
    const int64_t h = t / columns;
    const int64_t u = (t % columns) / e;
    if (u == 0) {
        if (h == v) {
            out.code = 2;
            out.a = static_cast<int32_t>(f);
        } else {
            out.a = static_cast<int32_t>(f + h);
        }
        return out;
    }
    const auto ceilDiv = [&](int64_t x) {
        return (x + e - 1) / e;
    };
    out.a = static_cast<int32_t>(f + h);
    const bool closing = h + 1 == v;
    out.b = static_cast<int32_t>(closing ? f : f + h + 1);
    out.code = closing ? 5 : 1;
    out.weight =
        static_cast<double>(u) / static_cast<double>(ceilDiv(columns * (h + 1)) - ceilDiv(columns * h));
    return out;
}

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
void placeBuiltIn(Scratch& s, const Settings& settings, size_t k) {
    const Grid& g = s.grids[k];
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const bool swap = settings.swapRowsColumns;
    const int64_t rowStart = s.rowStart[k];
    int64_t last = -1;
    const auto place = [&](int64_t i, int64_t j) {
        const int64_t point = nodePoint(g, i, j);
        const int64_t section = swap ? i : j;
        const int64_t row = rowStart + (swap ? j : i);
        const double* local = s.builtInPoints.data() + 3 * section;
        store(s.positions.data(), point, transformPoint(s, row, {local[0], local[1], local[2]}));
        last = point;
    };
    const auto P = [&](int64_t i, int64_t j) {
        return nodePoint(g, i, j);
    };
    for (int64_t i = 0; i < n; ++i) {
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
        if (!(closes && P(n, j) == P(0, j)) && P(n, j) != last) {
            place(n, j);
        }
    }
    if (P(n, m) != P(n, 0) && !(closes && P(n, m) == P(0, m)) && P(n, m) != last) {
        place(n, m);
    }
}

// Places the points of piece k from the cross sections' "P".
void placeSampled(Scratch& s, const Settings& settings, size_t k, int64_t divisor, bool reversed) {
    const Grid& g = s.grids[k];
    const Piece& piece = s.pieces[k];
    const Detail& cross = *settings.crossSections;
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const bool swap = settings.swapRowsColumns;
    RowSection rs;
    int64_t last = -1;
    for (int64_t i = 0; i <= n; ++i) {
        for (int64_t j = 0; j <= m; ++j) {
            const int64_t point = nodePoint(g, i, j);
            if (i == n && n > 0 && point == nodePoint(g, 0, j)) {
                continue;
            }
            if (j > 0 && j < m && n > 0 && point == last) {
                continue;
            }
            if (j == m && m > 0 && (point == nodePoint(g, i, 0) || point == last)) {
                continue;
            }
            const int64_t r = swap ? j : i;
            if (r != rs.row) {
                rs = rowSection(s, settings, k, r, divisor, false);
            }
            const CsSample sample = sampleOf(rs, swap ? i : j, piece.columns, reversed, false);
            math::Vec3d p = readPointPosition(cross, cross.vertexPoint.get(sample.a, 0));
            if (sample.b >= 0) {
                const math::Vec3d q = readPointPosition(cross, cross.vertexPoint.get(sample.b, 0));
                p = p + (q - p) * sample.weight;
            }
            store(s.positions.data(), point, transformPoint(s, sample.frame, p));
            last = point;
        }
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
            for (int64_t k = 0; k < columns; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(columns);
                add(from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
            }
        }
    } else {
        const double x0 = reversed ? 1 : -1;
        for (int64_t j = 0; j <= columns; ++j) {
            add(x0 - 2 * x0 * (static_cast<double>(j) / static_cast<double>(columns)), 0);
        }
    }
}

CsSample crossSample(const Scratch& s, const Settings& settings, size_t k, int64_t i, int64_t j,
                     int64_t divisor, bool reversed, bool wrapped) {
    const bool swap = settings.swapRowsColumns;
    const RowSection rs = rowSection(s, settings, k, swap ? j : i, divisor, wrapped);
    return sampleOf(rs, swap ? i : j, s.pieces[k].columns, reversed, wrapped);
}

void placePositions(Detail& out, Scratch& s, const Settings& settings, int64_t divisor, bool reversed) {
    const int64_t points = out.pointCount();
    if (points < 1) {
        return;
    }
    PageAttribute<float>& p = out.positions();
    s.positions.resize(static_cast<size_t>(3 * points));
    parallelForPages(points, [&](int64_t first, int64_t last) {
        p.copyVec3Range(first, last, s.positions.data() + 3 * first, 3);
    });
    const bool builtIn = settings.crossSections == nullptr;
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.pieces.size(), 1),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t k = r.begin(); k < r.end(); ++k) {
                if (builtIn) {
                    placeBuiltIn(s, settings, k);
                } else {
                    placeSampled(s, settings, k, divisor, reversed);
                }
            }
        },
        tbb::auto_partitioner());
    parallelForPages(points, [&](int64_t first, int64_t last) {
        p.storeVec3Pages(s.positions.data(), points, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
}

}  // namespace zv::geo::sweep
