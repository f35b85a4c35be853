#pragma once

// Runs the bevel stages up to the offset points on a test mesh.

#include <gtest/gtest.h>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_corners.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_offsets.h"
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

    // The offset vector of the only offset point of the sector of the
    // half-edge from point a to point b.
    const math::Vec3d& vectorAt(int64_t a, int64_t b) const {
        const auto found = s.edgeMap.find(edgeKey(a, b));
        EXPECT_TRUE(found.has_value());
        auto h = static_cast<int32_t>(*found);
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
