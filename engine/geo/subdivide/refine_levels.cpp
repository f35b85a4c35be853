/*
 * Drives the subdivision loop by replacing a mesh level with its child once per pass. Each pass
 * derives adjacency and then rules from the current level, splits the topology into a local child,
 * and computes point rows and face-varying channels against the parent level, which is still in
 * place. Only then does the child take over, so level, data and channels describe the same mesh
 * again after each completed pass. A separate check predicts the level sizes by arithmetic alone,
 * without refining.
 */
#include "geo/subdivide/refine_levels.h"

#include <utility>

#include "geo/subdivide/evaluate_points.h"
#include "geo/subdivide/refine.h"
#include "geo/subdivide/refine_fvar.h"
#include "geo/subdivide/rules.h"

namespace zv::geo::subdivide {

namespace {

constexpr int64_t kMaxFaces = 0x0FFFFFFF;
constexpr int64_t kCornerLimit = 0x8000000;

// Has to come last in a pass, because evaluatePoints and refineFVar still take the parent level.
// The arrays are moved, so child is spent afterwards.
void promote(Level& level, Level& child) {
    level.numPoints = child.numPoints;
    level.faceStart = std::move(child.faceStart);
    level.faceVerts = std::move(child.faceVerts);
    level.faceEdges = std::move(child.faceEdges);
    level.edgeVerts = std::move(child.edgeVerts);
    level.edgeSharpness = std::move(child.edgeSharpness);
    level.pointSharpness = std::move(child.pointSharpness);
    level.faceHole = std::move(child.faceHole);
    level.pointOrigin = std::move(child.pointOrigin);
    level.faceOrigin = std::move(child.faceOrigin);
    level.cornerOrigin = std::move(child.cornerOrigin);
}

void refineOnce(const RefineSettings& settings, bool firstPass, Level& level, PointData& data,
                TrackedVector<FVar>& fvars) {
    const CookStop& stop = settings.stop;
    Incidence incidence;
    buildIncidence(level, incidence, stop);
    stop.check();
    Rules rules;
    computeRules(level, incidence, settings.boundaryMode, settings.chaikin, rules);
    stop.check();
    const bool triangleWeights = firstPass && settings.smoothTriangleWeights;
    Level child;
    if (settings.scheme == Scheme::Loop) {
        refineTriangles(level, rules, child);
    } else {
        refineQuads(level, rules, settings.legacyEdgeOrder, child);
    }
    stop.check();
    // With a stride below 1 there are no rows to evaluate. Otherwise the result needs its own
    // buffer, since the parent rows in data.values are the input.
    if (data.stride >= 1) {
        UnfilledVector<double> rows(static_cast<size_t>(child.numPoints) * static_cast<size_t>(data.stride));
        evaluatePoints(level, incidence, rules, settings.scheme, triangleWeights, data.values.data(),
                       rows.data(), data.stride);
        data.values = std::move(rows);
    }
    FVarOptions options;
    options.scheme = settings.scheme;
    options.triangleWeights = triangleWeights;
    options.mode = settings.fvarMode;
    options.linear =
        settings.linearVertexAttribs || settings.scheme == Scheme::Bilinear || settings.fvarMode == 5;
    options.legacyEdgeOrder = settings.legacyEdgeOrder;
    for (FVar& fvar : fvars) {
        // A stop thrown here leaves data, and perhaps some channels, at the child level while
        // level is still the parent, so the three no longer match.
        stop.check();
        FVar refined;
        refineFVar(level, incidence, rules, options, fvar, refined);
        // Only the two arrays are taken over; the channel's other fields stay as they are.
        fvar.cornerValue = std::move(refined.cornerValue);
        fvar.values = std::move(refined.values);
    }
    stop.check();
    promote(level, child);
}

}  // namespace

bool levelsFit(const Level& level, Scheme scheme, int64_t depth) {
    LevelShape shape = shapeOf(level);
    for (int64_t pass = 0; pass < depth && shape.faces > 0; ++pass) {
        shape = childShape(shape, scheme == Scheme::Loop);
        // A cube has 24 corners, so quad passes give 24 faces and 96 corners, then 96 faces and
        // 384 corners.
        if (shape.faces > kMaxFaces || shape.corners >= kCornerLimit) {
            return false;
        }
    }
    return true;
}

void refineLevels(const RefineSettings& settings, Level& level, PointData& data, TrackedVector<FVar>& fvars) {
    for (int64_t pass = 0; pass < settings.depth && level.faceCount() > 0; ++pass) {
        refineOnce(settings, pass == 0, level, data, fvars);
    }
}

}  // namespace zv::geo::subdivide
