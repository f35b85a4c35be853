/*
 * Copies the remesher's input into its working arrays and builds the corner connectivity that
 * later work walks. Corner c belongs to triangle c / 3 and stands for the edge from its point to
 * the point of the next corner, so twins and edge flags are indexed by corner. The order of steps
 * matters: triangles without a usable area are blanked first, then edges are paired, creases
 * marked, points split so that each has a single fan, and at last valences counted on the final
 * point numbers. Long loops look at the stop on the way.
 */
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

// The arrays filled here have one entry per input point or per corner. splitFans adds points later
// through addPoint, so a per-point array must not be assumed to keep the input's size once that
// step has run.
void Remesher::Impl::load() {
    const Input& in = *input;
    const CookStop& stop = options.stop;
    const size_t n = in.points.size();
    // Rounds down to whole triangles: 8 indices give 6 corners, and the two left over are cut off
    // by the resize below.
    const size_t corners = in.triangles.size() / 3 * 3;
    // Reference points and sizes count only when there is exactly one per input point; with any
    // other number they are ignored and the flags stay false for the steps that copy them per fan.
    hasReference = !in.referencePoints.empty() && in.referencePoints.size() == n;
    hasSizes = !in.sizes.empty() && in.sizes.size() == n;

    copyLooking(positions, in.points, stop);
    if (hasReference) {
        copyLooking(refPositions, in.referencePoints, stop);
    }
    if (hasSizes) {
        copyLooking(pointSizes, in.sizes, stop);
    }
    copyLooking(cornerPoints, in.triangles, stop);
    cornerPoints.resize(corners);
    stop.check();

    assignLooking(outCorner, n, -1, stop);
    assignLooking(valence, n, 0, stop);
    sourcePoint.clear();
    resizeLooking(sourcePoint, n, stop);
    forEachIndexLooking(static_cast<int64_t>(n), stop,
                        [&](int64_t p) { sourcePoint[static_cast<size_t>(p)] = static_cast<int32_t>(p); });
    assignLooking(projTriangle, n, -1, stop);
    assignLooking(projU, n, 0.0f, stop);
    assignLooking(projV, n, 0.0f, stop);
    assignLooking(segmentStart, n, -1, stop);
    assignLooking(segmentEnd, n, -1, stop);
    assignLooking(segmentT, n, 0.0f, stop);
    assignLooking(pointFlags, n, uint8_t{0}, stop);
    if (in.hardPoints.size() == n) {
        forEachIndexLooking(static_cast<int64_t>(n), stop, [&](int64_t p) {
            if (in.hardPoints[static_cast<size_t>(p)]) {
                pointFlags[static_cast<size_t>(p)] = PointLocked;
            }
        });
    }
    assignLooking(twins, corners, -1, stop);
    assignLooking(edgeFlags, corners, uint8_t{0}, stop);
    stop.check();

    // One flag per corner is needed, as flag c belongs to the edge leaving corner c. A list of
    // another length is ignored as a whole.
    const bool hardInput = in.hardEdges.size() == corners;
    assignLooking(triangleNormals, corners / 3, math::Vec3f{}, stop);
    TrackedVector<int32_t> valid;
    for (size_t t = 0; t < corners / 3; ++t) {
        checkStretch(stop, static_cast<int64_t>(t));
        const int32_t ia = cornerPoints[3 * t];
        const int32_t ib = cornerPoints[3 * t + 1];
        const int32_t ic = cornerPoints[3 * t + 2];
        const math::Vec3d& a = in.points[static_cast<size_t>(ia)];
        const math::Vec3d cross =
            math::cross(in.points[static_cast<size_t>(ib)] - a, in.points[static_cast<size_t>(ic)] - a);
        const double l2 = math::lengthSquared(cross);
        // Written as a negated comparison so that a squared length that is not a number is dropped
        // too, along with zero areas and repeated points. The division by l below relies on this.
        if (ia == ib || ib == ic || ia == ic || !(l2 > 0)) {
            // The corners are set to -1 instead of being erased, which keeps the numbering of the
            // others in step with the input's triangles, hard edges and seam values. Later passes
            // skip corners whose point is negative.
            std::fill_n(cornerPoints.begin() + static_cast<std::ptrdiff_t>(3 * t), 3, -1);
            continue;
        }
        const double l = std::sqrt(l2);
        triangleNormals[t] = {static_cast<float>(cross.x / l), static_cast<float>(cross.y / l),
                              static_cast<float>(cross.z / l)};
        pushBackLooking(valid, static_cast<int32_t>(t), stop);
        double size = options.targetSize;
        if (hasSizes) {
            size = (static_cast<double>(in.sizes[static_cast<size_t>(ia)]) +
                    static_cast<double>(in.sizes[static_cast<size_t>(ib)]) +
                    static_cast<double>(in.sizes[static_cast<size_t>(ic)])) /
                   3;
        }
        // Adds the triangle's area, l / 2, in units of an equilateral triangle of the wanted edge
        // length. With l = 1 and size 0.5 this is 0.5 / (0.25 * 0.433), about 4.6 triangles. The
        // lower bound on the squared size prevents a division by zero.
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
    // The triangles passed here are the input's own, still holding the indices blanked above, so
    // the valid list is what keeps dropped triangles out of the hierarchy.
    hierarchy.build(in.points, in.triangles, valid, stop);
    stop.check();

    pairEdges();
    stop.check();
    for (size_t c = 0; c < corners; ++c) {
        checkStretch(stop, static_cast<int64_t>(c));
        if (cornerPoints[c] >= 0 && twins[c] < 0) {
            edgeFlags[c] |= EdgeHard;
        }
    }
    if (options.smoothing <= 0) {
        markCreases();
    }
    stop.check();
    // Needs the twins from pairEdges to walk around a point, and must come before countValences,
    // because it gives corners new point numbers.
    splitFans();
    stop.check();
    countValences();
    forEachIndexLooking(static_cast<int64_t>(pointFlags.size()), stop, [&](int64_t p) {
        pointFlags[static_cast<size_t>(p)] &= static_cast<uint8_t>(~PointMoved);
    });
}

// Finds twins by sorting one key per corner, which brings the corners on the same two points next
// to each other as a run. A run of exactly two with opposite directions becomes a twin pair; any
// other run stays unpaired and is marked hard.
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
            // A negated equality makes a value that is not a number differ from everything, itself
            // included, so it produces a seam.
            if (!(a == b)) {
                return true;
            }
        }
        return false;
    };

    TrackedVector<EdgeKey> keys;
    keys.reserve(static_cast<size_t>(corners));
    for (int c = 0; c < corners; ++c) {
        checkStretch(options.stop, c);
        if (point(c) >= 0) {
            keys.push_back({edgeKey(point(c), point(next(c))), c});
        }
    }
    options.stop.check();
    sortEdgeKeys(keys);
    options.stop.check();
    // The index advances by whole runs, so the stop is looked at once a threshold is passed
    // instead of at fixed indices.
    size_t nextLook = kStopStretch;
    for (size_t i = 0; i < keys.size();) {
        if (i >= nextLook) {
            options.stop.check();
            nextLook = i + kStopStretch;
        }
        size_t j = i + 1;
        while (j < keys.size() && keys[j].key == keys[i].key) {
            ++j;
        }
        const int c0 = keys[i].corner;
        const int c1 = j - i == 2 ? keys[i + 1].corner : -1;
        // Twins must run against each other: 4 to 7 in one triangle and 7 to 4 in the other pair
        // up, while 4 to 7 in both does not.
        if (c1 >= 0 && point(c0) == point(next(c1))) {
            twins[static_cast<size_t>(c0)] = c1;
            twins[static_cast<size_t>(c1)] = c0;
            // The two corners start at opposite ends of the edge, so c0 is compared with the
            // corner after c1, which lies on the same point, and the corner after c0 with c1.
            const bool seam = seams && (differ(c0, next(c1)) || differ(next(c0), c1));
            // Both sides get the union of their flags, so an edge marked hard from one side alone
            // is hard from either.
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
        checkStretch(options.stop, c);
        const int d = twin(c);
        // Skips corners without a twin, whose d is -1, and visits each pair once, from its lower
        // corner. Edges already flagged are left alone.
        if (d < c || edge(c) != 0) {
            continue;
        }
        const math::Vec3f& a = triangleNormals[static_cast<size_t>(c / 3)];
        const math::Vec3f& b = triangleNormals[static_cast<size_t>(d / 3)];
        const double cosine =
            static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
        // Normals 20 degrees apart have a cosine of about 0.94 and make a crease; at 10 degrees it
        // is about 0.985 and the edge stays smooth.
        if (cosine < kCreaseCosine) {
            edgeFlags[static_cast<size_t>(c)] |= EdgeCrease;
            edgeFlags[static_cast<size_t>(d)] |= EdgeCrease;
        }
    }
}

