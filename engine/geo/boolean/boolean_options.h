#pragma once

// The mesh Boolean options of a Boolean from its parameter values.

#include <cstdint>

#include "geo/meshbool/meshbool.h"

namespace zv::geo::boolean {

// Operation values; the others are not supported.
inline constexpr int64_t kUnion = 0;
inline constexpr int64_t kIntersect = 1;
inline constexpr int64_t kSubtract = 2;
inline constexpr int64_t kShatter = 3;

struct Choices {
    int64_t operation = kUnion;  // kUnion to kShatter
    int64_t subtract = 0;        // 0 A - B, 1 B - A, anything else both
    int64_t shatter = 0;         // 0 pieces of A, 1 pieces of B, anything else both
    bool aSurface = false;
    bool bSurface = false;
    int64_t detriangulate = 2;
    bool uniqueSeams = false;
    bool removeInlinePoints = true;
    bool collapseTinyEdges = false;
    double lengthThreshold = 0;
};

// The parts in order, detriangulate clamped to 0..2, the length threshold
// in single precision (0 when off, negative or NaN).
void chooseOptions(const Choices& c, meshbool::Options& options);

}  // namespace zv::geo::boolean
