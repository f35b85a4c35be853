#pragma once

// The sample grid of one skinned set of cross sections: one row per cross
// section, every row holding the same number of samples. Source samples
// stand for a vertex of a cross section; made samples are midpoints of two
// earlier samples, so one forward pass over the samples sees every parent
// before its children.

#include <cmath>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::skin {

struct GridSample {
    // Point and vertex of the source geometry; -1 for a made sample.
    int32_t point = -1;
    int32_t vertex = -1;
    // The two samples this one is the midpoint of; -1 for a source sample.
    int32_t parentA = -1;
    int32_t parentB = -1;
    // The one sample of each cross-section vertex; false for a repeated
    // first point and for made samples.
    bool primary = false;
};

struct Grid {
    int32_t rows = 0;
    int32_t columns = 0;
    // rows x columns sample ids, row-major.
    UnfilledVector<int32_t> indices;
    UnfilledVector<GridSample> samples;
    UnfilledVector<math::Vec3f> positions;
    // One position per sample in two-direction skins, replacing positions
    // for the output points; empty otherwise.
    UnfilledVector<math::Vec3f> blendedPositions;
    bool closedU = false;
    bool wrapV = false;
    // The leading run of samples with a source point, and the layout
    // counters, filled in by the operator.
    int64_t sourceSamples = 0;
    int64_t rowPolygons = 0;
    int64_t columnPolygons = 0;
    int64_t spansV = 0;
    int64_t spansU = 0;

    int32_t at(int64_t row, int64_t column) const {
        return indices[static_cast<size_t>(row * columns + column)];
    }
};

// The midpoint of two positions, averaged in double.
inline math::Vec3f midpoint(const math::Vec3f& a, const math::Vec3f& b) {
    return {static_cast<float>((double{a.x} + double{b.x}) * 0.5),
            static_cast<float>((double{a.y} + double{b.y}) * 0.5),
            static_cast<float>((double{a.z} + double{b.z}) * 0.5)};
}

// The distance of two positions, in float.
inline float segmentLength(const math::Vec3f& from, const math::Vec3f& to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dz = to.z - from.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

}  // namespace zv::geo::skin
