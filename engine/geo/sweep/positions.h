#pragma once
// Output point positions: a built-in tube, square or ribbon placed by the
// rows, or the points of input cross sections resampled to the grid and
// carried by the frame of their row.
#include <cstdint>

#include "core/detail.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// The local points of a built-in shape of n columns into
// scratch.builtInPoints: a unit circle of n points, a square of 4n points
// from corner (-1, -1), or a ribbon of n + 1 points along x.
void buildBuiltInSection(Scratch& s, int32_t shape, int64_t columns, bool reversed);

// Where a grid node's cross-section values come from: vertex a alone
// (code 0), a blend towards b by weight (1, or 5 across the closing
// edge), or the closing position of a closed section at its first vertex
// (2); frame -1 without rows.
struct CsSample {
    int64_t frame = -1;
    int32_t a = -1;
    int32_t b = -1;
    uint8_t code = 0;
    double weight = 0;
};

// The sample of grid node (i, j) of piece k; wrapped asks for the row of a
// closed backbone's last line to be read as row 0. divisor is the number
// of cross sections at each backbone vertex (copy order "all"), else 1.
CsSample crossSample(const Scratch& s, const Settings& settings, size_t k, int64_t i, int64_t j,
                     int64_t divisor, bool reversed, bool wrapped);

// Sets "P" of every output point from the rows: the built-in points, or
// the cross sections' "P" blended and carried by the row frames.
void placePositions(Detail& out, Scratch& s, const Settings& settings, int64_t divisor, bool reversed);

}  // namespace zv::geo::sweep
