#pragma once

// The input elements each output element of a LegacyClip takes its values
// and memberships from: kept points, copied vertices and primitives from
// themselves, cut points and vertices on cut edges from the edge's two ends
// (values only: they join no group).

#include <cstddef>
#include <cstdint>

#include "core/element_source.h"
#include "geo/clip/clip_sources.h"
#include "geo/pathdeform/legacy_clip.h"

namespace zv::geo::pathdeform {

struct LegacyPointSource {
    const LegacyClip& clip;
    int64_t kept;
    bool values;

    ElementSource operator()(int64_t i) const {
        if (i < kept) {
            return singleSource(clip.pointSource[static_cast<std::size_t>(i)]);
        }
        if (!values) {
            return {};
        }
        const LegacyClip::CutPoint& c = clip.cutPoints[static_cast<std::size_t>(i - kept)];
        return clip::pairSource(c.pointA, c.pointB, c.t);
    }
};

struct LegacyVertexSource {
    const LegacyClip& clip;
    bool values;

    ElementSource operator()(int64_t i) const {
        const LegacyClip::ClipVertex& r =
            clip.clipVertices[static_cast<std::size_t>(clip.clipVertexOf[static_cast<std::size_t>(i)])];
        if (r.vertexB < 0) {
            return singleSource(r.vertexA);
        }
        return values ? clip::pairSource(r.vertexA, r.vertexB, r.weight) : ElementSource{};
    }
};

struct LegacyPrimitiveSource {
    const LegacyClip& clip;

    ElementSource operator()(int64_t i) const {
        return singleSource(clip.primSource[static_cast<std::size_t>(i)]);
    }
};

}  // namespace zv::geo::pathdeform
