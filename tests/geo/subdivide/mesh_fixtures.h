/*
 * Builds small refinement inputs from plain polygon lists and runs a full refinement step on them.
 * levelOf copies the lists into a Detail and lets buildLevelZero derive the level. refineStep
 * takes such a level through incidence, rules, child topology and point evaluation, in that order,
 * because the later stages read the incidence and rules filled earlier.
 */
#pragma once

// Small control meshes for the refinement kernels: level 0 built from lists
// of closed polygons, and one refinement step of a level with its rows.

#include <algorithm>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/evaluate_points.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/level_zero.h"
#include "geo/subdivide/refine.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {

using Polygons = std::vector<std::vector<int>>;

inline const Polygons kCubeFaces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
// Point p of the cube at (p & 1, p >> 1 & 1, p >> 2 & 1).
inline double cubeCoordinate(int p, int k) {
    return (p >> k) & 1;
}

// Polygons should use each index from 0 up to the largest: level 0 keeps just the points that
// faces use, so a gap would shift the ids that tests rely on. The point count is the largest index
// plus one, 8 for the cube, and no positions are written.
inline Level levelOf(const Polygons& polygons, Scheme scheme = Scheme::CatmullClark, bool legacy = false) {
    StringsTable strings;
    Detail d{&strings};
    int points = 0;
    int vertices = 0;
    for (const auto& p : polygons) {
        for (int q : p) {
            points = std::max(points, q + 1);
        }
        vertices += static_cast<int>(p.size());
    }
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int v = 0;
    for (size_t f = 0; f < polygons.size(); ++f) {
        for (size_t k = 0; k < polygons[f].size(); ++k) {
            d.setVertexPoint(v + static_cast<int>(k), polygons[f][k]);
        }
        d.setPrimitive(static_cast<int64_t>(f), v, static_cast<int32_t>(polygons[f].size()), true);
        v += static_cast<int>(polygons[f].size());
    }
    Level level;
    buildLevelZero(d, nullptr, scheme, legacy, level);
    return level;
}

// The ends match in either order, and a == b finds a loop edge. The lowest matching index is
// returned, or -1 when there is none, so check the result before indexing with it.
inline int edgeBetween(const Level& level, int a, int b) {
    for (int e = 0; e < level.edgeCount(); ++e) {
        const int p = level.edgeVerts[2 * e];
        const int q = level.edgeVerts[2 * e + 1];
        if ((p == a && q == b) || (p == b && q == a)) {
            return e;
        }
    }
    return -1;
}

// One step: the child level and its rows from the level's rows.
struct Step {
    Level child;
    std::vector<double> rows;
};

inline Step refineStep(const Level& level, const std::vector<double>& rows, int stride, Scheme scheme,
                       int boundaryMode = 2, bool triangleWeights = false) {
    Incidence incidence;
    buildIncidence(level, incidence);
    Rules rules;
    computeRules(level, incidence, boundaryMode, false, rules);
    Step step;
    if (scheme == Scheme::Loop) {
        refineTriangles(level, rules, step.child);
    } else {
        refineQuads(level, rules, false, step.child);
    }
    // A row is stride doubles per point, so the buffer can be sized only after the refinement
    // above has set the child's point count.
    step.rows.assign(static_cast<size_t>(step.child.numPoints) * stride, 0.0);
    evaluatePoints(level, incidence, rules, scheme, triangleWeights, rows.data(), step.rows.data(), stride);
    return step;
}

}  // namespace zv::geo::subdivide
