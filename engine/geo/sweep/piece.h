#pragma once
// One swept surface and the numbering of its grid of points.
#include <cstdint>

#include "geo/sweep/settings.h"

namespace zv::geo::sweep {

inline constexpr uint8_t kPiecePolygons = 0;
inline constexpr uint8_t kPiecePoints = 5;

// A grid of rows along a backbone and columns across its cross sections.
struct Piece {
    int64_t firstPoint = 0;
    int64_t firstPrimitive = 0;
    int64_t firstVertex = 0;
    int64_t rows = 0;
    int64_t columns = 0;
    int64_t backbone = -1;
    int64_t singleCross = -1;
    int64_t crossSlice = 0;
    bool backboneWrap = false;
    bool backboneSeam = false;
    bool crossWrap = false;
    bool crossSeam = false;
    bool single = false;
    bool uniform = false;
    bool acrossCaps = false;
    bool gridCaps = false;
    bool singleCaps = false;
    uint8_t kind = kPiecePolygons;
    int64_t pointCount = 0;
    int64_t primitiveCount = 0;
    int64_t vertexCount = 0;
};

// Point addressing of a piece's grid, direction 1 along the backbone and
// direction 2 across the cross sections (exchanged by swapRowsColumns):
// nodes (i, j), 0 <= i <= segments1, 0 <= j <= segments2. A pole line has
// step 0 and line flag 0.
struct Grid {
    int64_t segments1 = 0;
    int64_t segments2 = 0;
    int64_t corner00 = 0;
    int64_t corner0N = 0;
    int64_t cornerN0 = 0;
    int64_t cornerNN = 0;
    int64_t firstRow = 0;
    int64_t firstRowStep = 0;
    int64_t lastRow = 0;
    int64_t lastRowStep = 0;
    int64_t firstColumn = 0;
    int64_t firstColumnStep = 0;
    int64_t lastColumn = 0;
    int64_t lastColumnStep = 0;
    int64_t interior = 0;
    int64_t interiorStepJ = 0;
    int64_t interiorStepI = 0;
    Connectivity connectivity = Connectivity::Quads;
    uint8_t pointsLike = 0;
    uint8_t seamAny = 0;
    uint8_t firstRowLine = 1;
    uint8_t lastRowLine = 1;
    uint8_t firstColumnLine = 1;
    uint8_t lastColumnLine = 1;
    uint8_t triangularPoles = 0;
    uint8_t wraps2 = 0;
    uint8_t wraps1 = 0;
    uint8_t open2 = 1;
    uint8_t open1 = 1;
    int64_t surfacePrimitives = 0;
    int64_t surfaceVertices = 0;
};

// The span of a cross section, packed: its segments, whether it has
// vertices, wraps and wraps by a shared end point.
struct SectionSpan {
    int32_t segments = 0;
    uint8_t ok = 0;
    uint8_t wrap = 0;
    uint8_t sharedEnd = 0;
};

// Primitives and vertices of a surface.
struct Counts {
    int64_t primitives = 0;
    int64_t vertices = 0;
};

// The output point of grid node (i, j).
inline int64_t nodePoint(const Grid& g, int64_t i, int64_t j) {
    if (i == 0) {
        return j == 0 ? g.corner00 : j == g.segments2 ? g.corner0N : g.firstRow + (j - 1) * g.firstRowStep;
    }
    if (i == g.segments1) {
        return j == 0 ? g.cornerN0 : j == g.segments2 ? g.cornerNN : g.lastRow + (j - 1) * g.lastRowStep;
    }
    if (j == 0) {
        return g.firstColumn + (i - 1) * g.firstColumnStep;
    }
    if (j == g.segments2) {
        return g.lastColumn + (i - 1) * g.lastColumnStep;
    }
    return g.interior + (i - 1) * g.interiorStepI + (j - 1) * g.interiorStepJ;
}

// P(i, 0) = P(i, segments2).
inline bool rowEndsCoincide(const Grid& g, int64_t i) {
    return nodePoint(g, i, 0) == nodePoint(g, i, g.segments2);
}

// P(0, j) = P(segments1, j).
inline bool columnEndsCoincide(const Grid& g, int64_t j) {
    return nodePoint(g, 0, j) == nodePoint(g, g.segments1, j);
}

}  // namespace zv::geo::sweep
