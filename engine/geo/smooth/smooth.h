#pragma once

// Smoothing of float and double point and vertex attributes: one sparse
// system per attribute over the point graph (or the vertex clusters), the
// primitives of the scratch's primitive group or all of them, holding the
// points of its constrained group, then the normals around moved positions.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/smooth/smooth_scratch.h"

namespace zv::geo::smooth {

// One attribute to smooth.
struct Target {
    AttributeOwner owner;
    TrackedString name;
};

// The float and double attributes the pattern names (every one when all),
// vertex ones first, with the point "P" moved last. A pattern whose first
// significant character is "^" excludes from all.
TrackedVector<Target> smoothTargets(const Detail& d, const TrackedString& pattern, bool all);

struct SmoothSettings {
    // 0 uniform, 1 scale-dominant, 2 curvature-dominant.
    int method = 0;
    int filterQuality = 2;
    double strength = 0;
    // 0 none, 1 unshared edges, 2 group boundary held.
    int boundary = 2;
    // Every primitive takes part, else those of the scratch's primitive group.
    bool allPrimitives = true;
    // Per-point weights; null for none.
    const Attribute* weights = nullptr;
    // Recompute the point and vertex normals "N" around the points moved
    // when "P" is smoothed and "N" is not.
    bool updateNormals = true;
    // Looked at within the graph building, the system set-up and the solver.
    CookStop stop;
};

// Smooths the targets of out in order. Throws CookError kCookInterrupted
// once settings.stop is requested.
void smoothAttributes(Detail& out, const TrackedVector<Target>& targets, const SmoothSettings& settings,
                      Scratch& s);

}  // namespace zv::geo::smooth
