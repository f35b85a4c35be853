#pragma once

// Densities and point counts per primitive: the weight of a primitive (its
// measure times its density), the Poisson or attribute count of its points,
// and the density at a point of it.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "geo/scatter/input_surface.h"
#include "geo/scatter/point_range.h"
#include "geo/scatter/prim_eval.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {

enum ScatterMode : int { kByDensity = 0, kCountPerPrimitive = 1, kTextureSpace = 2 };

struct DensitySource {
    const Attribute* attribute = nullptr;
    AttributeOwner owner = AttributeOwner::Point;
};

struct PrimContext {
    const InputSurface* surface = nullptr;
    DensitySource density;
    const Attribute* area = nullptr;
    const Attribute* primSeed = nullptr;
    uint64_t seedWord = 0;
};

struct DensityContext {
    int mode = kByDensity;
    const InputSurface* surface = nullptr;
    const PointRange* ranges = nullptr;
    int64_t rangeCount = 0;
    double densityScale = 0;
    bool forcedTotal = false;
    double forcedDensity = 0;
    DensitySource density;
};

// d[k] = max(density at vertex k, 0), NaN giving 0.
void vertexDensities(const DensitySource& source, const Detail& detail, const PrimRecord& prim, double* d);

// The integral of the interpolated weights over the primitive; the plain
// measure without weights.
double weightedMeasure(PrimShape shape, int32_t n, const math::Vec3d* p, const double* weights);

// Length of a curve, Newell area of anything else.
double primitiveMeasure(PrimShape shape, int32_t n, const math::Vec3d* p);

double primitiveWeight(const PrimContext& context, const PrimRecord& prim);

// The stream of a primitive's draws for one salt.
PrimStream primitiveStream(const PrimContext& context, const PrimRecord& prim, uint64_t salt);

// weights[slot] = primitiveWeight, in parallel; looks at the stop by the
// vertices walked.
void weighPrimitives(const PrimContext& context, int64_t slotCount, double* weights,
                     const CookStop& stop = {});

// A Poisson draw of mean lambda > 0: the product method below 30, PTRS from 30.
double poissonCount(double lambda, PrimStream& stream);

// counts[slot]: from countAttribute when given, else a Poisson draw of mean
// weight x densityScale; whole numbers. Looks at the stop by the vertices
// walked.
void countPoints(const PrimContext& context, const Attribute* countAttribute, double densityScale,
                 int64_t slotCount, double* counts, const CookStop& stop = {});

double densityAtPoint(const DensityContext& context, int32_t slot, bool inTextureSpace, double u, double v);

}  // namespace zv::geo::scatter
