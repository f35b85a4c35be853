#pragma once
// The per-chunk work of a resample: each source primitive of the chunk is
// passed through or turned into new point records.
#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/element_group.h"
#include "geo/resample/chunk_output.h"
#include "geo/resample/curve_walker.h"
#include "geo/resample/placement.h"
#include "geo/resample/resample_settings.h"

namespace zv::geo::resample {

// The walker and lists one task reuses from chunk to chunk.
struct ChunkWork {
    CurveWalker walker;
    MeasureTable table;
    TrackedVector<CurvePosition> positions;
    TrackedVector<std::array<double, 3>> places;
};

// Fills out with the records of primitives [first, last). False when the
// new points would overrun the budget.
bool resampleChunk(const ResampleSettings& s, const PointExtras& extras, const ElementGroup& selection,
                   int64_t first, int64_t last, PointBudget& budget, ChunkWork& work, ChunkOutput& out);

// Claims the counts of the selected primitives of [first, last) on a
// counting budget.
void countChunk(const ResampleSettings& s, const ElementGroup& selection, int64_t first, int64_t last,
                PointBudget& budget, ChunkWork& work);

// The sources of the new point at a place: up to four vertices, greatest
// weight first, with the copy slot of the nearest vertex for spline polygons.
ElementSource newPointSource(const CurveWalker& walker, const CurvePosition& at);

// Control values c with (c[i-1] + 4 c[i] + c[i+1]) / 6 = q[i], in place, one
// coordinate of q at a time; an open curve keeps its ends. The relaxation of
// a closed curve counts its steps between looks at the stop.
void solveSubdivisionControls(TrackedVector<std::array<double, 3>>& q, bool closed,
                              const CookStop& stop = {});

}  // namespace zv::geo::resample
