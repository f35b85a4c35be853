#pragma once

// The halfedges of a triangle list grouped by their start point, for the
// edge tests of an operand. Halfedge 3t + k runs from corner k of triangle t
// to corner k + 1 (corner 2 to corner 0).

#include <cstddef>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::geo::meshbool {

class EdgeTable {
public:
    // triangles: three point numbers below pointCount per triangle; kept by
    // reference. The stop, kept too, is looked at every so many halfedges
    // here and in pinched().
    EdgeTable(const TrackedVector<int>& triangles, size_t pointCount, const CookStop& stop = {});

    // Every directed edge used once, and its reverse once.
    bool closed() const;
    // A point whose triangles form more than one fan; every directed edge
    // used at most once.
    bool pinched() const;

private:
    int from(size_t h) const { return triangles_[h]; }
    int to(size_t h) const { return triangles_[h % 3 == 2 ? h - 2 : h + 1]; }

    const TrackedVector<int>& triangles_;
    size_t points_;
    CookStop stop_;
    TrackedVector<int> offsets_;    // per point + 1
    TrackedVector<int> halfedges_;  // by start point
    TrackedVector<int> reverse_;    // per halfedge: the one halfedge back, or -1
};

}  // namespace zv::geo::meshbool
