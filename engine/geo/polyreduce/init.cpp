/*
 * Fills the reducer's working state from the input mesh. The order is binding: the bounding box
 * gives the origin and scale before positions are set up, corners are linked into lists per point,
 * and triangles are tied to their polygons before the point, area and normal setup runs. Counts of
 * live points and polygons come after that.
 */
#include <algorithm>
#include <numbers>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {

void Reducer::Impl::init() {
    const Input& in = *input;
    const CookStop& stop = options.stop;
    inputPoints = static_cast<int32_t>(in.points.size());
    triangleCount = static_cast<int32_t>(in.triangles.size() / 3);
    inputPolygons = in.polygonStarts.empty() ? 0 : static_cast<int32_t>(in.polygonStarts.size() - 1);
    const size_t points = static_cast<size_t>(inputPoints);
    const size_t cornerCount = 3 * static_cast<size_t>(triangleCount);
    cornerData.resize(cornerCount);
    stop.check();
    for (size_t c = 0; c < cornerCount; ++c) {
        cornerData[c] = {in.triangles[c], -1, static_cast<int32_t>(c)};
    }

    stop.check();
    math::Vec3d lo{1e300, 1e300, 1e300};
    math::Vec3d hi{-1e300, -1e300, -1e300};
    // The box is taken over corners, so points that no triangle uses do not affect the scale.
    for (const Corner& c : cornerData) {
        const math::Vec3d& v = in.points[static_cast<size_t>(c.point)];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    double side = 1;
    origin = {0, 0, 0};
    if (cornerCount > 0) {
        origin = lo;
        side = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    }
    // The longest side maps to 1: a box of 2 by 8 by 4 gives scale 0.125 and extent 8. A box of no
    // size keeps scale 1 instead of dividing by zero.
    scale = side > 0 ? 1 / side : 1;
    extent = 1 / scale;

    stop.check();
    pointData.assign(points, PointData{});
    setupPositions();
    stop.check();

    // Going backwards and inserting at the head leaves each list in ascending order, so corners 2,
    // 7 and 11 of a point are visited in that order.
    for (size_t c = cornerCount; c-- > 0;) {
        const size_t p = static_cast<size_t>(cornerData[c].point);
        cornerData[c].next = pointData[p].cornerHead;
        pointData[p].cornerHead = static_cast<int32_t>(c);
    }
    cornerSeams.assign(in.cornerSeams.begin(), in.cornerSeams.end());
    stop.check();

    const size_t triangles = static_cast<size_t>(triangleCount);
    triangleAlive.assign(triangles, 1);
    owners.assign(triangles, TriangleOwner{0, 0, 0});
    quadMates.assign(triangles, -1);
    for (int32_t j = 0; j < inputPolygons; ++j) {
        const size_t j1 = static_cast<size_t>(j);
        const int32_t first = in.polygonStarts[j1];
        const int32_t end = in.polygonStarts[j1 + 1];
        for (int32_t t = first; t < end; ++t) {
            owners[static_cast<size_t>(t)] = {first, end - first, 0};
        }
        // A polygon of two triangles counts as a quad, and its halves name each other; all other
        // triangles keep -1.
        if (end - first == 2) {
            quadMates[static_cast<size_t>(first)] = first + 1;
            quadMates[static_cast<size_t>(first) + 1] = first;
            quads = true;
        }
    }

    stop.check();
    setupPoints();
    setupArea();
    stop.check();

    nearest.assign(points, -1);
    pointCount = 0;
    for (size_t p = 0; p < points; ++p) {
        if (pointData[p].state & kAlive) {
            nearest[p] = pointData[p].cornerHead / 3;
            ++pointCount;
        }
    }
    polygonCount = 0;
    for (size_t j = 0; j < static_cast<size_t>(inputPolygons); ++j) {
        // An empty polygon shares its start with the one after it, or points past the end, so it
        // must not write there.
        if (in.polygonStarts[j + 1] > in.polygonStarts[j]) {
            owners[static_cast<size_t>(in.polygonStarts[j])].pieces = 1;
            ++polygonCount;
        }
    }

    if (options.useNormalDevThreshold) {
        const double degrees = options.normalDevThreshold;
        // Clamped to 0 to 180 degrees: -5 gives 0 and 200 gives pi. The -1 set when the option is
        // off stays distinct from a limit of zero.
        normalDevRadians = degrees < 0     ? 0
                           : degrees > 180 ? std::numbers::pi
                                           : degrees * std::numbers::pi / 180;
        triangleNormals.assign(triangles, {});
        triangleDeviation.assign(triangles, 0);
        setupNormals();
    } else {
        normalDevRadians = -1;
    }
    const double e = options.equalizeLengths;
    // Uses the same factor as updateEqualizeScale, so a vanishing setting does not switch on the
    // costlier sums over all neighbours.
    equalizeActive = e > 0 && 25 * e / (8 * e + 1) >= 1e-6;
}

}  // namespace zv::geo::polyreduce
