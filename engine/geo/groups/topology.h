#pragma once

// The cook scratch of the group-creating operator: derived tables of its
// output geometry (positions, primitive and point normals, unique edges with
// their first two primitives, per-point edge lists), each built on demand at
// most once per cook, and the working sets of the selection.

#include <cstdint>
#include <utility>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::groups {

class Topology {
public:
    // One use of an edge by a primitive, a < b.
    struct Item {
        long long a;
        long long b;
        long long prim;
    };
    // A unique edge, a < b: its first two primitives (-1 when absent) and
    // its number of uses, repeated uses by prim0 counted once.
    struct Edge {
        long long a;
        long long b;
        long long prim0;
        long long prim1;
        int count;
    };

    Topology();
    Topology(const Topology&) = delete;
    Topology& operator=(const Topology&) = delete;

    // Binds the tables to detail and marks every table unbuilt; the builds
    // look at the stop along their loops (kCookInterrupted).
    void bind(Detail* detail, const CookStop& stop = {});

    void buildPositions();
    void buildPrimNormals();
    void buildPointNormals();
    void buildEdges();
    void buildPointEdges();

    // Index in edges of the edge {a, b}, or -1.
    int64_t findEdge(int64_t a, int64_t b) const;

    Detail* detail = nullptr;
    CookStop stop;
    TrackedVector<math::Vec3<double>> positions;
    TrackedVector<math::Vec3<double>> primNormals;
    TrackedVector<math::Vec3<double>> pointNormals;
    TrackedVector<Edge> edges;
    TrackedVector<TrackedVector<int64_t>> pointEdges;
    TrackedVector<Item> items;
    bool positionsBuilt = false;
    bool primNormalsBuilt = false;
    bool pointNormalsBuilt = false;
    bool edgesBuilt = false;
    bool pointEdgesBuilt = false;

    ElementGroup selection;
    ElementGroup pass;
    ElementGroup depthStart;
    EdgeGroup selectionEdges;
    EdgeGroup allEdges;
    TrackedVector<std::pair<int64_t, int64_t>> removals;
    TrackedVector<int32_t> depth;
    TrackedVector<int64_t> frontier;
    TrackedVector<int64_t> nextFrontier;
};

}  // namespace zv::geo::groups
