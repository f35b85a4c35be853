/*
 * Computes the rows of a child level as weighted sums of the parent's rows, for the bilinear,
 * Catmull-Clark and Loop schemes. Child rows hold the parent's points first, then one row per face
 * unless the scheme is Loop, then one per edge. evaluatePoints runs facePoints first because the
 * Catmull-Clark edge and vertex sums read the finished face rows back out of the child buffer.
 * Each loop step writes just its own output row, so ranges can run in parallel. The two buffers
 * must not overlap, as parent rows are read until the end.
 */
#include "geo/subdivide/evaluate_points.h"

#include <cmath>
#include <numbers>

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kGrain = 512;

struct Rows {
    const double* parent;
    double* child;
    int stride;

    // The casts widen before multiplying, so a large mesh does not overflow int: point 300000000
    // with stride 8 starts at entry 2400000000, past the int limit of 2147483647.
    const double* in(int p) const { return parent + static_cast<size_t>(p) * static_cast<size_t>(stride); }
    double* out(int p) const { return child + static_cast<size_t>(p) * static_cast<size_t>(stride); }
};

// point must be one of the edge's two ends. An edge that joins a point to itself yields that same
// point.
int farEnd(const Level& level, int edge, int point) {
    const int a = level.edgeVerts[2 * static_cast<size_t>(edge)];
    return a == point ? level.edgeVerts[2 * static_cast<size_t>(edge) + 1] : a;
}

void facePoints(const Level& level, const Rows& rows) {
    const int points = level.numPoints;
    parallelRange(
        level.faceCount(),
        [&](int begin, int end) {
            for (int f = begin; f < end; ++f) {
                const int s = level.faceStart[f];
                const int n = level.faceStart[f + 1] - s;
                double* out = rows.out(points + f);
                for (int k = 0; k < rows.stride; ++k) {
                    out[k] = 0.0;
                }
                for (int c = 0; c < n; ++c) {
                    const double* v = rows.in(level.faceVerts[s + c]);
                    for (int k = 0; k < rows.stride; ++k) {
                        out[k] += v[k];
                    }
                }
                for (int k = 0; k < rows.stride; ++k) {
                    out[k] /= n;
                }
            }
        },
        kGrain);
}

void edgePoints(const Level& level, const Incidence& inc, const Rules& rules, Scheme scheme,
                bool triangleWeights, const Rows& rows) {
    const int points = level.numPoints;
    // A Loop split makes no face points, so its edge rows follow the vertex rows directly: with 8
    // points and 6 faces the first edge row is 8 for Loop and 14 otherwise.
    const int first = scheme == Scheme::Loop ? points : points + level.faceCount();
    parallelRange(
        level.edgeCount(),
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                const double* a = rows.in(level.edgeVerts[2 * static_cast<size_t>(e)]);
                const double* b = rows.in(level.edgeVerts[2 * static_cast<size_t>(e) + 1]);
                double* out = rows.out(first + e);
                const double w = scheme == Scheme::Bilinear ? 1.0 : rules.edgeBlend[e];
                // A full crease or a bilinear edge is the plain midpoint. Leaving here also keeps
                // the code below from reading two entries of the edge's face row, so an edge with
                // fewer than two faces needs a blend of at least 1.
                if (w >= 1.0) {
                    for (int k = 0; k < rows.stride; ++k) {
                        out[k] = 0.5 * (a[k] + b[k]);
                    }
                    continue;
                }
                const int f0 = inc.edgeFaces[inc.edgeFaceStart[e]];
                const int f1 = inc.edgeFaces[inc.edgeFaceStart[e] + 1];
                const double* x0 = nullptr;
                const double* x1 = nullptr;
                double ends = 0.375;
                double sides = 0.125;
                if (scheme == Scheme::Loop) {
                    const int c0 = inc.edgeFaceCorners[inc.edgeFaceStart[e]];
                    const int c1 = inc.edgeFaceCorners[inc.edgeFaceStart[e] + 1];
                    // The edge runs from local corner c to c + 1, so c + 2 is the corner opposite
                    // it; for c0 = 2 that is 4 % 3 = 1.
                    x0 = rows.in(level.faceVerts[level.faceStart[f0] + (c0 + 2) % 3]);
                    x1 = rows.in(level.faceVerts[level.faceStart[f1] + (c1 + 2) % 3]);
                } else {
                    const EdgeWeights weights = catmullClarkEdgeWeights(level, inc, e, triangleWeights);
                    ends = weights.ends;
                    sides = weights.faces;
                    x0 = rows.out(points + f0);
                    x1 = rows.out(points + f1);
                }
                for (int k = 0; k < rows.stride; ++k) {
                    const double smooth = ends * (a[k] + b[k]) + sides * (x0[k] + x1[k]);
                    out[k] = w > 0.0 ? (1.0 - w) * smooth + w * 0.5 * (a[k] + b[k]) : smooth;
                }
            }
        },
        kGrain);
}

