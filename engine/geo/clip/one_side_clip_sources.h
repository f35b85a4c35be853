#pragma once

// The input elements each output element of a OneSideClip takes its values
// and memberships from: kept points, copied vertices and primitives from
// themselves, cut points and vertices on cut edges from the edge's two ends
// (values only: they join no group).

#include <cstddef>
#include <cstdint>

#include "core/element_source.h"
#include "geo/clip/clip_sources.h"
#include "geo/clip/one_side_clip.h"

namespace zv::geo::clip {

struct OneSidePointSource {
    const OneSideClip& clip;
    int64_t kept;
    bool values;

    ElementSource operator()(int64_t i) const {
        if (i < kept) {
            return singleSource(clip.pointSource[static_cast<std::size_t>(i)]);
        }
        if (!values) {
            return {};
        }
        const OneSideClip::CutPoint& c = clip.cutPoints[static_cast<std::size_t>(i - kept)];
        return pairSource(c.pointA, c.pointB, c.t);
    }
};

struct OneSideVertexSource {
    const OneSideClip& clip;
    bool values;

    ElementSource operator()(int64_t i) const {
        const OneSideClip::ClipVertex& r =
            clip.clipVertices[static_cast<std::size_t>(clip.clipVertexOf[static_cast<std::size_t>(i)])];
        if (r.vertexB < 0) {
            return singleSource(r.vertexA);
        }
        return values ? pairSource(r.vertexA, r.vertexB, r.weight) : ElementSource{};
    }
};

struct OneSidePrimitiveSource {
    const OneSideClip& clip;

    ElementSource operator()(int64_t i) const {
        return singleSource(clip.primSource[static_cast<std::size_t>(i)]);
    }
};

}  // namespace zv::geo::clip
