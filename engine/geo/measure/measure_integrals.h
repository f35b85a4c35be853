#pragma once

// Passes over a source attribute: its gradient, cotangent Laplacian,
// boundary integral (divided by the perimeter) and surface integral, on
// points or primitives, written to values.

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// The gradient or the surface integral of every valid polygon.
void primitiveIntegral(Context& c);
// The gradient on points: a third of each incident fan triangle's.
void pointIntegral(Context& c);
// The surface integral on points from the point areas.
void pointSampledIntegral(Context& c);
// The cotangent Laplacian on points or primitives; serial.
void cotangentLaplacian(Context& c);
// The boundary integral on points: the source values themselves.
void sourceCopy(Context& c);
// The boundary integral of every valid polygon over its perimeter.
void boundaryIntegral(Context& c);

}  // namespace zv::geo::measure
