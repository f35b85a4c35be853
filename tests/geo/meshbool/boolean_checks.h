/*
 * Measures and compares the output of a mesh Boolean without relying on its polygon order or on
 * how faces were split, except in sameResult, which demands identity. Most checks take a list of
 * polygon pointers, usually one part's block, and reach positions through cornerPoint, which goes
 * from polygon to corner to point index. Connectivity is therefore judged by point index, while
 * volume and area depend on coordinates alone. interruptedRuns repeats a Boolean with ever later
 * stops and uses sameResult on the run that completes.
 */
#pragma once

// Checks on the polygons of a mesh Boolean's result.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geo/meshbool/meshbool.h"
#include "support/stop_requests.h"

namespace zv::test {

using geo::meshbool::Result;
using Polygons = std::vector<const Result::Polygon*>;

// Polygons of one part block.
inline Polygons block(const Result& r, int partIndex) {
    Polygons out;
    for (const Result::Polygon& p : r.polygons) {
        if (p.partIndex == partIndex) {
            // The list points into r.polygons, so it must not outlive the result or be kept across
            // a change to that vector.
            out.push_back(&p);
        }
    }
    return out;
}

// The index wraps, so k = cornerCount gives the first corner again and loops over edges can ask
// for k + 1 without a special case.
inline int cornerPoint(const Result& r, const Result::Polygon& p, int k) {
    return r.corners[static_cast<size_t>(p.firstCorner + k % p.cornerCount)].point;
}

// Enclosed volume; polygons wind clockwise seen from outside.
inline double volume(const Result& r, const Polygons& polygons) {
    double v = 0;
    for (const Result::Polygon* p : polygons) {
        const float* a = r.points[static_cast<size_t>(cornerPoint(r, *p, 0))].position;
        for (int k = 1; k + 1 < p->cornerCount; ++k) {
            const float* b = r.points[static_cast<size_t>(cornerPoint(r, *p, k))].position;
            const float* c = r.points[static_cast<size_t>(cornerPoint(r, *p, k + 1))].position;
            // Each fan triangle adds the signed volume of its tetrahedron with the origin. The
            // clockwise triangle (1,0,0), (0,0,1), (0,1,0) has determinant -1, so subtracting it
            // over 6 adds 1/6. Signed parts cancel, so concave polygons and solids away from the
            // origin also come out right, and an inward-facing cavity is deducted. The casts keep
            // the products in double precision.
            v -= (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
                  double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                 6;
        }
    }
    return v;
}

inline double volume(const Result& r, int partIndex) {
    return volume(r, block(r, partIndex));
}

// Every directed edge of the polygons once, and its reverse once.
inline bool closed(const Result& r, const Polygons& polygons) {
    std::map<std::pair<int, int>, int> edges;
    for (const Result::Polygon* p : polygons) {
        for (int k = 0; k < p->cornerCount; ++k) {
            ++edges[{cornerPoint(r, *p, k), cornerPoint(r, *p, k + 1)}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        // A count above 1 means two polygons run along the edge in the same direction, or more
        // than two meet there. A missing reverse means an open border.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            return false;
        }
    }
    // No polygons at all counts as not closed, so an empty block cannot pass by accident.
    return !edges.empty();
}

inline bool closedBlock(const Result& r, int partIndex) {
    return closed(r, block(r, partIndex));
}

// A negative operand takes the polygons of both operands; otherwise only those that came from the
// given one.
inline std::set<int> pointsOf(const Result& r, const Polygons& polygons, int operand = -1) {
    std::set<int> out;
    for (const Result::Polygon* p : polygons) {
        if (operand < 0 || p->operand == operand) {
            for (int k = 0; k < p->cornerCount; ++k) {
                out.insert(cornerPoint(r, *p, k));
            }
        }
    }
    return out;
}

// Area of a planar polygon.
inline double area(const Result& r, const Result::Polygon& p) {
    double n[3] = {0, 0, 0};
    for (int k = 0; k < p.cornerCount; ++k) {
        const float* a = r.points[static_cast<size_t>(cornerPoint(r, p, k))].position;
        const float* b = r.points[static_cast<size_t>(cornerPoint(r, p, k + 1))].position;
        // Newell's sum gives a vector twice as long as the area, whatever the winding. For the
        // unit square in z = 0 only n[2] is nonzero, at 2 or -2, and the area is 1.
        n[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        n[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        n[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The polygons in groups connected through shared points.
inline std::vector<Polygons> components(const Result& r, const Polygons& polygons) {
    // Union-find over polygon indices: each polygon starts as its own root.
    std::vector<size_t> parent(polygons.size());
    for (size_t i = 0; i < parent.size(); ++i) {
        parent[i] = i;
    }
    auto root = [&](size_t i) {
        while (parent[i] != i) {
            // Halves the path while walking up, which keeps later lookups short.
            i = parent[i] = parent[parent[i]];
        }
        return i;
    };
    std::map<int, size_t> owner;
    for (size_t i = 0; i < polygons.size(); ++i) {
        for (int k = 0; k < polygons[i]->cornerCount; ++k) {
            const auto [it, added] = owner.emplace(cornerPoint(r, *polygons[i], k), i);
            if (!added) {
                // The point was first seen on polygon it->second, so the two groups merge. Linking
                // root to root, not polygon to polygon, carries along everything joined earlier.
                parent[root(i)] = root(it->second);
            }
        }
    }
    std::map<size_t, Polygons> groups;
    for (size_t i = 0; i < polygons.size(); ++i) {
        // Groups come out in order of their root index, which need not be their lowest polygon;
        // inside a group the input order is kept.
        groups[root(i)].push_back(polygons[i]);
    }
    std::vector<Polygons> out;
    for (auto& [key, group] : groups) {
        out.push_back(std::move(group));
    }
    return out;
}

// Every field of the two results alike, floats bit for bit.
inline bool sameResult(const Result& x, const Result& y) {
    auto sameSources = [](const geo::meshbool::Sources& s, const geo::meshbool::Sources& t) {
        // All three index and weight slots are compared, even those past count, so unused slots
        // have to match as well.
        return s.count == t.count && std::equal(s.index, s.index + 3, t.index) &&
               std::memcmp(s.weight, t.weight, sizeof s.weight) == 0;
    };
    auto samePolygon = [](const Result::Polygon& p, const Result::Polygon& q) {
        return p.firstCorner == q.firstCorner && p.cornerCount == q.cornerCount &&
               p.sourcePrim == q.sourcePrim && p.operand == q.operand && p.partIndex == q.partIndex &&
               p.closed == q.closed && p.reversed == q.reversed;
    };
    auto sameCorner = [&](const Result::Corner& c, const Result::Corner& d) {
        return c.point == d.point && c.operand == d.operand && c.reversed == d.reversed &&
               sameSources(c.sources, d.sources);
    };
    auto samePoint = [&](const Result::Point& p, const Result::Point& q) {
        // Comparing bytes tells 0.0 from -0.0 and lets a NaN match itself, where == would do the
        // opposite.
        return std::memcmp(p.position, q.position, sizeof p.position) == 0 &&
               p.reversedMask == q.reversedMask && sameSources(p.sources[0], q.sources[0]) &&
               sameSources(p.sources[1], q.sources[1]);
    };
    // The four-iterator form of std::equal also fails when the lengths differ.
    return std::equal(x.polygons.begin(), x.polygons.end(), y.polygons.begin(), y.polygons.end(),
                      samePolygon) &&
           std::equal(x.corners.begin(), x.corners.end(), y.corners.begin(), y.corners.end(), sameCorner) &&
           std::equal(x.points.begin(), x.points.end(), y.points.begin(), y.points.end(), samePoint) &&
           x.seams == y.seams;
}

// Runs boolean with a stop from its n-th poll on, for n = 0, 1, ... until a
// run needs fewer polls than n: every run before it fails with the
// interruption text. That run must give the result of one without a stop,
// whole. Returns how many runs were interrupted.
inline int64_t interruptedRuns(const std::function<bool(const CookStop&, Result&)>& boolean,
                               const Result& whole) {
    for (int64_t polls = 0;; ++polls) {
        const StopAfterPolls asked(polls);
        // A new result for each run keeps anything an interrupted run had already written out of
        // the comparison.
        Result r;
        bool ok = false;
        if (!stopsInterrupted([&] { ok = boolean(asked.stop(), r); })) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(sameResult(r, whole)) << polls;
            // Runs 0 to polls - 1 were interrupted, so the index of the first completed run is
            // also their number.
            return polls;
        }
    }
}

}  // namespace zv::test
