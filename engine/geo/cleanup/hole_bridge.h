#pragma once

// One polygon from an outline and its holes: every hole is reached over a
// bridge from the nearest vertex of a loop already reached (the outline or
// a hole), walked once round and left over the same bridge, so that the two
// bridge edges coincide and run in opposite directions.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::cleanup {

struct BridgeScratch {
    struct NearestPair {
        double distance;
        int32_t attachPosition;  // of the attached loop holding the nearest vertex, -1 = none
        int32_t attachedVertex;  // loop position in that loop
        int32_t vertex;          // loop position in this loop
    };
    struct Bridge {
        int32_t attachedLoop;
        int32_t attachedVertex;
        int32_t vertex;
    };
    struct BridgeRecord {
        int32_t attachedLoop;
        int32_t attachedVertex;
        int32_t hole;
    };
    struct WalkFrame {
        int32_t loop;
        int32_t start;
        int32_t step;
        int32_t count;
        uint8_t reverse;
        int32_t cursor;  // -1 = none
    };

    // Empties the loops; push each loop's vertices onto loopVertices and
    // close it with endLoop, the outline first.
    void beginLoops();
    void endLoop(bool reverse);
    int32_t loopCount() const { return static_cast<int32_t>(loopOffsets.size()) - 1; }

    // The caller's loops: input vertices of loop i at loopVertices[loopOffsets[i] ..
    // loopOffsets[i + 1]), in walking order; a reverse flag per loop (the outline's is 0).
    TrackedVector<int32_t> loopVertices;
    TrackedVector<int32_t> loopOffsets;
    TrackedVector<uint8_t> reverse;

    TrackedVector<double> points;  // 3 per loop vertex
    TrackedVector<NearestPair> nearest;
    TrackedVector<Bridge> bridges;
    TrackedVector<int32_t> attachPosition;  // -1 = not attached
    TrackedVector<int32_t> attachOrder;
    TrackedVector<BridgeRecord> bridgeList;
    TrackedVector<WalkFrame> stack;

    // The vertex sequence of the bridged polygon, bridge ends repeated.
    TrackedVector<int32_t> polygon;
};

// Bridges the loops of s into s.polygon, with positions from "P" of d (the
// geometry the vertices belong to). With tieToLater, equal distances go to
// the later candidates; otherwise the first pair found stays. Holes that no
// finite distance reaches are left out. Throws kCookInterrupted when the
// stop is requested.
void bridgeLoops(BridgeScratch& s, const Detail& d, bool tieToLater, const CookStop& stop = {});

}  // namespace zv::geo::cleanup
