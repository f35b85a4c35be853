#pragma once
// Tangent and up vector at every vertex of one curve, and the stretch that
// widens frames across turns.
#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/frame/frame_parms.h"

namespace zv::frame {

// Scratch of one worker, resized for every curve (only capacity carries
// over), and the cook's stop.
struct Work {
    explicit Work(const CookStop& cookStop = {}) : stop(cookStop), curves(cookStop, kStopStretch) {}

    // Looked at within the passes over a long curve.
    CookStop stop;
    // The frame vertices of the curves done, for a look between short ones.
    StopCounter curves;
    TrackedVector<math::Vec3d> edges;
    TrackedVector<math::Vec3d> tangents;
    TrackedVector<math::Vec3d> ups;
    TrackedVector<math::Vec3d> stretchDirs;
    TrackedVector<double> stretchAmounts;
    // The curve has exactly one non-degenerate edge.
    bool straight = false;
};

// Vertices of a curve: count, edges n and frame vertices M. An open curve
// whose last vertex is its first point again counts as closed and its last
// vertex gets no frame of its own (repeatsFirst).
struct CurveTopology {
    int64_t start = 0;
    int64_t vertices = 0;
    int64_t edges = 0;
    int64_t frames = 0;
    bool closed = false;
    bool repeatsFirst = false;
};

CurveTopology curveTopology(const geo::Detail& d, int64_t primitive);

// What the axes computation found for one curve.
struct AxesResult {
    // tangents and ups hold the curve frames.
    bool transportFrames = false;
    // stretchDirs and stretchAmounts hold the turn stretch.
    bool stretch = false;
    // The twist spread along a closed curve to close it.
    double closingAngle = 0.0;
};

// Fills work for the curve: edges always when needEdges, then the axes
// when the curve has frames or stretch.
AxesResult curveAxes(const geo::Detail& d, int64_t primitive, const CurveTopology& topo,
                     const FrameParms& parms, bool needEdges, Work& work);

}  // namespace zv::frame