// Gives each fan of triangles around a point its own point. Where two triangles touch at one
// corner only, the first fan keeps the number and the second gets a copy at the same position,
// with sourcePoint naming the original.
void Remesher::Impl::splitFans() {
    const size_t n = positions.size();
    const int corners = cornerTotal();
    const CookStop& stop = options.stop;
    TrackedVector<int32_t> start;
    assignLooking(start, n + 1, 0, stop);
    for (int c = 0; c < corners; ++c) {
        checkStretch(stop, c);
        if (point(c) >= 0) {
            // Counting one slot higher lets the running sum turn counts into start offsets. Corner
            // points 0 1 2 0 2 3 give counts 2 1 2 1 and starts 0 2 3 5 6.
            ++start[static_cast<size_t>(point(c)) + 1];
        }
    }
    for (size_t p = 0; p < n; ++p) {
        checkStretch(stop, static_cast<int64_t>(p));
        start[p + 1] += start[p];
    }
    TrackedVector<int32_t> list;
    resizeLooking(list, static_cast<size_t>(start[n]), stop);
    TrackedVector<int32_t> fill;
    copyLooking(fill, start, stop);
    // Without the closing total, fill holds one write position per point, which moves on as
    // corners are listed.
    fill.pop_back();
    for (int c = 0; c < corners; ++c) {
        checkStretch(stop, c);
        if (point(c) >= 0) {
            list[static_cast<size_t>(fill[static_cast<size_t>(point(c))]++)] = c;
        }
    }
    TrackedVector<uint8_t> visited;
    assignLooking(visited, static_cast<size_t>(corners), uint8_t{0}, stop);
    stop.check();
    for (size_t i = 0; i < n; ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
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
            // Turns around the point one way, through the edge that arrives at it, until an open
            // edge or a visited corner. Around a closed fan this takes all its corners.
            for (int u = twin(prev(s)); u >= 0 && u != s && !visited[static_cast<size_t>(u)];
                 u = twin(prev(u))) {
                take(u);
            }
            // Turns the other way from s, to reach the corners beyond an open edge that stopped
            // the first walk. On a closed fan the first step meets a visited corner and ends at
            // once.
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

// Each corner counts the edge leaving its point. An edge without a twin has no corner leaving its
// far end, so that end is counted here as well: in a lone triangle each point gets one from either
// rule and ends at valence 2.
void Remesher::Impl::countValences() {
    for (int c = 0; c < cornerTotal(); ++c) {
        checkStretch(options.stop, c);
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
        // The first corner met places the point on its own input triangle. The weights are those
        // of the second and third corners, so a point at the first corner has both at 0.
        if (projTriangle[ps] < 0) {
            projTriangle[ps] = c / 3;
            projU[ps] = c % 3 == 1 ? 1.0f : 0.0f;
            projV[ps] = c % 3 == 2 ? 1.0f : 0.0f;
        }
    }
}

}  // namespace zv::geo::remesh
