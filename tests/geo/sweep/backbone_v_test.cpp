/*
 * Runs backboneV over five output vertices and checks the second component of their uv. Each
 * output vertex names a backbone vertex, whose point supplies the value, unless the entry is -1 or
 * carries a seam flag. The pages of the output attribute are prepared before backboneV writes to
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/sweep/sweep_scratch.h"
#include "geo/sweep/uv_grid.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {
namespace {

// Backbone vertices 0..2 on points 2, 1, 0 holding 64-bit values; four
// output vertices: one per backbone vertex, then one without a source,
// then one on the closing row.
TEST(BackboneVTest, ValuesSeamsAndUnmappedElements) {
    StringsTable strings;
    Detail backbone(&strings);
    backbone.setPointCount(3);
    backbone.setVertexAndPrimitiveCounts(3, 1);
    backbone.setPrimitive(0, 0, 3, false);
    Attribute* source = backbone.addAttribute(AttributeOwner::Point, "uv", Storage::Int64, 3, 13, nullptr);
    for (int64_t v = 0; v < 3; ++v) {
        backbone.setVertexPoint(v, 2 - v);
        // Values just above 2^40 need more than 32 bits but are still exact in a double.
        source->setFromDouble(v, 0, static_cast<double>((int64_t{1} << 40) + v));
    }
    Detail out(&strings);
    out.setPointCount(1);
    out.setVertexAndPrimitiveCounts(5, 0);
    // The 7 sits in the component being written, so an element that is left alone can be told from
    // one set to 0 or 1.
    const double defaults[] = {0, 7, 0};
    Attribute* uv = out.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 13, defaults);
    Scratch scratch;
    // Entry 3 has no backbone vertex and keeps the default 7. Entry 4 names vertex 0 again, but
    // its seam flag makes the result 1.
    scratch.backboneVertices = {0, 1, 2, -1, 0};
    scratch.backboneSeams = {0, 0, 0, 0, 1};
    const UvSource job{nullptr, true, source, 0, 0, uv, 1};
    prepareUvPages(uv, 5);
    backboneV(scratch, backbone, job, 5);
    std::vector<float> v;
    for (int64_t e = 0; e < 5; ++e) {
        v.push_back(static_cast<float>(uv->getAsDouble(e, 1)));
    }
    const auto at = [](int64_t point) {
        // Rounds through double to float like the stored result, because a float cannot hold these
        // integers exactly.
        return static_cast<float>(static_cast<double>((int64_t{1} << 40) + point));
    };
    EXPECT_EQ(v, (std::vector<float>{at(2), at(1), at(0), 7.0F, 1.0F}));
}

}  // namespace
}  // namespace zv::geo::sweep
