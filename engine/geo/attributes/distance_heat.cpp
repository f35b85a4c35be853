/*
 * Turns a triangle mesh known only by its side lengths into distances through up to three sparse
 * solves. Edge weights and vertex masses shape a heat solve, the heat is reduced to a unit
 * direction per triangle, and the divergence of those directions drives a Poisson solve whose
 * result is shifted so the start points of a piece average zero. Everything passes through the
 * shared scratch, where rhs, divergence, r and z change meaning between steps, so the order of
 * calls in computeHeatDistances is fixed.
 */
#include "geo/attributes/distance_heat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/stop_sort.h"
#include "geo/attributes/distance_heat_mesh.h"
#include "geo/attributes/distance_solver.h"

namespace zv::geo::attributes {

namespace {

// Area per triangle, a third of it to each corner's mass, and half the
// cotangent at each corner as the weight of the opposite edge, summed per
// edge.
void buildLaplacianWeights(DistanceScratch& s, const CookStop& stop) {
    const size_t n = s.localPoint.size();
    const size_t triangles = s.corners.size() / 3;
    s.mass.assign(n, 0.0);
    s.areas.resize(triangles);
    s.weightedEdges.clear();
    for (size_t t = 0; t < triangles; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        const double* l = s.lengths.data() + 3 * t;
        const int32_t* c = s.corners.data() + 3 * t;
        // Heron's formula needs only the lengths, which are all that stays valid after edge flips.
        // Sides 3, 4 and 5 give half = 6 and heron = 6*3*2*1 = 36, so the area is 6 and each
        // corner receives a mass of 2.
        const double half = (l[0] + l[1] + l[2]) / 2;
        const double heron = half * (half - l[0]) * (half - l[1]) * (half - l[2]);
        // Rounding can push the product of a nearly flat triangle below zero; without the clamp
        // the root would be NaN and spread into the masses.
        const double area = std::sqrt(std::max(0.0, heron));
        s.areas[t] = area;
        for (int k = 0; k < 3; ++k) {
            s.mass[c[k]] += area / 3;
        }
        for (int k = 0; k < 3; ++k) {
            const double cot = cotangentOpposite(l[k], l[(k + 1) % 3], l[(k + 2) % 3]);
            s.weightedEdges.push_back(
                {edgeKey(static_cast<uint32_t>(c[(k + 1) % 3]), static_cast<uint32_t>(c[(k + 2) % 3])),
                 0.5 * cot});
        }
    }
    // Equal keys must lie side by side, because the pass below sums each run of them into one
    // entry.
    sortWithStop(
        s.weightedEdges.begin(), s.weightedEdges.end(),
        [](const WeightedEdge& a, const WeightedEdge& b) { return a.key < b.key; }, stop);
    // Compacts in place: kept never passes i, so a write only lands on entries that were already
    // read.
    size_t kept = 0;
    StopCounter runs(stop, kStopStretch);
    for (size_t i = 0; i < s.weightedEdges.size();) {
        WeightedEdge merged = s.weightedEdges[i];
        size_t end = i + 1;
        for (; end < s.weightedEdges.size() && s.weightedEdges[end].key == merged.key; ++end) {
            merged.weight += s.weightedEdges[end].weight;
        }
        // Equal halves mean an edge from a vertex to itself, which links nothing and is dropped.
        // An edge whose weights cancel to 0 stays, so findComponents still joins its ends.
        if ((merged.key >> 32) != (merged.key & 0xffffffffu)) {
            s.weightedEdges[kept++] = merged;
        }
        runs.add(static_cast<int64_t>(end - i));
        i = end;
    }
    s.weightedEdges.resize(kept);
}

int32_t findRoot(TrackedVector<int32_t>& parent, int32_t v) {
    while (parent[v] != v) {
        // Hooks v to its grandparent on the way up, which shortens later walks. In the chain 3, 2,
        // 1, 0 a search from 3 leaves 3 pointing at 1.
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

// Every local vertex mapped to the smallest local index of its piece.
void findComponents(DistanceScratch& s, const CookStop& stop) {
    const size_t n = s.localPoint.size();
    TrackedVector<int32_t>& parent = s.components;
    parent.resize(n);
    for (size_t v = 0; v < n; ++v) {
        parent[v] = static_cast<int32_t>(v);
    }
    for (size_t i = 0; i < s.weightedEdges.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const WeightedEdge& e = s.weightedEdges[i];
        const int32_t a = findRoot(parent, static_cast<int32_t>(e.key >> 32));
        const int32_t b = findRoot(parent, static_cast<int32_t>(e.key & 0xffffffffu));
        if (a != b) {
            // The larger root goes under the smaller, which is what keeps each root the smallest
            // index of its piece.
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    // Flattens the forest, so later code can read components[v] as the representative without
    // another search.
    for (size_t v = 0; v < n; ++v) {
        checkStretch(stop, static_cast<int64_t>(v));
        parent[v] = findRoot(parent, static_cast<int32_t>(v));
    }
}

bool isSource(const DistanceScratch& s, const ElementGroup& starts, bool hasStarts, size_t v) {
    return hasStarts && starts.contains(s.localPoint[v]);
}

// Diffuses heat from the sources; with a boundary, averages the free
// solution with the one held at 0 on the boundary.
void diffuse(DistanceScratch& s, double t, const CookStop& stop) {
    const size_t n = s.localPoint.size();
    buildSparseMatrix(static_cast<int64_t>(n), s.weightedEdges, s.heatOperator, true, t, s.mass);
    stop.check();
    s.heat.assign(n, 0.0);
    s.solveIterations[0] =
        solvePreconditionedCG(s.heatOperator, s.rhs, s.heat, nullptr, s.r, s.z, s.p, s.ap, stop);
    // Reset before the early return below, or a closed mesh would report the count of an earlier
    // cook.
    s.solveIterations[1] = 0;
    s.interior.resize(n);
    bool anyBoundary = false;
    for (size_t v = 0; v < n; ++v) {
        s.interior[v] = s.boundary[v] ? 0 : 1;
        anyBoundary = anyBoundary || s.boundary[v];
    }
    if (!anyBoundary) {
        return;
    }
    // divergence holds the second right-hand side until the field is built.
    s.divergence.assign(s.rhs.begin(), s.rhs.end());
    // A start point on the boundary therefore feeds only the free solution.
    for (size_t v = 0; v < n; ++v) {
        if (s.boundary[v]) {
            s.divergence[v] = 0;
        }
    }
    s.secondHeat.assign(n, 0.0);
    s.solveIterations[1] = solvePreconditionedCG(s.heatOperator, s.divergence, s.secondHeat, &s.interior, s.r,
                                                 s.z, s.p, s.ap, stop);
    for (size_t v = 0; v < n; ++v) {
        s.heat[v] = 0.5 * (s.heat[v] + s.secondHeat[v]);
    }
}

// Cotangent at corner `at` of a flat triangle: the dot product of its two
// sides over the absolute value of their cross product.
double flatCotangent(const double (&at)[2], const double (&b)[2], const double (&c)[2]) {
    const double e1[2] = {b[0] - at[0], b[1] - at[1]};
    const double e2[2] = {c[0] - at[0], c[1] - at[1]};
    const double cross = std::fabs(e1[0] * e2[1] - e1[1] * e2[0]);
    return cross != 0 ? (e1[0] * e2[0] + e1[1] * e2[1]) / cross : 0.0;
}

// The divergence of the normalised negative heat gradient, per vertex.
void divergenceOfField(DistanceScratch& s, const CookStop& stop) {
    const size_t triangles = s.corners.size() / 3;
    s.divergence.assign(s.localPoint.size(), 0.0);
    for (size_t t = 0; t < triangles; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        // Written as a negated test so that a NaN area is skipped as well as a zero one.
        if (!(s.areas[t] > 0)) {
            continue;
        }
        const double* l = s.lengths.data() + 3 * t;
        const int32_t* c = s.corners.data() + 3 * t;
        // Lays the triangle flat with corner 0 at the origin and corner 1 at (l[2], 0); x and y
        // place corner 2. Lengths 5, 4, 3 give x = (16 + 9 - 25) / 6 = 0 and y = 4.
        const double x = (l[1] * l[1] + l[2] * l[2] - l[0] * l[0]) / (2 * l[2]);
        const double y = std::sqrt(std::max(0.0, l[1] * l[1] - x * x));
        if (l[2] * y == 0) {
            continue;
        }
        const double u0 = s.heat[c[0]], u1 = s.heat[c[1]], u2 = s.heat[c[2]];
        const double scale = std::fabs(l[2] * y);
        // Gradient of the linear interpolation of the heat. With the corners (0,0), (3,0), (0,4)
        // and heat 1, 0, 0 it is (-1/3, -1/4), and the field below becomes (0.8, 0.6), pointing
        // away from the hot corner.
        const double gx = y * (u1 - u0) / scale;
        const double gy = (u0 * (x - l[2]) - u1 * x + u2 * l[2]) / scale;
        const double g = std::hypot(gx, gy);
        // Only the direction is kept. Where the heat is constant there is none, and a zero field
        // adds nothing to the divergence.
        const double fx = g != 0 ? -gx / g : 0.0;
        const double fy = g != 0 ? -gy / g : 0.0;
        const double flat[3][2] = {{0, 0}, {l[2], 0}, {x, y}};
        double cot[3];
        for (int i = 0; i < 3; ++i) {
            cot[i] = flatCotangent(flat[i], flat[(i + 1) % 3], flat[(i + 2) % 3]);
        }
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const int k = (i + 2) % 3;
            const double toK = (flat[k][0] - flat[i][0]) * fx + (flat[k][1] - flat[i][1]) * fy;
            const double toJ = (flat[j][0] - flat[i][0]) * fx + (flat[j][1] - flat[i][1]) * fy;
            // Each side is weighted by the cotangent of the corner opposite it. In the example
            // above, corner 0 gets 0.5 * (0.75 * 2.4 + 4/3 * 2.4) = 2.5. The shares of the three
            // corners cancel, since each side is seen once from either end.
            s.divergence[c[i]] += 0.5 * (cot[j] * toK + cot[k] * toJ);
        }
    }
}

// Per-piece mean of values over the vertices that accept(v) admits, indexed
// by the piece's representative, into sums.
template <class Accept>
void meanPerComponent(const DistanceScratch& s, const TrackedVector<double>& values,
                      TrackedVector<double>& sums, TrackedVector<double>& counts, Accept accept) {
    const size_t n = s.localPoint.size();
    sums.assign(n, 0.0);
    counts.assign(n, 0.0);
    for (size_t v = 0; v < n; ++v) {
        if (accept(v)) {
            sums[s.components[v]] += values[v];
            counts[s.components[v]] += 1;
        }
    }
    // Only representatives collect a count; other slots, and pieces where nothing was accepted,
    // keep 0.
    for (size_t v = 0; v < n; ++v) {
        if (counts[v] > 0) {
            sums[v] /= counts[v];
        }
    }
}

}  // namespace

void computeHeatDistances(const Detail& d, DistanceScratch& s, const ElementGroup& domain, bool all,
                          const ElementGroup& starts, bool hasStarts, const CookStop& stop) {
    const double meanLength = buildIntrinsicMesh(d, s, domain, all, stop);
    const size_t n = s.localPoint.size();
    buildLaplacianWeights(s, stop);
    findComponents(s, stop);

    s.rhs.assign(n, 0.0);
    // Flags sit at the representative's index, so findComponents must have run.
    s.componentHasSource.assign(n, 0);
    for (size_t v = 0; v < n; ++v) {
        if (isSource(s, starts, hasStarts, v)) {
            s.rhs[v] = 1;
            s.componentHasSource[s.components[v]] = 1;
        }
    }
    diffuse(s, 2 * meanLength * meanLength, stop);
    divergenceOfField(s, stop);

    buildSparseMatrix(static_cast<int64_t>(n), s.weightedEdges, s.laplacian, false, 1.0, s.mass);
    stop.check();
    // r and z hold the per-piece means until the solver takes them over.
    meanPerComponent(s, s.divergence, s.r, s.z, [](size_t) { return true; });
    // A Poisson system without fixed values is solvable only if its right-hand side sums to zero
    // over each piece, hence the mean is removed. Divergences 3, 1, 2 have mean 2 and give -1, 1,
    // 0.
    for (size_t v = 0; v < n; ++v) {
        s.rhs[v] = -(s.divergence[v] - s.r[s.components[v]]);
    }
    s.potential.assign(n, 0.0);
    s.solveIterations[2] =
        solvePreconditionedCG(s.laplacian, s.rhs, s.potential, nullptr, s.r, s.z, s.p, s.ap, stop);

    // The potential is known only up to a constant per piece; the mean over the start points
    // supplies it.
    meanPerComponent(s, s.potential, s.r, s.z, [&](size_t v) { return isSource(s, starts, hasStarts, v); });
    for (size_t v = 0; v < n; ++v) {
        double value = std::numeric_limits<double>::quiet_NaN();
        // Start points get exactly 0, because their own potentials may differ slightly from the
        // mean.
        if (isSource(s, starts, hasStarts, v)) {
            value = 0;
        } else if (s.componentHasSource[s.components[v]]) {
            value = s.potential[v] - s.r[s.components[v]];
        }
        s.distance[s.localPoint[v]] = value;
    }
    // Mesh points were overwritten above, so an infinity left from entry marks a point outside the
    // mesh. NaN fails the comparison and is kept.
    for (double& v : s.distance) {
        if (v == std::numeric_limits<double>::infinity()) {
            v = 0;
        }
    }
}

}  // namespace zv::geo::attributes
