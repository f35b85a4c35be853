#pragma once
// The input elements each output element of a join takes its attribute
// values and group memberships from: kept points from themselves, new points
// from the points of their control point's source vertices, vertices from
// their stored sources, primitives from their records.
#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/element_source.h"
#include "geo/curve/join_scratch.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::curve {

// The four sources of greatest magnitude, in that order (ties in slot
// order), rescaled to the total weight when more were dropped.
ElementSource toElementSource(const BlendedCV& cv);

struct JoinPointSource {
    const Detail& source;
    const JoinScratch& scratch;

    ElementSource operator()(int64_t g) const {
        const auto kept = static_cast<int64_t>(scratch.keptPoints.size());
        if (g < kept) {
            return singleSource(scratch.keptPoints[static_cast<std::size_t>(g)]);
        }
        ElementSource s = scratch.newPointSources[static_cast<std::size_t>(g - kept)];
        for (int32_t j = 0; j < usedSources(s); ++j) {
            s.indices[j] = source.vertexPoint.get(s.indices[j], 0);
        }
        return s;
    }
};

struct JoinVertexSource {
    const JoinScratch& scratch;

    const ElementSource& operator()(int64_t g) const {
        return scratch.vertexSources[static_cast<std::size_t>(g)];
    }
};

struct JoinPrimitiveSource {
    const JoinScratch& scratch;

    ElementSource operator()(int64_t g) const {
        return singleSource(scratch.primSources[static_cast<std::size_t>(g)]);
    }
};

}  // namespace zv::geo::curve
