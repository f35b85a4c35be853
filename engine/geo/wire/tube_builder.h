#pragma once

// The tubes of one batch of chains: a ring of points around every chain
// point and inside every edge, the frame carried from edge to edge with the
// least twist, bend rings at pass-through points, caps at wire ends and the
// rings that end at smooth joints.

#include <cstdint>

#include "core/math/vec3.h"
#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

struct RingFrame {
    math::Vec3<double> v1;
    math::Vec3<double> v2;
};

// The frame of unit direction t from the axis of t's smallest component.
RingFrame axisFrame(const math::Vec3<double>& t);
// The frame of t whose v2 points away from up; the axis frame when up is
// (nearly) parallel to t.
RingFrame upFrame(const math::Vec3<double>& up, const math::Vec3<double>& t);

// Segments of an edge: the larger rounded segments attribute of its two
// points, else the setting.
int32_t edgeSegments(const WireInput& input, const WireEdge& edge);

// Ring points and polygons that an edge of a chain can make at most.
struct EdgeBudget {
    int64_t points;
    int64_t polygons;
};
EdgeBudget edgeBudget(const WireInput& input, const PolyWireScratch& s, const WireEdge& edge);

// Fills points, pointSources, polyStart, polyVertices, vertexUV and
// jointRings of tube batch b; rings is emptied again at the end.
void buildTubes(const WireInput& input, const PolyWireScratch& s, WireBatch& batch);

}  // namespace zv::geo::wire
