#pragma once

// The cell tables of the metaball polygoniser. Corner c of a cell is at
// (c & 1, (c >> 1) & 1, (c >> 2) & 1) from its first grid point.

#include <array>
#include <cstdint>

namespace zv::metaball {

struct CubeEdge {
    uint8_t dx, dy, dz;
    // 0, 1 or 2: the edge runs from its start corner along x, y or z.
    uint8_t axis;
};

extern const std::array<CubeEdge, 12> kCubeEdges;

// Indexed by the corner code (bit c set when corner c is inside): the
// polygon count, then per polygon its vertex count and its cube edges; the
// rest is 0. Every crossing edge lies on exactly one polygon, and each
// polygon runs clockwise seen from outside.
using CasePolygons = std::array<uint8_t, 17>;
extern const std::array<CasePolygons, 256> kCasePolygons;

}  // namespace zv::metaball
