#pragma once

// The sources of every output element of a Boolean in its two inputs, read
// from the mesh Boolean's records (with the passed-through A primitives).

#include <cstdint>

#include "geo/boolean/interpolation2.h"
#include "geo/meshbool/meshbool.h"

namespace zv::geo::boolean {

inline ElementSource elementSource(const meshbool::Sources& s) {
    ElementSource out;
    out.count = s.count;
    for (int k = 0; k < ElementSource::kMaxSources; ++k) {
        const bool used = k < 3 && k < s.count;
        out.indices[k] = used ? s.index[k] : -1;
        out.weights[k] = used ? s.weight[k] : 0.0f;
    }
    return out;
}

// Both sides by their source points; A's share is its part of the sources
// (NaN for a point without any).
inline SourcePair pointSource(const meshbool::Result& r, int64_t i) {
    const meshbool::Result::Point& p = r.points[static_cast<size_t>(i)];
    SourcePair out;
    out.a = elementSource(p.sources[0]);
    out.b = elementSource(p.sources[1]);
    out.weightA = static_cast<float>(p.sources[0].count) /
                  (static_cast<float>(p.sources[0].count) + static_cast<float>(p.sources[1].count));
    out.flipBits = p.reversedMask;
    return out;
}

// The source vertices on the corner's own side.
inline SourcePair vertexSource(const meshbool::Result& r, int64_t i) {
    const meshbool::Result::Corner& c = r.corners[static_cast<size_t>(i)];
    SourcePair out;
    const bool onA = c.operand == 0;
    (onA ? out.a : out.b) = elementSource(c.sources);
    out.weightA = onA ? 1.0f : 0.0f;
    out.flipBits = c.reversed == 0 ? 0 : (onA ? 1 : 2);
    return out;
}

// The source primitive on the polygon's own side.
inline SourcePair primitiveSource(const meshbool::Result& r, int64_t i) {
    const meshbool::Result::Polygon& p = r.polygons[static_cast<size_t>(i)];
    SourcePair out;
    const bool onA = p.operand == 0;
    (onA ? out.a : out.b) = singleSource(p.sourcePrim);
    out.weightA = onA ? 1.0f : 0.0f;
    return out;
}

inline SourcePair detailSource(int64_t) {
    SourcePair out;
    out.a = singleSource(0);
    out.b = singleSource(0);
    out.weightA = 1.0f;
    return out;
}

}  // namespace zv::geo::boolean
