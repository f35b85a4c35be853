/*
 * Turns the sharpness stored on a level into the rules that its points and edges are refined with.
 * Effective edge and point sharpness come first, then the sharpness each half edge will have in
 * the child, then for each point the rule on this level, the rule on the child level and the
 * weight for blending between them. Each stage reads results of the earlier ones, including those
 * of neighbouring edges, so the parallel loops must stay separate and in this order.
 */
#include "geo/subdivide/rules.h"

#include <algorithm>

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kRulesGrain = 512;
constexpr float kInfinitelySharp = 10.0f;

// Excludes both ends: 0 is smooth, and 10 or more never decays.
bool semiSharp(float s) {
    return s > 0.0f && s < kInfinitelySharp;
}

// The half of edge f at point p.
float childHalf(const Level& level, const Rules& rules, int f, int p) {
    return rules.childEdgeSharpness[2 * f + (level.edgeVerts[2 * f] == p ? 0 : 1)];
}

// Mixes three quarters of the edge's own sharpness with a quarter of the mean of the other
// semi-sharp edges at p, then decays it. For s = 3 with neighbours of 1 and 2 the mix is 2.25 +
// 0.375 = 2.625, so the half gets 1.625. Smooth and infinitely sharp neighbours are left out of
// the mean, and without semi-sharp neighbours the edge simply decays.
float chaikinHalf(const Incidence& incidence, const Rules& rules, int e, int p) {
    const float s = rules.edgeSharpness[e];
    int count = 0;
    double sum = 0;
    for (int i = incidence.pointEdgeStart[p]; i < incidence.pointEdgeStart[p + 1]; ++i) {
        const int f = incidence.pointEdges[i];
        if (f != e && semiSharp(rules.edgeSharpness[f])) {
            ++count;
            sum += rules.edgeSharpness[f];
        }
    }
    if (count == 0) {
        return decaySharpness(s);
    }
    return decaySharpness(static_cast<float>(0.75 * s + 0.25 * (sum / count)));
}

// A single sharp edge ends at the point without forming a crease through it, so the point still
// counts as smooth.
uint8_t ruleOf(int sharpEdges, float pointSharpness) {
    if (sharpEdges > 2 || pointSharpness > 0.0f) {
        return kCornerRule;
    }
    return sharpEdges == 2 ? kCreaseRule : kSmoothRule;
}

void pointRule(const Level& level, const Incidence& incidence, const Rules& rules, int p, PointRule& r) {
    const int begin = incidence.pointEdgeStart[p];
    const int end = incidence.pointEdgeStart[p + 1];
    int sharp = 0;
    int childSharp = 0;
    for (int i = begin; i < end; ++i) {
        const int f = incidence.pointEdges[i];
        if (rules.edgeSharpness[f] > 0.0f) {
            // Counting goes on past two because the count picks the rule, but only two edges are
            // kept. They describe a crease only when the count is exactly two.
            if (sharp < 2) {
                r.creaseEdges[sharp] = f;
            }
            ++sharp;
        }
        if (childHalf(level, rules, f, p) > 0.0f) {
            if (childSharp < 2) {
                r.childCreaseEdges[childSharp] = f;
            }
            ++childSharp;
        }
    }
    const float ps = rules.pointSharpness[p];
    const float cs = decaySharpness(ps);
    r.rule = ruleOf(sharp, ps);
    r.childRule = ruleOf(childSharp, cs);
    r.transitionWeight = 0.0f;
    // With the same rule on both levels there is nothing to blend, so the weight stays 0.
    if (r.rule == r.childRule) {
        return;
    }
    // The weight is the mean sharpness of whatever is semi-sharp now and gone in the child, capped
    // at 1. Edges of 3, 3 and 0.6 make a corner that becomes a crease with 2, 2 and 0; only the
    // third vanishes, so the weight is 0.6.
    const bool pointVanishes = semiSharp(ps) && cs <= 0.0f;
    int m = pointVanishes ? 1 : 0;
    double t = pointVanishes ? ps : 0.0;
    for (int i = begin; i < end; ++i) {
        const int f = incidence.pointEdges[i];
        if (semiSharp(rules.edgeSharpness[f]) && childHalf(level, rules, f, p) <= 0.0f) {
            ++m;
            t += rules.edgeSharpness[f];
        }
    }
    r.transitionWeight = m == 0 ? 0.0f : static_cast<float>(std::min(1.0, t / m));
}

}  // namespace

// Takes one level off: 2.5 becomes 1.5, 0.4 becomes 0, and values from 10 up are held at 10 so
// that they stay sharp at every depth.
float decaySharpness(float s) {
    if (s >= kInfinitelySharp) {
        return kInfinitelySharp;
    }
    return s > 1.0f ? s - 1.0f : 0.0f;
}

void computeRules(const Level& level, const Incidence& incidence, int boundaryMode, bool chaikin,
                  Rules& rules) {
    const int edges = level.edgeCount();
    // Everything is resized and reset, so nothing carries over from an earlier use of rules.
    rules.edgeSharpness.assign(static_cast<size_t>(edges), 0.0f);
    rules.edgeBlend.assign(static_cast<size_t>(edges), 0.0f);
    rules.childEdgeSharpness.assign(2 * static_cast<size_t>(edges), 0.0f);
    rules.pointSharpness.assign(static_cast<size_t>(level.numPoints), 0.0f);
    rules.pointRules.assign(static_cast<size_t>(level.numPoints), PointRule());
    parallelRange(
        edges,
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                const int faces = incidence.edgeFaceStart[e + 1] - incidence.edgeFaceStart[e];
                // An edge without exactly two faces, such as a boundary or one shared by three
                // faces, is infinitely sharp whatever value is stored on it.
                rules.edgeSharpness[e] = faces == 2 ? level.edgeSharpness[e] : kInfinitelySharp;
                // Sharpness 0.3 blends at 0.3, while anything from 1 up counts as fully sharp.
                rules.edgeBlend[e] = std::min(1.0f, rules.edgeSharpness[e]);
            }
        },
        kRulesGrain);
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                const bool oneCorner = incidence.pointFaceStart[p + 1] - incidence.pointFaceStart[p] == 1;
                // In boundary mode 2 a point that belongs to a single face is pinned as a corner,
                // overriding its stored sharpness.
                rules.pointSharpness[p] =
                    boundaryMode == 2 && oneCorner ? kInfinitelySharp : level.pointSharpness[p];
            }
        },
        kRulesGrain);
    parallelRange(
        edges,
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                const float s = rules.edgeSharpness[e];
                // Without Chaikin, or at the two ends of the range, both halves decay alike.
                // Otherwise each half depends on the edges around its own end, so the two can
                // differ.
                if (!chaikin || !semiSharp(s)) {
                    rules.childEdgeSharpness[2 * e] = decaySharpness(s);
                    rules.childEdgeSharpness[2 * e + 1] = decaySharpness(s);
                    continue;
                }
                for (int side = 0; side < 2; ++side) {
                    rules.childEdgeSharpness[2 * e + side] =
                        chaikinHalf(incidence, rules, e, level.edgeVerts[2 * e + side]);
                }
            }
        },
        kRulesGrain);
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                pointRule(level, incidence, rules, p, rules.pointRules[p]);
            }
        },
        kRulesGrain);
}

}  // namespace zv::geo::subdivide
