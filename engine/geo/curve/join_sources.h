#pragma once
// The input elements each output element of a join takes its attribute
// values and group memberships from: vertices from their stored sources,
// primitives from their records; the points' are resolved with the output
// numbering.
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

struct JoinVertexSource {
    const JoinScratch& scratch;

    const ElementSource& operator()(int64_t g) const {
        const auto v = static_cast<std::size_t>(g);
        const std::size_t passed = scratch.vertexSources.size();
        return v < passed ? scratch.vertexSources[v] : scratch.controlPoints[v - passed].source;
    }
};

struct JoinPrimitiveSource {
    const JoinScratch& scratch;

    ElementSource operator()(int64_t g) const {
        return singleSource(scratch.primSources[static_cast<std::size_t>(g)]);
    }
};

}  // namespace zv::geo::curve
