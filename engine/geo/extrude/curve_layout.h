#pragma once

// The output of the curve path: its counts and their limit, the reset and
// sizing of the output, the kept primitives and side quads with the source
// element of every vertex and primitive, the attribute and group transfer,
// and the positions of the front and ring points.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"

namespace zv::geo::extrude {

struct CurveExtrudeCounts {
    int64_t sourcePoints = 0;  // S
    int64_t frontPoints = 0;   // F
    int64_t ringPoints = 0;    // R
    int64_t keptPrims = 0;     // K
    int64_t keptVertices = 0;  // KV
    int64_t sideQuads = 0;     // Q
    int64_t points() const { return sourcePoints + frontPoints + ringPoints; }
    int64_t vertices() const { return keptVertices + 4 * sideQuads; }
    int64_t primitives() const { return keptPrims + sideQuads; }
};

// The selection mask and the counts, the ring points counted from the
// clusters before any ring is placed; false when the output would exceed
// the element limit.
bool planCurveOutput(const Detail& input, const CurveSettings& settings, CookScratch& s,
                     CurveExtrudeCounts& counts);

// Resets and sizes the output and writes its kept primitives and side quads.
void writeCurveTopology(Detail& output, const Detail& input, const CurveSettings& settings, CookScratch& s,
                        const TrackedVector<int32_t>& ringFirst, const CurveExtrudeCounts& counts);

// Attribute values, then point, vertex and primitive group memberships.
void transferCurveAttributesAndGroups(Detail& output, const Detail& input, const CookScratch& s,
                                      const CurveExtrudeCounts& counts);

// "P" of the front and ring points.
void placeCurvePoints(Detail& output, const CookScratch& s, const CurveExtrudeCounts& counts);

// The source's edge groups, with the front copies of their curve segments
// when the settings ask for them.
void copyCurveEdgeGroups(Detail& output, const Detail& input, const CurveSettings& settings,
                         const CookScratch& s, const CurveExtrudeCounts& counts);

}  // namespace zv::geo::extrude
