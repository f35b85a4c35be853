#pragma once
// Where every output point, vertex and primitive of a sweep takes its
// values: a row and one or two cross-section vertices, the cross-section
// primitive of a row, and the backbone point or vertex of a row.
#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"

namespace zv::geo::sweep {

struct Scratch;
struct Settings;

// Vertex a alone (code 0), a blend towards b by weight (1, or 5 across the
// closing edge), or the closing position of a closed section at its first
// vertex (2); frame -1 without rows.
struct CsSample {
    int32_t frame = -1;
    int32_t a = -1;
    int32_t b = -1;
    uint8_t code = 0;
    double weight = 0;
};

// The row and cross-section primitive of an output primitive.
struct PrimSource {
    int32_t frame = -1;
    int32_t prim = -1;
};

// A carried attribute: its source, owner (0 point, 1 vertex, 2 primitive)
// and output attribute.
struct AttribPair {
    const Attribute* source = nullptr;
    int32_t owner = 0;
    Attribute* dest = nullptr;
};

// A carried group: its source, owner (0 point, 1 vertex, 2 primitive)
// and output group.
struct GroupPair {
    const ElementGroup* source = nullptr;
    int32_t owner = 0;
    ElementGroup* dest = nullptr;
};

// The sample of grid node (i, j) of piece k; wrapped reads the last row of
// a closed backbone as row 0. divisor: the cross sections at each backbone
// vertex (copy order "all"), else 1.
CsSample crossSample(const Scratch& s, const Settings& settings, size_t k, int64_t i, int64_t j,
                     int64_t divisor, bool reversed, bool wrapped);

// pointSamples, and when elements is set and the surface is not points
// only vertexSamples and primSources, for the output's counts.
void sampleCrossSections(Scratch& s, const Settings& settings, int64_t points, int64_t vertices,
                         int64_t primitives, int64_t divisor, bool reversed, bool elements);

// backbonePoints, and unless the surface is points only backboneVertices
// and backboneSeams.
void sampleBackbones(Scratch& s, const Settings& settings, int64_t points, int64_t vertices, int64_t divisor);

}  // namespace zv::geo::sweep
