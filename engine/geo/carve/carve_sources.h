#pragma once
// The input elements each output element of a carve takes its attribute
// values and group memberships from: kept points from themselves, new points
// from the points of their source vertices, vertices and primitives from
// their records; cut pieces belong to no primitive group unless they share
// the input's points.
#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/element_source.h"
#include "geo/carve/carve_scratch.h"

namespace zv::geo::carve {

inline ElementSource singleSource(int64_t index) {
    ElementSource s;
    s.indices[0] = index;
    s.weights[0] = 1.0f;
    s.count = 1;
    return s;
}

struct CarvePointSource {
    const Detail& source;
    const CarveScratch& scratch;

    ElementSource operator()(int64_t e) const {
        const auto kept = static_cast<int64_t>(scratch.keptPoints.size());
        if (e < kept) {
            return singleSource(scratch.keptPoints[static_cast<std::size_t>(e)]);
        }
        ElementSource s = scratch.newPoints.sources[static_cast<std::size_t>(e - kept)];
        for (int32_t j = 0; j < usedSources(s); ++j) {
            s.indices[j] = source.vertexPoint.get(s.indices[j], 0);
        }
        return s;
    }
};

struct CarveVertexSource {
    const CarveScratch& scratch;

    ElementSource operator()(int64_t e) const { return scratch.vertexSources[static_cast<std::size_t>(e)]; }
};

struct CarvePrimitiveSource {
    const CarveScratch& scratch;

    ElementSource operator()(int64_t e) const {
        return singleSource(scratch.primSources[static_cast<std::size_t>(e)]);
    }
};

struct CarvePrimitiveGroupSource {
    const CarveScratch& scratch;

    ElementSource operator()(int64_t e) const {
        const CurveRecord& r = scratch.curves[static_cast<std::size_t>(e)];
        return r.cut == 0 || r.sharesPoints == 1 ? singleSource(r.sourcePrimitive) : ElementSource{};
    }
};

}  // namespace zv::geo::carve
