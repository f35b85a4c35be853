#pragma once
// The mapping range of every curve record of a path deform: how much of its
// piece each curve captures, where along the curve it is laid and how it is
// scaled, each value optionally read from a primitive attribute of the curves.
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// Component 0 of the numeric primitive attribute `name` of curveGeo at prim;
// 0 without one or outside the primitives.
float curvePrimFloat(const PathDeformScratch& s, std::string_view name, int64_t prim);

// A numeric attribute of curveGeo: vertex, then point, then primitive.
struct CurveAttrib {
    const Attribute* attribute = nullptr;
    AttributeOwner owner = AttributeOwner::Point;
};
CurveAttrib findCurveAttrib(const PathDeformScratch& s, std::string_view name);

// A value of the mapping: the parameter's, or with override the curve attribute's.
struct CurveValue {
    float value = 0.0f;
    bool byAttribute = false;
    TrackedString attribute;
};

struct RangeSettings {
    bool usePiece = false;
    float uniformScale = 0.0f;
    bool scaleByAttribute = false;
    TrackedString scaleAttribute;
    CurveValue captureStart;
    CurveValue captureEnd;
    bool captureInDistance = false;
    bool endRelativeToStart = false;
    CurveValue uncapturedScale;
    CurveValue posEnd;
    CurveValue posOffset;
    int64_t endUnit = 0;
    int64_t offsetUnit = 0;
};

// captureStart to uncapturedScale of every curve record from its piece's
// bounds; the loop over the records looks at the stop.
void mapCurveRanges(PathDeformScratch& s, const RangeSettings& settings, const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
