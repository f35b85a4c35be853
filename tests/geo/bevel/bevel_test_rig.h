#pragma once

// Runs the bevel stages up to the offset points on a test mesh.

#include <gtest/gtest.h>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_corners.h"
#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_limits.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_offsets.h"
#include "geo/bevel/bevel_patches.h"
#include "geo/bevel/bevel_point_plan.h"
#include "geo/bevel/bevel_polygons.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_selection.h"

namespace zv::geo::bevel::test {

struct BevelRig {
    // The mesh, the selection of parms and the corners of d.
    void buildCorners(const SelectionParms& parms) {
        buildBevelMesh(d, s);
        ASSERT_TRUE(selectBevelElements(d, parms, s, &patterns, &error)) << error.c_str();
        buildBevelCorners(d, parms.groupClass == BevelClass::Points, parms.sliding, s);
    }

    // Every stage up to the edge strips, with the given shape and divisions
    // and the plain offset; the patches of unpinned corners are left to the
    // caller.
    FilletContext buildToStrips(const SelectionParms& selection, float offset, int32_t shape, int32_t n,
                                double convexity = 1, const BevelProfile* profile = nullptr) {
        buildCorners(selection);
        OffsetParms parms;
        parms.offset = offset;
        parms.restrictSlides = true;
        parms.sliding = selection.sliding;
        computeOffsetVectors(d, parms, s);
        LimitParms limits;
        limits.limit = LoopLimit::Individually;
        limits.pinchStop = limits.slideEndStop = true;
        applyOffsetLimits(d, limits, s);
        const bool pointBevel = selection.groupClass == BevelClass::Points;
        PointPlanParms plan{pointBevel, n, shape != kShapeNone && n % 2 == 0, profile != nullptr, {}};
        planOutputPoints(d, plan, s);
        const FilletContext f{d, s, shape, n, convexity, pointBevel, profile, {}};
        computeFillets(f);
        startOutputPolygons(f);
        rebuildPolygons(f);
        buildCornerPatches(f, true);
        buildEdgeStrips(f);
        return f;
    }

    // The offset vector of the only offset point of the sector of the
    // half-edge from point a to point b.
    const math::Vec3d& vectorAt(int64_t a, int64_t b) const {
        const auto found = firstHalfEdge(s, a, b);
        EXPECT_TRUE(found.has_value());
        auto h = *found;
        if (d.vertexPoint.get(h, 0) != a) {
            h = s.twinHalfEdge[static_cast<size_t>(h)];
        }
        return s.offsetPositions[static_cast<size_t>(s.halfEdgeOutOffsetPoint[static_cast<size_t>(h)])];
    }

    StringsTable strings;
    Detail d{&strings};
    BevelScratch s;
    PatternScratch patterns;
    TrackedString error;
};

}  // namespace zv::geo::bevel::test
