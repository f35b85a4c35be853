#pragma once

// The grid lattice: rows x columns points in one axis plane, centred,
// rotated and sized, joined as polylines along rows and columns or as
// quadrilaterals or triangles.

#include <cstdint>

#include "core/detail.h"

namespace zv::geo::generators {

struct GridShape {
    int32_t surftype = 4;
    // The plane: 0 XY, 1 YZ, 2 ZX.
    int32_t orient = 2;
    int32_t rows = 1;
    int32_t cols = 1;
    float size[2] = {1, 1};
    float t[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
};

// "Too many points." or "Too many vertices." when the grid would exceed
// kMaxLatticeElements; null otherwise.
const char* gridSizeError(const GridShape& p);

// Builds the grid into out. With `last`, the shape that out was built with
// and that nothing changed since, only the stages whose values differ are
// rebuilt (a move of a finite centre only translates).
void buildGrid(Detail& out, const GridShape& p, const GridShape* last);

}  // namespace zv::geo::generators
