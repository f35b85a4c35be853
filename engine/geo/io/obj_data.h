#pragma once

// The flat lists an OBJ read fills before it touches the container.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::io {

struct ObjPrimitive {
    int32_t start;
    int32_t count;
    bool closed;
};

struct ObjData {
    // File bytes not yet parsed.
    TrackedVector<char> chunk;
    // Three floats per entry.
    TrackedVector<float> positions;
    TrackedVector<float> uvs;
    TrackedVector<float> normals;
    // Empty until the first coloured point, then as long as positions.
    TrackedVector<float> colors;
    TrackedVector<int32_t> vertexPoints;
    // Empty until the first vertex naming a value, then one index (or -1)
    // per vertex.
    TrackedVector<int32_t> vertexUvs;
    TrackedVector<int32_t> vertexNormals;
    TrackedVector<ObjPrimitive> prims;
    bool hasUv = false;
    bool hasNormals = false;
    bool hasColors = false;
    // The logical line assembled from continued physical lines.
    TrackedString joinedLine;
    // Per point, the value index chosen when writing "uv" or "N".
    TrackedVector<int32_t> pointSlots;
};

}  // namespace zv::geo::io
