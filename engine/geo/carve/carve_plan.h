#pragma once
// The plan of a carve: for every primitive of the input, kept whole, dropped,
// replaced by the pieces between its cuts, or marked with new points at the
// cut positions; the pieces and points go into the scratch for the output
// assembly.
#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/carve/carve_scratch.h"

namespace zv::geo::carve {

inline constexpr int64_t kMaxCarvePoints = 2147483647;

enum DomainMode : int32_t { kDomainConstant = 0, kDomainAttribute = 1, kDomainScale = 2 };

// A relative cut position: the value alone, the primitive attribute's value,
// or the value times it.
struct DomainValue {
    double value = 0.0;
    int32_t mode = kDomainConstant;
    const Attribute* attribute = nullptr;
};

struct CarveSettings {
    bool arcLength = false;
    // Extract mode places points at the cuts instead of cutting.
    bool extract = false;
    bool keepInside = false;
    bool keepOutside = false;
    // Extract mode keeps the selected primitives.
    bool keepOriginal = false;
    // Points per primitive in extract mode with both cuts, at least 2.
    int64_t divisions = 2;
    bool firstCut = false;
    bool secondCut = false;
    DomainValue first;
    DomainValue second;
    CookStop stop;
};

// True when carving in would number more points than 32 bits hold: the
// input's points or vertices, or with them the points extract mode adds.
bool tooManyCarvePoints(const Detail& in, const ElementGroup* selection, const CarveSettings& settings);

// Fills s.curves, s.newPoints, s.curveVertexSources, s.curveVertexPoints and
// s.knots for in; only the primitives of selection are carved (null: all).
void planCarve(const Detail& in, const ElementGroup* selection, const CarveSettings& settings,
               CarveScratch& s);

}  // namespace zv::geo::carve
