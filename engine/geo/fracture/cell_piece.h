#pragma once

// One cell's share of the geometry to fracture: a small mesh whose every
// element remembers the elements of the geometry to fracture it was made
// from.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

// Up to four weighted source elements; slots from count on hold -1 and 0.
struct SourceEntry {
    int32_t source[4] = {-1, -1, -1, -1};
    float weight[4] = {0, 0, 0, 0};
    uint8_t count = 0;
};

inline SourceEntry singleEntry(int32_t index) {
    SourceEntry e;
    e.source[0] = index;
    e.weight[0] = 1.0f;
    e.count = 1;
    return e;
}

struct PiecePoint {
    double position[3];
    SourceEntry sources;
};

struct PieceVertex {
    // Index into the piece's points.
    int32_t point;
    SourceEntry sources;
};

struct PiecePrimitive {
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t sourcePrimitive;
    // The site across the cut for an interior face, else -1.
    int32_t neighbourSite;
    uint8_t closed;
    uint8_t interior;
    // Taken uncut: not a closed polygon of at least 3 vertices.
    uint8_t whole;
    // An interior face's list in interiorSources, else -1.
    int32_t interiorSourceList;
};

struct PrimitiveWeight {
    int32_t primitive;
    float weight;
};

using PrimitiveWeights = TrackedVector<PrimitiveWeight>;

struct CellPiece {
    TrackedVector<PiecePoint> points;
    TrackedVector<PieceVertex> vertices;
    TrackedVector<PiecePrimitive> primitives;
    TrackedVector<PrimitiveWeights> interiorSources;

    void clear() {
        points.clear();
        vertices.clear();
        primitives.clear();
        interiorSources.clear();
    }
};

// An interior face of the assembled pieces and the source primitives its
// float attributes blend.
struct InteriorFaceBlend {
    int64_t primitive;
    PrimitiveWeights weights;
};

namespace detail {

// Both single-source: the weights of the general blend, without its pair
// lists.
inline SourceEntry blendSingles(const SourceEntry& a, const SourceEntry& b, double t) {
    const double wa = static_cast<double>(a.weight[0]) * (1.0 - t);
    const double wb = static_cast<double>(b.weight[0]) * t;
    SourceEntry out;
    if (wa == 0.0 && wb == 0.0) {
        return t < 0.5 ? a : b;
    }
    if (wa == 0.0 || wb == 0.0) {
        const bool fromA = wa != 0.0;
        out.source[0] = fromA ? a.source[0] : b.source[0];
        out.weight[0] = static_cast<float>(fromA ? wa : wb);
        out.count = 1;
    } else if (a.source[0] == b.source[0]) {
        out.source[0] = a.source[0];
        out.weight[0] = static_cast<float>(wa + wb);
        out.count = 1;
    } else {
        out.source[0] = a.source[0];
        out.weight[0] = static_cast<float>(wa);
        out.source[1] = b.source[0];
        out.weight[1] = static_cast<float>(wb);
        out.count = 2;
    }
    return out;
}

SourceEntry blendMany(const SourceEntry& a, const SourceEntry& b, double t);

}  // namespace detail

// The sources of an element at t on the way from a's element (t = 0) to
// b's (t = 1). More than four sources keep the four heaviest, renormalised.
inline SourceEntry blendSources(const SourceEntry& a, const SourceEntry& b, double t) {
    if (a.count == 1 && b.count == 1) {
        return detail::blendSingles(a, b, t);
    }
    return detail::blendMany(a, b, t);
}

}  // namespace zv::geo::fracture
