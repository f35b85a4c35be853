#pragma once

// Checks on the polygons of a mesh Boolean's result.

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geo/meshbool/meshbool.h"

namespace zv::test {

using geo::meshbool::Result;
using Polygons = std::vector<const Result::Polygon*>;

// Polygons of one part block.
inline Polygons block(const Result& r, int partIndex) {
    Polygons out;
    for (const Result::Polygon& p : r.polygons) {
        if (p.partIndex == partIndex) {
            out.push_back(&p);
        }
    }
    return out;
}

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
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            return false;
        }
    }
    return !edges.empty();
}

inline bool closedBlock(const Result& r, int partIndex) {
    return closed(r, block(r, partIndex));
}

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
        n[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        n[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        n[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The polygons in groups connected through shared points.
inline std::vector<Polygons> components(const Result& r, const Polygons& polygons) {
    std::vector<size_t> parent(polygons.size());
    for (size_t i = 0; i < parent.size(); ++i) {
        parent[i] = i;
    }
    auto root = [&](size_t i) {
        while (parent[i] != i) {
            i = parent[i] = parent[parent[i]];
        }
        return i;
    };
    std::map<int, size_t> owner;
    for (size_t i = 0; i < polygons.size(); ++i) {
        for (int k = 0; k < polygons[i]->cornerCount; ++k) {
            const auto [it, added] = owner.emplace(cornerPoint(r, *polygons[i], k), i);
            if (!added) {
                parent[root(i)] = root(it->second);
            }
        }
    }
    std::map<size_t, Polygons> groups;
    for (size_t i = 0; i < polygons.size(); ++i) {
        groups[root(i)].push_back(polygons[i]);
    }
    std::vector<Polygons> out;
    for (auto& [key, group] : groups) {
        out.push_back(std::move(group));
    }
    return out;
}

}  // namespace zv::test
