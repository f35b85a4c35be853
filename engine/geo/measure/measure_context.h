#pragma once

// The state every measurement pass reads: the geometry, the settings, the
// working set, the element counts and the reference point of volumes, with
// the small topology and vector helpers the passes share.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/measure/measure_scratch.h"
#include "geo/measure/measure_settings.h"

namespace zv::geo::measure {

using Vec3d = math::Vec3<double>;

inline constexpr double kPi = 3.14159265358979323846;

struct Context {
    Context(const Detail& d, const Settings& settings, const Sources& src, MeasureScratch& scratch)
        : detail(d),
          s(settings),
          sources(src),
          m(scratch),
          P(d.pointCount()),
          V(d.vertexCount()),
          R(d.primitiveCount()),
          N(settings.points ? d.pointCount() : d.primitiveCount()) {}

    const Detail& detail;
    const Settings& s;
    const Sources& sources;
    MeasureScratch& m;
    int64_t P;
    int64_t V;
    int64_t R;
    int64_t N;
    int32_t C = 1;  // output components
    int32_t Q = 1;  // source values per point
    Vec3d ref{0, 0, 0};
    bool hasRef = false;
    // The areas of the measured elements: m.pointArea or m.primArea.
    const TrackedVector<double>* elementAreas = nullptr;

    int32_t point(int64_t h) const { return static_cast<int32_t>(detail.vertexPoint.get(h, 0)); }
    Vec3d pos(int64_t p) const {
        const double* v = &m.pointPos[static_cast<size_t>(p) * 3];
        return {v[0], v[1], v[2]};
    }
    // The position of vertex h's point.
    Vec3d at(int64_t h) const { return pos(point(h)); }
    PrimitiveInfo info(int64_t r) const { return detail.primitiveInfo(r); }
    bool validPolygon(int64_t r, const PrimitiveInfo& i) const {
        return m.primMask[static_cast<size_t>(r)] && i.closed && i.vertexCount > 2;
    }
    bool validPolygon(int64_t r) const { return validPolygon(r, info(r)); }
    double area(int64_t e) const { return (*elementAreas)[static_cast<size_t>(e)]; }
};

// The vertex after h in its polygon (f, n) and the one before it.
inline int64_t nextVertex(int64_t h, int64_t f, int64_t n) {
    return h + 1 < f + n ? h + 1 : f;
}
inline int64_t prevVertex(int64_t h, int64_t f, int64_t n) {
    return h > f ? h - 1 : f + n - 1;
}

// The unit vector along a, zero when its squared length is not positive.
inline Vec3d unit(const Vec3d& a) {
    const double l2 = math::dot(a, a);
    return l2 > 0 ? a / std::sqrt(l2) : Vec3d{0, 0, 0};
}

inline Vec3d triangleNormal(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    return unit(math::cross(b - a, c - a));
}

// The angle at x between the sides to y and z.
inline double cornerAngleAt(const Vec3d& x, const Vec3d& y, const Vec3d& z) {
    const Vec3d u = y - x;
    const Vec3d w = z - x;
    return std::atan2(math::length(math::cross(u, w)), math::dot(u, w));
}

// The dihedral angle of unit normals n1 and n2 about the unit direction e.
inline double dihedral(const Vec3d& n1, const Vec3d& n2, const Vec3d& e) {
    return std::atan2(math::dot(e, math::cross(n1, n2)), math::dot(n1, n2));
}

inline Vec3d load3(const TrackedVector<double>& table, int64_t i) {
    const double* v = &table[static_cast<size_t>(i) * 3];
    return {v[0], v[1], v[2]};
}
inline void add3(TrackedVector<double>& table, int64_t i, const Vec3d& a) {
    double* v = &table[static_cast<size_t>(i) * 3];
    v[0] += a.x;
    v[1] += a.y;
    v[2] += a.z;
}
inline void store3(TrackedVector<double>& table, int64_t i, const Vec3d& a) {
    double* v = &table[static_cast<size_t>(i) * 3];
    v[0] = a.x;
    v[1] = a.y;
    v[2] = a.z;
}

// Runs body(first, last) over blocks of [0, n) of at most grain elements;
// nothing for an empty range. Small fixed blocks keep a thread that the
// system suspends from holding back the whole loop. A loop of more than one
// block looks at the current stop before every block but the first.
template <class Body>
void forRange(int64_t n, int64_t grain, Body&& body) {
    if (n < 1) {
        return;
    }
    const CookStop stop = n > grain ? CookStop::current() : CookStop();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, n, static_cast<size_t>(grain)),
        [&](const tbb::blocked_range<int64_t>& r) {
            if (r.begin() != 0) {
                stop.check();
            }
            body(r.begin(), r.end());
        },
        tbb::simple_partitioner());
}

inline constexpr int64_t kOffsetBlock = 4096;

// Running sums of count(i) over [0, n) in two parallel passes: blockOffsets
// sums every block of kOffsetBlock elements and gives the sum before each
// block (the last entry is the whole sum); forEachOffset then calls fn(i,
// offset) for every i with the sum of count over [0, i). count(i) is read
// before fn(i, offset) runs, so fn may change what it reads.
template <class Count>
TrackedVector<int64_t> blockOffsets(int64_t n, Count&& count) {
    const int64_t blocks = (n + kOffsetBlock - 1) / kOffsetBlock;
    TrackedVector<int64_t> offsets(static_cast<size_t>(blocks) + 1, 0);
    forRange(blocks, 1, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; ++b) {
            int64_t sum = 0;
            for (int64_t i = b * kOffsetBlock; i < std::min(n, (b + 1) * kOffsetBlock); ++i) {
                sum += static_cast<int64_t>(count(i));
            }
            offsets[static_cast<size_t>(b) + 1] = sum;
        }
    });
    for (int64_t b = 0; b < blocks; ++b) {
        offsets[static_cast<size_t>(b) + 1] += offsets[static_cast<size_t>(b)];
    }
    return offsets;
}

template <class Count, class Fn>
void forEachOffset(int64_t n, const TrackedVector<int64_t>& offsets, Count&& count, Fn&& fn) {
    const int64_t blocks = static_cast<int64_t>(offsets.size()) - 1;
    forRange(blocks, 1, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; ++b) {
            int64_t offset = offsets[static_cast<size_t>(b)];
            for (int64_t i = b * kOffsetBlock; i < std::min(n, (b + 1) * kOffsetBlock); ++i) {
                const auto k = static_cast<int64_t>(count(i));
                fn(i, offset);
                offset += k;
            }
        }
    });
}

// Resizes to n entries, every one value; large tables are filled in
// parallel.
template <class T>
void refill(TrackedVector<T>& table, int64_t n, T value) {
    table.resize(static_cast<size_t>(n));
    forRange(n, 1 << 16, [&](int64_t first, int64_t last) {
        std::fill(table.begin() + first, table.begin() + last, value);
    });
}

}  // namespace zv::geo::measure
