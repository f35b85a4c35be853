/*
 * Appends points and pending polygons to a detail, growing its counts once and then filling the
 * new range. Polygons refer to points by number and to their vertices by a start offset, so only
 * the offsets are shifted when they are stored.
 */
#include "geo/generators/add_geometry.h"

#include "core/cook_stop_work.h"
#include "core/type_info.h"

#include <cmath>

namespace zv::geo::generators {

namespace {

// Weights below 0.001, and NaN, count as 0.001.
float storedWeight(float weight) {
    // fmax returns its other operand when one is NaN, which is how NaN becomes 0.001.
    return std::fmax(weight, 0.001f);
}

}  // namespace

void addPoints(Detail& detail, std::span<const AddedPoint> points) {
    if (points.empty()) {
        return;
    }
    Attribute* weights = detail.findAttribute(AttributeOwner::Point, "Pw");
    bool wanted = weights != nullptr;
    for (const AddedPoint& point : points) {
        wanted = wanted || storedWeight(point.weight) != 1.0f;
    }
    const int64_t first = detail.pointCount();
    detail.setPointCount(first + static_cast<int64_t>(points.size()));
    if (wanted && !weights) {
        const double one = 1.0;
        weights =
            detail.attributes(AttributeOwner::Point).create("Pw", Storage::Float, 1, kTypeInfoNone, &one);
    }
    // A "Pw" that was already there can have another storage or size: a string or zero-width one
    // is left alone, and otherwise only component 0 is written.
    const bool writeWeights = weights && weights->storage != Storage::String && weights->tupleSize >= 1;
    PageAttribute<float>& positions = detail.positions();
    int64_t k = first;
    for (const AddedPoint& point : points) {
        for (int c = 0; c < 3; ++c) {
            positions.set(k, c, point.position[c]);
        }
        if (writeWeights) {
            weights->setFromDouble(k, 0, storedWeight(point.weight));
        }
        ++k;
    }
}

void appendPolygons(Detail& detail, const AddScratch& scratch) {
    if (scratch.polygons.empty()) {
        return;
    }
    const int64_t v0 = detail.vertexCount();
    const int64_t p0 = detail.primitiveCount();
    const CookStop stop = CookStop::current();
    const auto polygons = static_cast<int64_t>(scratch.polygons.size());
    const auto vertices = static_cast<int64_t>(scratch.polygonPoints.size());
    detail.setVertexAndPrimitiveCounts(v0 + vertices, p0 + polygons);
    forEachIndexLooking(polygons, stop, [&](int64_t i) {
        const PolygonRecord& record = scratch.polygons[static_cast<size_t>(i)];
        // record.start counts from the beginning of polygonPoints, so v0 moves it behind the
        // existing vertices: with v0 = 8, a record starting at 3 starts at vertex 11. The vertices
        // written below keep the same order.
        detail.setPrimitive(p0 + i, v0 + record.start, record.count, record.closed);
    });
    forEachIndexLooking(vertices, stop, [&](int64_t j) {
        detail.vertexPoint.set(v0 + j, scratch.polygonPoints[static_cast<size_t>(j)]);
    });
}

}  // namespace zv::geo::generators
