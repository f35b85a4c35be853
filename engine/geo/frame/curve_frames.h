#pragma once
// The frames of every vertex of the chosen curves, and the vertices of each
// point that received one.
#include <cstdint>

#include "core/detail.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/orient_scratch.h"

namespace zv::frame {

// Which primitives get frames: all, the members of the scratch selection, or
// none.
enum class CurveChoice : int32_t { All, Selection, None };

// Sizes frames and done to the vertex count (done all 0), then writes the
// frame of every vertex of the chosen primitives and sets its done byte.
// With countPoints, cursor[p] becomes the number of those vertices on
// point p (cursor sized to the point count).
void computeCurveFrames(const geo::Detail& d, const FrameParms& parms, CurveChoice choice, bool countPoints,
                        OrientAlongCurveScratch& s);

// From the counts computeCurveFrames left in cursor: pointStart and
// pointVertices (cursor is then working storage). Each point's run lists its vertices with done
// set, from the highest number down.
void buildPointRuns(const geo::Detail& d, OrientAlongCurveScratch& s);

// Primitives a subrange of the frame loop gets.
int64_t curvePrimitiveGrain(int64_t primitives);

// Whether the vertex-to-point table strictly increases, so that no point
// has two vertices.
bool verticesHaveOwnPoints(const geo::Detail& d);

// Whether the frames read no attribute but the positions.
bool framesReadOnlyPositions(const FrameParms& parms);

}  // namespace zv::frame
