#pragma once

// The input elements each output element of a clip takes its attribute
// values and group memberships from, computed on demand from the clip's
// records: kept points and vertices from themselves, cut points and the
// vertices on cut edges from the two ends of their edge, pieces from their
// input primitive; fill polygons and their vertices from nothing.

#include <cstddef>
#include <cstdint>

#include "core/element_source.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

inline ElementSource pairSource(int64_t a, int64_t b, float t) {
    ElementSource s;
    s.indices[0] = a;
    s.weights[0] = 1.0f - t;
    s.indices[1] = b;
    s.weights[1] = t;
    s.count = 2;
    return s;
}

// Output points: the kept points, then every cut point once, or twice (both
// copies alike) when copies is 2.
struct ClipPointSource {
    const UnfilledVector<int32_t>& keptPoints;
    const TrackedVector<CutPoint>& cutPoints;
    int64_t copies;

    ElementSource operator()(int64_t i) const {
        const auto kept = static_cast<int64_t>(keptPoints.size());
        if (i < kept) {
            return singleSource(keptPoints[static_cast<std::size_t>(i)]);
        }
        const CutPoint& c = cutPoints[static_cast<std::size_t>((i - kept) / copies)];
        return pairSource(c.pointA, c.pointB, c.t);
    }
};

struct ClipVertexSource {
    const UnfilledVector<int32_t>& vertexRecordOf;
    const UnfilledVector<ClipVertex>& vertices;

    ElementSource operator()(int64_t i) const {
        const ClipVertex& r = vertices[static_cast<std::size_t>(vertexRecordOf[static_cast<std::size_t>(i)])];
        if (r.sourceA < 0) {
            return {};
        }
        if (r.sourceB < 0) {
            return singleSource(r.sourceA);
        }
        return pairSource(r.sourceA, r.sourceB, r.t);
    }
};

struct ClipPrimitiveSource {
    const UnfilledVector<ClipPiece>& pieces;

    ElementSource operator()(int64_t i) const {
        const ClipPiece& p = pieces[static_cast<std::size_t>(i)];
        return p.sourcePrim < 0 ? ElementSource{} : singleSource(p.sourcePrim);
    }
};

struct ClipDetailSource {
    ElementSource operator()(int64_t) const { return singleSource(0); }
};

}  // namespace zv::geo::clip
