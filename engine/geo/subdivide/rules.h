#pragma once

// How each edge and point of a level is refined: effective sharpness, the
// sharpness the child edges inherit, the crease blend and the point rules at
// this level and the next.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

inline constexpr uint8_t kSmoothRule = 0;
inline constexpr uint8_t kCreaseRule = 1;
inline constexpr uint8_t kCornerRule = 2;

struct PointRule {
    uint8_t rule = kSmoothRule;
    uint8_t childRule = kSmoothRule;
    // In 0..1; 0 when rule equals childRule.
    float transitionWeight = 0;
    // The first two incident edges that are sharp, and whose half at this
    // point is sharp at the next level; -1 past their number.
    int creaseEdges[2] = {-1, -1};
    int childCreaseEdges[2] = {-1, -1};
};

struct Rules {
    TrackedVector<float> edgeSharpness;
    // Per edge, the half at its first end point, then the half at its second.
    TrackedVector<float> childEdgeSharpness;
    TrackedVector<float> pointSharpness;
    // min(1, edgeSharpness): the weight of the crease rule.
    TrackedVector<float> edgeBlend;
    TrackedVector<PointRule> pointRules;
};

// 10 stays 10, above 1 loses 1, anything else becomes 0.
float decaySharpness(float s);

// Edges without exactly two faces become infinitely sharp; boundaryMode 2
// makes points of one face corner infinitely sharp; chaikin averages each
// child half with the semi-sharp edges at its point.
void computeRules(const Level& level, const Incidence& incidence, int boundaryMode, bool chaikin,
                  Rules& rules);

}  // namespace zv::geo::subdivide
