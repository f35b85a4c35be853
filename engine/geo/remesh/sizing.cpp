/*
 * Derives a target edge length for each input point from how sharply the surface bends and how
 * short the nearby feature edges are. Corners sorted by edge key bring both sides of an edge
 * together; that pass gathers curvature, feature lengths and the edge list. Each point's size is
 * then limited, and the edge list becomes a neighbour table over which a shortest-path style
 * spread caps how fast sizes may grow. Points that no finite size reaches get the mesh diagonal. A
 * separate function scores the shape of a single triangle.
 */
#include "geo/remesh/sizing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

// 2 / sqrt(3), from a feature edge to its size.
constexpr double kFeatureFactor = 1.1547005383792515;
// 0.35 pi.
constexpr double kCurvatureFactor = 1.0995574287564276;

}  // namespace

void adaptiveSizes(const Input& input, const SizingOptions& options, const TrackedVector<float>* targetSizes,
                   const TrackedVector<float>* minSizes, const TrackedVector<float>* maxSizes,
                   TrackedVector<float>& out) {
    const size_t n = input.points.size();
    const size_t triangles = input.triangles.size() / 3;
    const double inf = std::numeric_limits<double>::infinity();
    auto usable = [n](const TrackedVector<float>* v) {
        return v && v->size() == n ? v : nullptr;
    };
    targetSizes = usable(targetSizes);
    minSizes = usable(minSizes);
    maxSizes = usable(maxSizes);
    const bool hardInput = input.hardEdges.size() == 3 * triangles;
    auto pointAt = [&](size_t c) {
        return input.triangles[c];
    };
    auto at = [&](int32_t p) -> const math::Vec3d& {
        return input.points[static_cast<size_t>(p)];
    };

    TrackedVector<double> area(triangles, 0);
    TrackedVector<math::Vec3d> normal(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const math::Vec3d& a = at(pointAt(3 * t));
        const math::Vec3d cross = math::cross(at(pointAt(3 * t + 1)) - a, at(pointAt(3 * t + 2)) - a);
        const double l2 = math::lengthSquared(cross);
        const double l = std::sqrt(l2);
        area[t] = l / 2;
        // A triangle without area would divide by zero here. Its normal is never read, because the
        // key loop below skips its corners.
        if (l2 > 0) {
            normal[t] = cross / l;
        }
    }

    TrackedVector<EdgeKey> keys;
    for (size_t c = 0; c < 3 * triangles; ++c) {
        const int32_t p = pointAt(c);
        const int32_t q = pointAt(static_cast<size_t>(next(static_cast<int>(c))));
        // With the corners of flat triangles left out, an edge between a sound triangle and a flat
        // one has a single key and counts as open.
        if (area[c / 3] > 0 && p != q) {
            keys.push_back({edgeKey(p, q), static_cast<int32_t>(c)});
        }
    }
    sortEdgeKeys(keys);

    TrackedVector<double> curvature(n, 0);
    TrackedVector<double> shortest(n, inf);
    TrackedVector<int32_t> edges;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        // Equal keys are adjacent after the sort, so the run length tells the edge type: 1 is
        // open, 2 may be an ordinary interior edge, 3 or more is non-manifold.
        while (j < keys.size() && keys[j].key == keys[i].key) {
            ++j;
        }
        const int c0 = keys[i].corner;
        const int32_t p = pointAt(static_cast<size_t>(c0));
        const int32_t q = pointAt(static_cast<size_t>(next(c0)));
        const size_t ps = static_cast<size_t>(p);
        const size_t qs = static_cast<size_t>(q);
        edges.insert(edges.end(), {p, q});
        const double len = math::length(at(p) - at(q));
        const int c1 = j - i == 2 ? keys[i + 1].corner : -1;
        // Two neighbours with matching winding run along their edge in opposite directions, so the
        // second corner must end at p. A pair running the same way is handled as a feature edge.
        const bool manifold = c1 >= 0 && pointAt(static_cast<size_t>(next(c1))) == p;
        const bool hard = hardInput && (input.hardEdges[static_cast<size_t>(c0)] ||
                                        (c1 >= 0 && input.hardEdges[static_cast<size_t>(c1)]));
        if (manifold && !hard) {
            const size_t ta = static_cast<size_t>(c0 / 3);
            const size_t tb = static_cast<size_t>(c1 / 3);
            const double a = area[ta] + area[tb];
            if (a > 0) {
                const double s = math::length(math::cross(normal[ta], normal[tb]));
                const double cosine = math::dot(normal[ta], normal[tb]);
                // atan2 of sine and cosine stays accurate for nearly flat folds and covers angles
                // up to pi. For an edge of length 1 folded by 90 degrees between triangles of area
                // 0.5, k is 1.571 / 1; at density 2 the size becomes 0.637 * 1.0996 / 1.414, about
                // 0.495.
                const double theta = s == 0 && cosine == 0 ? 0 : std::atan2(s, cosine);
                const double k = len * theta / a;
                curvature[ps] = std::max(curvature[ps], k);
                curvature[qs] = std::max(curvature[qs], k);
            }
        } else {
            // Open, hard, non-manifold and inconsistently wound edges add no curvature; they limit
            // the size at their ends by their own length.
            shortest[ps] = std::min(shortest[ps], len);
            shortest[qs] = std::min(shortest[qs], len);
        }
        i = j;
    }

    // The floor keeps the square root and the division below valid for a zero or negative density.
    const double d = std::max(1e-6, options.density);
    TrackedVector<double> size(n);
    for (size_t i = 0; i < n; ++i) {
        // A point with neither curvature nor a feature edge stays infinite, which means that it
        // asks for nothing and waits for the spread.
        double h = std::min(curvature[i] > 0 ? 1 / curvature[i] : inf, kFeatureFactor * shortest[i]);
        if (std::isfinite(h)) {
            h = h * kCurvatureFactor / std::sqrt(d);
        }
        // A given target replaces the computed size, but the limits below still apply to it.
        if (targetSizes) {
            h = (*targetSizes)[i];
        }
        if (options.maxSize > 0) {
            h = std::min(h, options.maxSize);
        }
        if (options.minSize > 0) {
            h = std::max(h, options.minSize);
        }
        // The order decides conflicts: per-point limits override the global ones, and a minimum
        // overrides the maximum applied just before it.
        if (maxSizes) {
            h = std::min(h, static_cast<double>((*maxSizes)[i]));
        }
        if (minSizes) {
            h = std::max(h, static_cast<double>((*minSizes)[i]));
        }
        size[i] = h;
    }

    // Counts are stored one slot ahead so that the running sum turns them into offsets. With three
    // points and edges 0-1 and 0-2 the counts 0, 2, 1, 1 become 0, 2, 3, 4, and point 0 owns
    // entries 0 and 1.
    TrackedVector<int32_t> start(n + 1, 0);
    for (int32_t p : edges) {
        ++start[static_cast<size_t>(p) + 1];
    }
    for (size_t i = 0; i < n; ++i) {
        start[i + 1] += start[i];
    }
    TrackedVector<int32_t> neighbours(edges.size());
    // A separate write cursor per point leaves the offsets in start intact for the spread.
    TrackedVector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < edges.size(); e += 2) {
        const int32_t p = edges[e];
        const int32_t q = edges[e + 1];
        neighbours[static_cast<size_t>(fill[static_cast<size_t>(p)]++)] = q;
        neighbours[static_cast<size_t>(fill[static_cast<size_t>(q)]++)] = p;
    }

    const bool reference = !input.referencePoints.empty() && input.referencePoints.size() == n;
    const TrackedVector<math::Vec3d>& measured = reference ? input.referencePoints : input.points;
    // A negative growth would let sizes shrink along a path and the spread might not end. At 0 the
    // smallest size fills its whole connected part; at 0.25 a size of 0.1 allows at most 0.35 at
    // distance 1.
    const double g = std::clamp(options.gradation, 0.0, 1.0);
    using Entry = std::pair<double, int32_t>;
    std::priority_queue<Entry, TrackedVector<Entry>, std::greater<Entry>> heap;
    for (size_t i = 0; i < n; ++i) {
        if (std::isfinite(size[i])) {
            heap.push({size[i], static_cast<int32_t>(i)});
        }
    }
    while (!heap.empty()) {
        const auto [h, p] = heap.top();
        heap.pop();
        const size_t ps = static_cast<size_t>(p);
        // Entries are not removed from the heap when a point improves, so an older, larger one is
        // dropped here.
        if (!(h <= size[ps])) {
            continue;
        }
        for (int32_t k = start[ps]; k < start[ps + 1]; ++k) {
            const size_t q = static_cast<size_t>(neighbours[static_cast<size_t>(k)]);
            const double cand = h + g * math::length(measured[ps] - measured[q]);
            if (cand < size[q]) {
                size[q] = cand;
                heap.push({cand, static_cast<int32_t>(q)});
            }
        }
    }

    math::Vec3d lo{inf, inf, inf};
    math::Vec3d hi{-inf, -inf, -inf};
    for (size_t c = 0; c < 3 * triangles; ++c) {
        const math::Vec3d& p = at(pointAt(c));
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    const bool valid = lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
    // The box covers only points used by triangles; without triangles it stays inverted and 1 is
    // used.
    const double fallback = valid ? math::length(hi - lo) : 1;

    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double h = std::isinf(size[i]) && size[i] > 0 ? fallback : size[i];
        // Per-point maxima may have gone below the global minimum, and the fallback has passed no
        // limit, so the minimum is applied again.
        if (options.minSize > 0) {
            h = std::max(h, options.minSize);
        }
        out[i] = static_cast<float>(std::max(h, 1e-9));
    }
}

double triangleQuality(const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& c) {
    const double s = math::lengthSquared(b - a) + math::lengthSquared(c - b) + math::lengthSquared(a - c);
    // Written as a negation so that NaN also gives 0, like three coincident points. A 3-4-5
    // triangle has area 6 and a sum of 50, which scores about 0.83.
    if (!(s > 0)) {
        return 0;
    }
    return math::length(math::cross(b - a, c - a)) / 2 * 6.928203230275509 / s;
}

}  // namespace zv::geo::remesh
