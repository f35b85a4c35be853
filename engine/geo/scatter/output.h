#pragma once

// Page loops that turn each point's (slot, u, v) into output geometry:
// positions, source attributes, density, radius, id and group membership;
// and the shuffle of the point order.

#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/unfilled_vector.h"
#include "geo/scatter/density.h"
#include "geo/scatter/input_surface.h"

namespace zv::geo::scatter {

struct PointSources {
    const InputSurface* surface = nullptr;
    const int32_t* prim = nullptr;
    const float* u = nullptr;
    const float* v = nullptr;
    int64_t count = 0;
};

struct RadiusSettings {
    double scale = 0;
    bool useMax = false;
    double maxRadius = 0;
};

struct ShuffledPoint {
    int32_t prim;
    float u;
    float v;
};

// The shuffle's work arrays, kept for their capacity.
struct ShuffleBuffers {
    UnfilledVector<int32_t> partners;
    UnfilledVector<int32_t> order;
    UnfilledVector<ShuffledPoint> points;
    UnfilledVector<math::Vec3f> positions;
};

// Fisher-Yates from the end, the same swaps on all three arrays; n is at
// most 2^31 - 1. Afterwards buffers.order[i] is the point that moved to i.
void shufflePoints(uint64_t seedWord, int32_t* prim, float* u, float* v, int64_t n, ShuffleBuffers& buffers);

// The radius of a disc at density d on a curve or a surface.
double radiusFor(double d, bool curve, const RadiusSettings& settings);

void writeOutputPositions(PageAttribute<float>& P, const PointSources& points);
// The same positions in a table, point by point.
void tabulatePositions(const PointSources& points, UnfilledVector<math::Vec3f>& positions);
// P[i] = positions[order[i]] for the n points.
void writeOutputPositions(PageAttribute<float>& P, const math::Vec3f* positions, const int32_t* order,
                          int64_t n);
void writePrimNumber(PageAttribute<int>& target, const PointSources& points);
void writePrimUVW(PageAttribute<float>& target, const PointSources& points);
void writeDensity(PageAttribute<float>& target, const PointSources& points, const DensityContext& context,
                  bool inTextureSpace);
void writeRadius(PageAttribute<float>& target, const PointSources& points, const DensityContext& context,
                 bool inTextureSpace, const RadiusSettings& settings);
void writeId(PageAttribute<int>& target, const PointSources& points);

// Point i joins target when the element of the source group's owner that
// it comes from is a member.
void transferGroupBits(ElementGroup& target, const ElementGroup& source, const PointSources& points);

}  // namespace zv::geo::scatter
