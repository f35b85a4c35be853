#pragma once
// Pairing backbones with cross sections by the copy order: one piece per
// pairing, each laid out as soon as it is described, so pieces are
// numbered in planning order.
#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/sweep/layout.h"
#include "geo/sweep/piece.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// Segments of a curve primitive; a one-vertex curve has none and does not
// wrap, an open curve whose ends share a point wraps with a shared end.
struct CurveSpan {
    bool ok = false;
    int64_t segments = 0;
    bool wrap = false;
    bool sharedEnd = false;
};

CurveSpan curveSpan(const Detail& d, int64_t prim);

// Runs through the selected cross sections, wrapping at the end; one
// cursor serves every backbone of a cook.
struct CrossCursor {
    const TrackedVector<int32_t>* list = nullptr;
    std::size_t index = 0;

    int32_t next() {
        const int32_t prim = (*list)[index];
        index = index + 1 == list->size() ? 0 : index + 1;
        return prim;
    }
};

// The cross sections of a piece taken together.
struct CrossSet {
    int64_t columns = 0;
    bool crossWrap = true;
    bool crossSharedEnd = false;
    bool varying = false;
};

// Adds the span of one more cross section to set (count sections so far);
// false when it has no vertices.
bool aggregateCross(const Detail& cross, int32_t prim, std::size_t count, CrossSet& set);
bool aggregateSpan(const CurveSpan& span, std::size_t count, CrossSet& set);

// Plans every piece and lays each out at once (PieceNumbering), from empty
// piece, grid and flat lists and zero totals. The pieces are counted
// first, so that a plan past the element limit fails before any list is
// filled, and the lists are then filled to the sizes counted. Throws
// CookError kCookInterrupted once s.stop is requested.
void planPieces(const Settings& s, Scratch& scratch, Totals& totals, bool refuseSurfaces);

}  // namespace zv::geo::sweep
