/*
 * Drives the remeshing rounds on a working mesh held in Impl and copies the result out in compact
 * form. The working mesh is a set of parallel lists, one family indexed by point and one by
 * corner, with three consecutive corners per triangle. Removed elements stay in place with a mark
 * until finish renumbers the survivors. After a successful run the lists are freed, but Impl
 * remains so that nearest can still search the input surface until releaseWork.
 */
#include "geo/remesh/remesher.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cstdint>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

// Point and corner ids are 32-bit signed integers, so no list may grow past this.
constexpr size_t kMaxElements = INT32_MAX;
constexpr size_t kSerialSort = 4096;

template <class T>
void release(TrackedVector<T>& v) {
    // Swapping with an empty temporary gives the memory back, whereas clear would keep the
    // capacity.
    TrackedVector<T>().swap(v);
}

}  // namespace

void sortEdgeKeys(TrackedVector<EdgeKey>& keys) {
    if (keys.size() < kSerialSort) {
        std::sort(keys.begin(), keys.end());
    } else {
        tbb::parallel_sort(keys.begin(), keys.end());
    }
}

Remesher::Remesher() = default;

Remesher::~Remesher() = default;

// A round smooths, splits long edges, collapses short ones, then flips; with inputPointsOnly it
// just flips. Zero iterations pass the loaded mesh straight to finish.
void Remesher::run(const Input& input, const Options& options) {
    impl = makeTracked<Impl>();
    Impl& r = *impl;
    // Only the address is stored, so the input must stay alive and unchanged during the run.
    r.input = &input;
    r.options = options;
    // Zero, negative and NaN targets all become 1e-9, because std::max returns its first argument
    // when the comparison fails.
    r.options.targetSize = std::max(1e-9, options.targetSize);
    try {
        const CookStop& stop = options.stop;
        r.load();
        const bool rounds = options.iterations > 0;
        const bool moving = !options.inputPointsOnly;
        if (rounds && moving) {
            stop.check();
            r.reserve();
            stop.check();
            r.preSplitHard();
        }
        for (int i = 0; i < options.iterations; ++i) {
            if (moving && options.smoothing > 0) {
                stop.check();
                r.smooth();
            }
            if (moving) {
                stop.check();
                r.splitLong();
                stop.check();
                r.collapseShort();
            }
            stop.check();
            r.flipEdges();
        }
        r.finish(*this);
    } catch (...) {
        // A stop within the finish leaves no part of the output.
        impl.reset();
        points.clear();
        triangles.clear();
        hardEdges.clear();
        throw;
    }
    r.freeWork();
}

// Returns -1 and leaves u and v untouched before a run, after a failed one or after releaseWork. A
// negative hint is passed on as it is.
int Remesher::nearest(const math::Vec3d& p, const math::Vec3d* normal, int hint, double& u, double& v) const {
    if (!impl) {
        return -1;
    }
    // A hint the hierarchy does not hold (out of range or degenerate) is no hint.
    const TrackedVector<math::Vec3f>& normals = impl->triangleNormals;
    if (hint >= static_cast<int>(normals.size()) ||
        (hint >= 0 && normals[static_cast<size_t>(hint)] == math::Vec3f{})) {
        hint = -1;
    }
    return impl->hierarchy.nearest(p, normals, normal, hint, u, v);
}

void Remesher::releaseWork() {
    impl.reset();
}

// Raises capacity without changing sizes, so later growth seldom has to move a list. An estimate
// of 1000 on a mesh of 400 triangles and 300 points gives 1300 * 3 + 192 = 4092 corners and 750 +
// 300 + 64 = 1114 points. Limiting the doubles first keeps the casts to size_t in range.
void Remesher::Impl::reserve() {
    const double x = std::min(1e9, triangleEstimate);
    const double triangles = std::max(static_cast<double>(cornerPoints.size() / 3), 1.3 * x);
    const size_t corners =
        static_cast<size_t>(std::min(triangles * 3 + 192, static_cast<double>(kMaxElements)));
    const size_t points = static_cast<size_t>(
        std::min(0.75 * x + static_cast<double>(positions.size()) + 64, static_cast<double>(kMaxElements)));
    // Room as reserve makes it: a long list moves to its larger block a
    // stretch at a time with looks between.
    const auto room = [&](auto& list, size_t n) {
        if (n > list.capacity()) {
            moveToCapacityLooking(list, n, options.stop);
        }
    };
    room(cornerPoints, corners);
    room(twins, corners);
    room(edgeFlags, corners);
    room(positions, points);
    if (hasReference) {
        room(refPositions, points);
    }
    if (hasSizes) {
        room(pointSizes, points);
    }
    room(outCorner, points);
    room(valence, points);
    room(sourcePoint, points);
    room(pointFlags, points);
    room(projTriangle, points);
    room(projU, points);
    room(projV, points);
    room(segmentStart, points);
    room(segmentEnd, points);
    room(segmentT, points);
}