// Adds weight times the rule's value at point p to out.
void addRule(const Level& level, const Incidence& inc, Scheme scheme, int p, uint8_t rule, const int* creases,
             double weight, const Rows& rows, double* out) {
    const double* v = rows.in(p);
    if (rule == kCornerRule) {
        for (int k = 0; k < rows.stride; ++k) {
            out[k] += weight * v[k];
        }
        return;
    }
    if (rule == kCreaseRule) {
        const double* x0 = rows.in(farEnd(level, creases[0], p));
        const double* x1 = rows.in(farEnd(level, creases[1], p));
        for (int k = 0; k < rows.stride; ++k) {
            out[k] += weight * (0.75 * v[k] + 0.125 * (x0[k] + x1[k]));
        }
        return;
    }
    const int e0 = inc.pointEdgeStart[p];
    const int e1 = inc.pointEdgeStart[p + 1];
    const int n = e1 - e0;
    double self = 0;
    double ring = 0;
    if (scheme == Scheme::Loop) {
        const double beta = loopBeta(n);
        self = 1.0 - n * beta;
        ring = beta;
    } else {
        // With n = 4 the point weighs 1/2 and each edge neighbour and face point 1/16, so four of
        // each bring the sum to 1. The weights add up to 1 only when the point has as many faces
        // as edges.
        self = static_cast<double>(n - 2) / n;
        ring = 1.0 / (static_cast<double>(n) * n);
    }
    for (int k = 0; k < rows.stride; ++k) {
        out[k] += weight * self * v[k];
    }
    for (int i = e0; i < e1; ++i) {
        const double* x = rows.in(farEnd(level, inc.pointEdges[i], p));
        for (int k = 0; k < rows.stride; ++k) {
            out[k] += weight * ring * x[k];
        }
    }
    if (scheme == Scheme::Loop) {
        return;
    }
    for (int i = inc.pointFaceStart[p]; i < inc.pointFaceStart[p + 1]; ++i) {
        const double* x = rows.out(level.numPoints + inc.pointFaces[i]);
        for (int k = 0; k < rows.stride; ++k) {
            out[k] += weight * ring * x[k];
        }
    }
}

void vertexPoints(const Level& level, const Incidence& inc, const Rules& rules, Scheme scheme,
                  const Rows& rows) {
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                double* out = rows.out(p);
                const PointRule& r = rules.pointRules[p];
                // A point without edges has no neighbours, and the smooth rule would divide by n =
                // 0, so it is copied like a bilinear point.
                if (scheme == Scheme::Bilinear || inc.pointEdgeStart[p] == inc.pointEdgeStart[p + 1]) {
                    const double* v = rows.in(p);
                    for (int k = 0; k < rows.stride; ++k) {
                        out[k] = v[k];
                    }
                    continue;
                }
                for (int k = 0; k < rows.stride; ++k) {
                    out[k] = 0.0;
                }
                if (r.rule == r.childRule) {
                    addRule(level, inc, scheme, p, r.rule, r.creaseEdges, 1.0, rows, out);
                } else {
                    // The transition weight is the share of this level's rule: 0.3 takes 0.3 of
                    // r.rule and 0.7 of r.childRule, each with its own crease edges.
                    const double x = r.transitionWeight;
                    addRule(level, inc, scheme, p, r.rule, r.creaseEdges, x, rows, out);
                    addRule(level, inc, scheme, p, r.childRule, r.childCreaseEdges, 1.0 - x, rows, out);
                }
            }
        },
        kGrain);
}

}  // namespace

EdgeWeights catmullClarkEdgeWeights(const Level& level, const Incidence& incidence, int edge,
                                    bool triangleWeights) {
    EdgeWeights weights;
    if (!triangleWeights) {
        return weights;
    }
    const int row = incidence.edgeFaceStart[edge];
    bool triangle = false;
    float t[2] = {0.25f, 0.25f};
    for (int k = 0; k < 2; ++k) {
        const int f = incidence.edgeFaces[row + k];
        if (level.faceStart[f + 1] - level.faceStart[f] == 3) {
            t[k] = 0.47f;
            triangle = true;
        }
    }
    if (triangle) {
        // One triangle and one quad average (0.47 + 0.25) / 2 = 0.36, which leaves the ends (1 -
        // 0.72) / 2 = 0.14 each; the two ends and two faces thus still sum to 1.
        const float average = (t[0] + t[1]) / 2.0f;
        weights.faces = average;
        weights.ends = (1.0f - 2.0f * average) / 2.0f;
    }
    return weights;
}

double loopBeta(int n) {
    // For n = 6 the formula has c = 0.5 and gives 0.375 / 6 = 1/16; returning it directly keeps
    // the rounding of the cosine out of this case. For n = 3, c is 0.25 and the result 3/16.
    if (n == 6) {
        return 1.0 / 16.0;
    }
    const double c = 0.375 + 0.25 * std::cos(2.0 * std::numbers::pi / n);
    return (0.625 - c * c) / n;
}

void evaluatePoints(const Level& level, const Incidence& incidence, const Rules& rules, Scheme scheme,
                    bool triangleWeights, const double* parentRows, double* childRows, int stride) {
    if (stride < 1) {
        return;
    }
    const Rows rows{parentRows, childRows, stride};
    if (scheme != Scheme::Loop) {
        facePoints(level, rows);
    }
    edgePoints(level, incidence, rules, scheme, triangleWeights, rows);
    vertexPoints(level, incidence, rules, scheme, rows);
}

}  // namespace zv::geo::subdivide
