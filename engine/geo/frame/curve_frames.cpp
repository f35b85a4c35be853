#include "geo/frame/curve_frames.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "geo/frame/axes.h"

namespace zv::frame {

namespace {

constexpr int64_t kPrimitiveGrain = 64;

}  // namespace

void computeCurveFrames(const geo::Detail& d, const FrameParms& parms, CurveChoice choice,
                        OrientAlongCurveScratch& s) {
    const auto vertices = static_cast<std::size_t>(d.vertexCount());
    s.frames.resize(vertices);
    s.done.assign(vertices, 0);
    const int64_t primitives = d.primitiveCount();
    if (choice == CurveChoice::None || primitives == 0) {
        return;
    }
    const geo::ElementGroup* only = choice == CurveChoice::Selection ? &s.selection : nullptr;
    const ScaleRampLookup noRamp;
    Xform* frames = s.frames.data();
    uint8_t* done = s.done.data();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, primitives, kPrimitiveGrain),
        [&](const tbb::blocked_range<int64_t>& r) {
            Work work;
            for (int64_t prim = r.begin(); prim != r.end(); ++prim) {
                if (!only || only->contains(prim)) {
                    curveTransforms(d, prim, parms, work, frames, done, noRamp);
                }
            }
        },
        tbb::auto_partitioner());
}

void buildPointRuns(const geo::Detail& d, OrientAlongCurveScratch& s) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    s.pointStart.assign(static_cast<std::size_t>(points + 1), 0);
    for (int64_t v = 0; v < vertices; ++v) {
        if (s.done[static_cast<std::size_t>(v)]) {
            ++s.pointStart[static_cast<std::size_t>(d.vertexPoint.get(v, 0) + 1)];
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        s.pointStart[static_cast<std::size_t>(p + 1)] += s.pointStart[static_cast<std::size_t>(p)];
    }
    s.pointVertices.resize(static_cast<std::size_t>(s.pointStart.back()));
    s.cursor.assign(s.pointStart.begin(), s.pointStart.end());
    for (int64_t v = vertices - 1; v >= 0; --v) {
        if (s.done[static_cast<std::size_t>(v)]) {
            const auto p = static_cast<std::size_t>(d.vertexPoint.get(v, 0));
            s.pointVertices[static_cast<std::size_t>(s.cursor[p]++)] = static_cast<int32_t>(v);
        }
    }
}

}  // namespace zv::frame