// Every per-point list grows by one here so that an index means the same point in all of them; the
// optional lists grow only when in use. The caller must fill in the position and links.
int Remesher::Impl::addPoint() {
    const int p = pointTotal();
    positions.push_back({});
    if (hasReference) {
        refPositions.push_back({});
    }
    if (hasSizes) {
        pointSizes.push_back(0);
    }
    outCorner.push_back(-1);
    valence.push_back(0);
    sourcePoint.push_back(-1);
    // Starts as moved, so the new point is never taken for an unchanged input point.
    pointFlags.push_back(PointMoved);
    projTriangle.push_back(-1);
    projU.push_back(0);
    projV.push_back(0);
    segmentStart.push_back(-1);
    segmentEnd.push_back(-1);
    segmentT.push_back(0);
    return p;
}

int Remesher::Impl::addTriangle(int a, int b, int c) {
    // Tested before the first insert, so a refusal leaves the three corner lists equally long.
    if (cornerPoints.size() + 3 > kMaxElements) {
        throw CookError{"Too many elements."};
    }
    const int t = cornerTotal() / 3;
    cornerPoints.insert(cornerPoints.end(), {a, b, c});
    twins.insert(twins.end(), {-1, -1, -1});
    edgeFlags.insert(edgeFlags.end(), {0, 0, 0});
    return t;
}

void Remesher::Impl::finish(Remesher& out) {
    const CookStop& stop = options.stop;
    const size_t n = positions.size();
    TrackedVector<int32_t> number;
    assignLooking(number, n, -1, stop);
    int32_t count = 0;
    for (size_t p = 0; p < n; ++p) {
        checkStretch(stop, static_cast<int64_t>(p));
        // Survivors keep their order: if points 1 and 3 of five are removed, 0, 2 and 4 become 0,
        // 1 and 2, and the removed ones keep -1.
        if (!(pointFlags[p] & PointRemoved)) {
            number[p] = count++;
        }
    }
    stop.check();
    out.points.clear();
    resizeLooking(out.points, static_cast<size_t>(count), stop);
    for (size_t p = 0; p < n; ++p) {
        checkStretch(stop, static_cast<int64_t>(p));
        if (number[p] < 0) {
            continue;
        }
        Remesher::Point& o = out.points[static_cast<size_t>(number[p])];
        o.position = positions[p];
        o.workIndex = static_cast<int32_t>(p);
        o.sourcePoint = sourcePoint[p];
        o.moved = (pointFlags[p] & PointMoved) ? 1 : 0;
        o.triangle = projTriangle[p];
        o.u = projU[p];
        o.v = projV[p];
        o.size = hasSizes ? pointSizes[p] : static_cast<float>(options.targetSize);
        o.segmentStart = segmentStart[p];
        o.segmentEnd = segmentEnd[p];
        o.segmentT = segmentT[p];
    }
    options.stop.check();
    size_t live = 0;
    for (size_t c = 0; c < cornerPoints.size(); c += 3) {
        checkStretch(stop, static_cast<int64_t>(c / 3));
        // A negative first corner marks a removed triangle. Counting the live corners first makes
        // the reservations below exact.
        live += cornerPoints[c] >= 0 ? 3 : 0;
    }
    options.stop.check();
    out.triangles.clear();
    out.hardEdges.clear();
    out.triangles.reserve(live);
    out.hardEdges.reserve(live);
    for (size_t c = 0; c < cornerPoints.size(); ++c) {
        checkStretch(stop, static_cast<int64_t>(c));
        // Rounds down to the triangle's first corner, such as 7 to 6, so its three corners are
        // kept or dropped together.
        if (cornerPoints[c - c % 3] < 0) {
            continue;
        }
        // Relies on live triangles naming no removed point, whose number would be -1.
        out.triangles.push_back(number[static_cast<size_t>(cornerPoints[c])]);
        out.hardEdges.push_back((edgeFlags[c] & EdgeHard) ? 1 : 0);
    }
}

// Leaves the hierarchy and triangleNormals in place, which nearest needs after the run.
void Remesher::Impl::freeWork() {
    release(positions);
    release(refPositions);
    release(pointSizes);
    release(cornerPoints);
    release(twins);
    release(edgeFlags);
    release(outCorner);
    release(valence);
    release(sourcePoint);
    release(pointFlags);
    release(projTriangle);
    release(projU);
    release(projV);
    release(segmentStart);
    release(segmentEnd);
    release(segmentT);
    release(smoothed);
    release(projected);
}

}  // namespace zv::geo::remesh
