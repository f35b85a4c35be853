#pragma once

// Page loops that turn each point's (slot, u, v) into output geometry:
// positions, source attributes, density, radius, id and group membership;
// and the shuffle of the point order.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/unfilled_vector.h"
#include "geo/scatter/density.h"
#include "geo/scatter/generate.h"
#include "geo/scatter/input_surface.h"

namespace zv::geo::scatter {

struct PointSources {
    const InputSurface* surface = nullptr;
    const int32_t* prim = nullptr;
    const float* u = nullptr;
    const float* v = nullptr;
    int64_t count = 0;
    // Looked at by the passes that walk each point's primitive, by the
    // vertices walked.
    CookStop stop;
};

struct RadiusSettings {
    double scale = 0;
    bool useMax = false;
    double maxRadius = 0;
};

// The shuffle's work arrays, kept for their capacity.
struct ShuffleBuffers {
    UnfilledVector<int32_t> partners;
    UnfilledVector<int32_t> order;
    UnfilledVector<PlacedPoint> points;
};

// The order of the shuffle, Fisher-Yates from the end over n points (at
// least 2, at most 2^31 - 1): buffers.order[i] becomes the point that lands
// at i. It depends only on the seed and n.
void shuffleOrder(uint64_t seedWord, int64_t n, ShuffleBuffers& buffers, const CookStop& stop = {});

// buffers.points: every point with its position, in the given order.
void packPoints(const PointSources& points, ShuffleBuffers& buffers);

// The radius of a disc at density d on a curve or a surface.
double radiusFor(double d, bool curve, const RadiusSettings& settings);

void writeOutputPositions(PageAttribute<float>& P, const PointSources& points);
// P and the source record of each of the n points in their shuffled order.
void writeShuffledPoints(PageAttribute<float>& P, const ShuffleBuffers& buffers, int32_t* prim, float* u,
                         float* v, int64_t n);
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
