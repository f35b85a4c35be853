#pragma once
// The node-free steps of the path deform curve preparation: the subset of
// the selected curves (reversed on request), the frames read back from the
// orient attribute, tangent blending, the constant up vector and the curve
// records with their arc-length tables. The loops over the curves and points
// look at the stop (kCookInterrupted).
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// "P" of a point; a constant page without data reads as 0.
math::Vec3f pointPosition(const Detail& d, int64_t point);

// "P" of the points of one geometry, looked up once for many reads.
class PositionReader {
public:
    explicit PositionReader(const Detail& d);
    math::Vec3f operator()(int64_t point) const {
        if (floats_) {
            return {floats_->get(point, 0), floats_->get(point, 1), floats_->get(point, 2)};
        }
        return slow(point);
    }

private:
    math::Vec3f slow(int64_t point) const;

    const Attribute* attribute_;
    const PageAttribute<float>* floats_;
};

// The plan of the selected primitives of in with the points they use and the
// points no primitive uses; with reverse, every kept primitive's vertices run
// backwards (a closed polygon keeps its first vertex).
void planCurveSubset(const Detail& in, const ElementGroup& selection, bool reverse, SubsetPlan& plan,
                     const CookStop& stop = {});

// Each NURBS and Bezier primitive's knots k_i become (k_0 + k_last) - k_(last - i).
void mirrorKnots(Detail& curves);

// frames sized to the point count of curveGeo, from the nine-float point
// attribute `name` (zero frames without it), which is then removed.
void readFrames(PathDeformScratch& s, std::string_view name, const CookStop& stop = {});

// The sorted neighbour pairs of the curve edges as adjacencyOffsets and
// adjacency, then `iterations` passes that average each tangent with its
// neighbours' (weighted by strength) and rebuild the side rows.
void blendTangents(PathDeformScratch& s, float strength, int64_t iterations, const CookStop& stop = {});

// The up vector that a constant up uses: 0 the up row of point 0's frame,
// 1 to 3 the axes, 4 the custom vector normalised.
math::Vec3f constantUpVector(const PathDeformScratch& s, int64_t controlUp, const math::Vec3f& custom);

// frameScales from the rows' lengths; with constantUp every frame's up row
// becomes up and its side row cross(up, tangent) normalised, and with
// orthoTangent its tangent row cross(side, up) normalised.
void measureFrames(PathDeformScratch& s, bool constantUp, const math::Vec3f& up, bool orthoTangent,
                   const CookStop& stop = {});

// The piece attributes of the curves: a primitive one, else a point one.
struct CurvePieceSource {
    bool usePiece = false;
    const Attribute* primitive = nullptr;
    const Attribute* point = nullptr;
};

// One record per primitive of curveGeo with its lengths and tables; source
// primitives counted through curveSelection. False on a NURBS or Bezier
// curve without a valid basis.
bool buildCurveRecords(PathDeformScratch& s, const CurvePieceSource& pieces, const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
