#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

// Cosine of 12.5 degrees: neighbouring triangles further apart meet at a crease.
constexpr double kCreaseCosine = 0.9762960071199334;
// Area of an equilateral triangle of edge 1.
constexpr double kUnitTriangleArea = 0.4330127018922193;

}  // namespace

void Remesher::Impl::load() {
    const Input& in = *input;
    const CookStop& stop = options.stop;
    const size_t n = in.points.size();
    const size_t corners = in.triangles.size() / 3 * 3;
    hasReference = !in.referencePoints.empty() && in.referencePoints.size() == n;
    hasSizes = !in.sizes.empty() && in.sizes.size() == n;

    positions.assign(in.points.begin(), in.points.end());
    if (hasReference) {
        refPositions.assign(in.referencePoints.begin(), in.referencePoints.end());
    }
    if (hasSizes) {
        pointSizes.assign(in.sizes.begin(), in.sizes.end());
    }
    cornerPoints.assign(in.triangles.begin(), in.triangles.begin() + static_cast<std::ptrdiff_t>(corners));
    stop.check();

    outCorner.assign(n, -1);
    valence.assign(n, 0);
    sourcePoint.resize(n);
    for (size_t p = 0; p < n; ++p) {
        sourcePoint[p] = static_cast<int32_t>(p);
    }
    projTriangle.assign(n, -1);
    projU.assign(n, 0);
    projV.assign(n, 0);
    segmentStart.assign(n, -1);
    segmentEnd.assign(n, -1);
    segmentT.assign(n, 0);
    pointFlags.assign(n, 0);
    if (in.hardPoints.size() == n) {
        for (size_t p = 0; p < n; ++p) {
            if (in.hardPoints[p]) {
                pointFlags[p] = PointLocked;
            }
        }
    }
    twins.assign(corners, -1);
    edgeFlags.assign(corners, 0);
    stop.check();

    const bool hardInput = in.hardEdges.size() == corners;
    triangleNormals.assign(corners / 3, {});
    TrackedVector<int32_t> valid;
    for (size_t t = 0; t < corners / 3; ++t) {
        const int32_t ia = cornerPoints[3 * t];
        const int32_t ib = cornerPoints[3 * t + 1];
        const int32_t ic = cornerPoints[3 * t + 2];
        const math::Vec3d& a = in.points[static_cast<size_t>(ia)];
        const math::Vec3d cross =
            math::cross(in.points[static_cast<size_t>(ib)] - a, in.points[static_cast<size_t>(ic)] - a);
        const double l2 = math::lengthSquared(cross);
        if (ia == ib || ib == ic || ia == ic || !(l2 > 0)) {
            std::fill_n(cornerPoints.begin() + static_cast<std::ptrdiff_t>(3 * t), 3, -1);
            continue;
        }
        const double l = std::sqrt(l2);
        triangleNormals[t] = {static_cast<float>(cross.x / l), static_cast<float>(cross.y / l),
                              static_cast<float>(cross.z / l)};
        valid.push_back(static_cast<int32_t>(t));
        double size = options.targetSize;
        if (hasSizes) {
            size = (static_cast<double>(in.sizes[static_cast<size_t>(ia)]) +
                    static_cast<double>(in.sizes[static_cast<size_t>(ib)]) +
                    static_cast<double>(in.sizes[static_cast<size_t>(ic)])) /
                   3;
        }
        triangleEstimate += (l / 2) / (std::max(size * size, 1e-30) * kUnitTriangleArea);
        if (hardInput) {
            for (size_t c = 3 * t; c < 3 * t + 3; ++c) {
                if (in.hardEdges[c]) {
                    edgeFlags[c] |= EdgeHard;
                }
            }
        }
    }
    stop.check();
    hierarchy.build(in.points, in.triangles, valid, stop);
    stop.check();

    pairEdges();
    stop.check();
    for (size_t c = 0; c < corners; ++c) {
        if (cornerPoints[c] >= 0 && twins[c] < 0) {
            edgeFlags[c] |= EdgeHard;
        }
    }
    if (options.smoothing <= 0) {
        markCreases();
    }
    stop.check();
    splitFans();
    stop.check();
    countValences();
    for (uint8_t& f : pointFlags) {
        f &= static_cast<uint8_t>(~PointMoved);
    }
}

