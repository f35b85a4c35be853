#pragma once

// The pattern of a chain and its placements along the curves: the class
// table measured along Z in the piece frame, the pattern of classes to
// repeat, and for every curve the pieces laid from its start, trimmed to
// whole patterns, capped and ordered by curve and class.

#include <cstdint>
#include <functional>
#include <map>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::deform {

// More placements than this fail the plan.
inline constexpr int64_t kMaxChainPlacements = 10000000;

enum ChainRepeat : int32_t {
    kRepeatCycle = 0,
    kRepeatClasses = 1,
    kRepeatRandom = 2,
    kRepeatWeighted = 3,
    kRepeatAttribute = 4,
};

// Class texts to class numbers, for classes by attribute.
using ChainClassMap =
    std::map<TrackedString, int32_t, std::less<>, TrackingAllocator<std::pair<const TrackedString, int32_t>>>;

struct ChainClass {
    int32_t cls = 0;
    TrackedString name;
    float width = 0.0f;
    float offset = 0.0f;
    float weight = 0.0f;
};

// One instance of the weight list: a class text and its weight.
struct ChainWeight {
    TrackedString piece;
    float weight = 0.0f;
};

struct ChainPatternSettings {
    int32_t repeat = kRepeatCycle;
    // Classes by attribute read class texts through the map; by connectivity
    // texts are decimal class numbers.
    bool byAttribute = false;
    const ChainClassMap* classMap = nullptr;
    TrackedString weightAttrib;
    TrackedString classPattern;
    TrackedVector<ChainWeight> weights;
    float pieceSpacing = 0.0f;
    bool useStartCap = false;
    bool useEndCap = false;
    bool ignoreStartEnd = false;
    TrackedString startCapClass;
    TrackedString endCapClass;
    bool explicitCount = false;
    int64_t numRepeats = 0;
    bool exactPatternLength = false;
    int64_t patternOffset = 0;
    float curveLengthFraction = 0.0f;
    float uniformScale = 0.0f;
    // A primitive attribute of the curves scaling their pieces; none when empty.
    TrackedString scaleAttrib;
    int64_t seed = 0;
    float pieceRotation = 0.0f;
    // Looked at along the loops over the pieces, curves and placements.
    CookStop stop;
};

// Centre, start and end are lengths from the start of the curve.
struct ChainPlacement {
    float centre = 0.0f;
    int32_t cls = 0;
    float width = 0.0f;
    int32_t index = 0;
    float start = 0.0f;
    float end = 0.0f;
    bool removed = false;
};

struct ChainCurve {
    int32_t curve = 0;
    // The start cap and the pattern pieces, in creation order.
    TrackedVector<int32_t> placements;
    int32_t trim = 0;
    int32_t count = 0;
    float endCapWidth = 0.0f;
    float endCapOffset = 0.0f;
    float usedLength = 0.0f;
    float scale = 0.0f;
};

struct ChainKept {
    int32_t placement = 0;
    int32_t curve = 0;
};

struct ChainPlan {
    TrackedVector<ChainClass> classes;
    TrackedVector<float> widthByClass;
    TrackedVector<float> offsetByClass;
    int32_t startCapClass = 0;
    int32_t endCapClass = 0;
    float startCapWidth = 0.0f;
    float endCapWidth = 0.0f;
    TrackedVector<ChainClass> pattern;
    TrackedVector<ChainPlacement> placements;
    TrackedVector<ChainCurve> curves;
    // Per curve record, its end cap placement or -1.
    TrackedVector<int32_t> endCaps;
    // By curve, then class, then creation.
    TrackedVector<ChainKept> kept;
    // Radians.
    float rotation = 0.0f;
};

// The class table, caps and pattern of the pieces; null or the pattern's
// failure text. Throws kCookInterrupted when the settings' stop is
// requested.
const char* planPattern(const Detail& pieces, const ChainPatternSettings& settings, ChainPlan& plan);
// The placements of the planned pattern along every primitive of `curves`;
// null or "Too many pieces along the curve.". Throws kCookInterrupted when
// the settings' stop is requested.
const char* planPlacements(const Detail& curves, const ChainPatternSettings& settings, ChainPlan& plan);

// Plans the chain of the pieces (primitive "__class" and "__class_raw",
// optional primitive group "__bounds_group") along every primitive of
// `curves`. Returns null, or "Unable to create pattern. All pattern pieces
// have zero width." or "Too many pieces along the curve.".
const char* planChain(const Detail& pieces, const Detail& curves, const ChainPatternSettings& settings,
                      ChainPlan& plan);

// Length of a polygon along its vertices, or of a NURBS or Bezier curve at
// 128 samples per span.
float curveLength(const Detail& curves, int64_t prim);

uint32_t lowbias32(uint32_t x);
// A float in [0, 1) from the piece count and the curve's stream.
float unitRandom(uint32_t count, uint32_t stream);

}  // namespace zv::geo::deform
