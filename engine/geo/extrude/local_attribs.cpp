/*
 * Finds a numeric attribute on primitives or points and averages its components over one cluster.
 * The owner stored in LocalAttrib decides which index list the mean walks: the cluster's faces, or
 * the source points of its front points. divisionsFromScale turns a real value into a usable
 * division count.
 */
#include "geo/extrude/local_attribs.h"

#include <cmath>
#include <limits>

namespace zv::geo::extrude {

// A primitive attribute that is a string or too narrow does not hide a point attribute of the same
// name. Callers must check for an empty result, since clusterAttribMean dereferences attrib
// unchecked.
LocalAttrib findLocalAttrib(const Detail& input, std::string_view name, int64_t minSize) {
    const auto fits = [&](const Attribute* a) {
        return a && a->storage != Storage::String && a->tupleSize >= minSize;
    };
    const Attribute* prim = input.findAttribute(AttributeOwner::Primitive, name);
    if (fits(prim)) {
        return {prim, AttributeOwner::Primitive};
    }
    const Attribute* point = input.findAttribute(AttributeOwner::Point, name);
    if (fits(point)) {
        return {point, AttributeOwner::Point};
    }
    return {};
}

double clusterAttribMean(const CookScratch& s, const Cluster& cluster, const LocalAttrib& local, int64_t c) {
    double sum = 0.0;
    if (local.owner == AttributeOwner::Primitive) {
        if (cluster.faceCount <= 0) {
            return 0.0;
        }
        for (int32_t i = 0; i < cluster.faceCount; ++i) {
            const int32_t face = s.clusterFaces[static_cast<size_t>(cluster.firstFace + i)];
            sum += local.attrib->getAsDouble(s.facePrims[static_cast<size_t>(face)], c);
        }
        return sum / cluster.faceCount;
    }
    if (cluster.pointCount <= 0) {
        return 0.0;
    }
    for (int32_t i = 0; i < cluster.pointCount; ++i) {
        // A source point weighs in once for each front point of the cluster made from it.
        sum += local.attrib->getAsDouble(s.frontSrcPoints[static_cast<size_t>(cluster.firstPoint + i)], c);
    }
    return sum / cluster.pointCount;
}

Vec3d clusterAttribMean3(const CookScratch& s, const Cluster& cluster, const LocalAttrib& local) {
    return {clusterAttribMean(s, cluster, local, 0), clusterAttribMean(s, cluster, local, 1),
            clusterAttribMean(s, cluster, local, 2)};
}

int32_t divisionsFromScale(double value) {
    if (std::isnan(value)) {
        return 1;
    }
    // Saturating comes before the cast, as casting an out-of-range double to int is undefined. So
    // 2.5 gives 3, 1e12 gives 2147483647 and -7 gives 1.
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    const double r = std::round(value);
    const int32_t d = r >= kMax ? std::numeric_limits<int32_t>::max()
                                : (r <= kMin ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(r));
    return d < 2 ? 1 : d;
}

}  // namespace zv::geo::extrude