void Remesher::Impl::pairEdges() {
    const Input& in = *input;
    const int corners = cornerTotal();
    const int k = in.seamComponents;
    const bool seams =
        k >= 1 && in.seamValues.size() == static_cast<size_t>(corners) * static_cast<size_t>(k);
    auto differ = [&](int c, int d) {
        for (int i = 0; i < k; ++i) {
            const float a =
                in.seamValues[static_cast<size_t>(c) * static_cast<size_t>(k) + static_cast<size_t>(i)];
            const float b =
                in.seamValues[static_cast<size_t>(d) * static_cast<size_t>(k) + static_cast<size_t>(i)];
            if (!(a == b)) {
                return true;
            }
        }
        return false;
    };

    TrackedVector<EdgeKey> keys;
    keys.reserve(static_cast<size_t>(corners));
    for (int c = 0; c < corners; ++c) {
        if (point(c) >= 0) {
            keys.push_back({edgeKey(point(c), point(next(c))), c});
        }
    }
    options.stop.check();
    sortEdgeKeys(keys);
    options.stop.check();
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j].key == keys[i].key) {
            ++j;
        }
        const int c0 = keys[i].corner;
        const int c1 = j - i == 2 ? keys[i + 1].corner : -1;
        if (c1 >= 0 && point(c0) == point(next(c1))) {
            twins[static_cast<size_t>(c0)] = c1;
            twins[static_cast<size_t>(c1)] = c0;
            const bool seam = seams && (differ(c0, next(c1)) || differ(next(c0), c1));
            const uint8_t f = static_cast<uint8_t>(edge(c0) | edge(c1) | (seam ? EdgeHard : 0));
            edgeFlags[static_cast<size_t>(c0)] = f;
            edgeFlags[static_cast<size_t>(c1)] = f;
        } else {
            for (size_t m = i; m < j; ++m) {
                edgeFlags[static_cast<size_t>(keys[m].corner)] |= EdgeHard;
            }
        }
        i = j;
    }
}

void Remesher::Impl::markCreases() {
    for (int c = 0; c < cornerTotal(); ++c) {
        const int d = twin(c);
        if (d < c || edge(c) != 0) {
            continue;
        }
        const math::Vec3f& a = triangleNormals[static_cast<size_t>(c / 3)];
        const math::Vec3f& b = triangleNormals[static_cast<size_t>(d / 3)];
        const double cosine =
            static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
        if (cosine < kCreaseCosine) {
            edgeFlags[static_cast<size_t>(c)] |= EdgeCrease;
            edgeFlags[static_cast<size_t>(d)] |= EdgeCrease;
        }
    }
}

void Remesher::Impl::splitFans() {
    const size_t n = positions.size();
    const int corners = cornerTotal();
    TrackedVector<int32_t> start(n + 1, 0);
    for (int c = 0; c < corners; ++c) {
        if (point(c) >= 0) {
            ++start[static_cast<size_t>(point(c)) + 1];
        }
    }
    for (size_t p = 0; p < n; ++p) {
        start[p + 1] += start[p];
    }
    TrackedVector<int32_t> list(static_cast<size_t>(start[n]));
    TrackedVector<int32_t> fill(start.begin(), start.end() - 1);
    for (int c = 0; c < corners; ++c) {
        if (point(c) >= 0) {
            list[static_cast<size_t>(fill[static_cast<size_t>(point(c))]++)] = c;
        }
    }
    TrackedVector<uint8_t> visited(static_cast<size_t>(corners), 0);
    options.stop.check();
    for (size_t i = 0; i < n; ++i) {
        checkStretch(options.stop, static_cast<int64_t>(i));
        bool first = true;
        for (int32_t k = start[i]; k < start[i + 1]; ++k) {
            const int s = list[static_cast<size_t>(k)];
            if (visited[static_cast<size_t>(s)]) {
                continue;
            }
            int fan = static_cast<int>(i);
            if (!first) {
                fan = addPoint();
                positions[static_cast<size_t>(fan)] = positions[i];
                if (hasReference) {
                    refPositions[static_cast<size_t>(fan)] = refPositions[i];
                }
                if (hasSizes) {
                    pointSizes[static_cast<size_t>(fan)] = pointSizes[i];
                }
                sourcePoint[static_cast<size_t>(fan)] = static_cast<int32_t>(i);
                pointFlags[static_cast<size_t>(fan)] = PointLocked;
                pointFlags[i] |= PointLocked;
            }
            first = false;
            outCorner[static_cast<size_t>(fan)] = s;
            auto take = [&](int u) {
                visited[static_cast<size_t>(u)] = 1;
                cornerPoints[static_cast<size_t>(u)] = fan;
            };
            take(s);
            for (int u = twin(prev(s)); u >= 0 && u != s && !visited[static_cast<size_t>(u)];
                 u = twin(prev(u))) {
                take(u);
            }
            for (int w = twin(s); w >= 0;) {
                const int u = next(w);
                if (u == s || visited[static_cast<size_t>(u)]) {
                    break;
                }
                take(u);
                w = twin(u);
            }
        }
    }
}

void Remesher::Impl::countValences() {
    for (int c = 0; c < cornerTotal(); ++c) {
        const int p = point(c);
        if (p < 0) {
            continue;
        }
        const int q = point(next(c));
        const size_t ps = static_cast<size_t>(p);
        const size_t qs = static_cast<size_t>(q);
        ++valence[ps];
        if (twin(c) < 0) {
            ++valence[qs];
            pointFlags[ps] |= PointBoundary;
            pointFlags[qs] |= PointBoundary;
        }
        if (edge(c) & EdgeHard) {
            pointFlags[ps] |= PointLocked;
            pointFlags[qs] |= PointLocked;
        }
        if (projTriangle[ps] < 0) {
            projTriangle[ps] = c / 3;
            projU[ps] = c % 3 == 1 ? 1.0f : 0.0f;
            projV[ps] = c % 3 == 2 ? 1.0f : 0.0f;
        }
    }
}

}  // namespace zv::geo::remesh
