// The primitives of a geometry JSON document: read into runs first, then
// written to the container in one sizing and one ordered pass.
#pragma once

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/io/geometry_json_read_dom.h"

namespace zv::geo::io {

// One entry of "primitives": primitives of one kind, closed flag and order.
struct PrimitiveRun {
    // PrimitiveType: 0 polygon, 1 NURBS, 2 Bezier.
    int32_t kind = 0;
    bool closed = true;
    // 2 to 11 for curves; not used for polygons.
    int32_t order = 2;
    // Vertex count of each primitive.
    TrackedVector<long long> counts;
    // Point of each vertex, the primitives one after another.
    TrackedVector<long long> vertices;
    // One knot vector per curve when hasKnots.
    TrackedVector<TrackedVector<double>> knots;
    bool hasKnots = false;
};

struct PrimitiveRuns {
    TrackedVector<PrimitiveRun> runs;
    int64_t vertexCount = 0;
    int64_t primitiveCount = 0;
};

// Checks the "primitives" of geometry (an object) against pointCount and
// collects its runs; writes nothing to a container. False with the message.
bool readPrimitiveRuns(JsonElement geometry, int64_t pointCount, PrimitiveRuns& out, TrackedString& message);

// Writes the runs as the vertices and primitives of detail, already sized to
// their totals, giving curves without knots their default knots, then checks
// every curve. False with the message; what was written stays.
bool writePrimitiveRuns(const PrimitiveRuns& runs, Detail& detail, TrackedString& message);

}  // namespace zv::geo::io
