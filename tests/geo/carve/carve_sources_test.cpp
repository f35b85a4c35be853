/*
 * Checks how the carve source functors turn an output index into the input elements and weights it
 * is made from. One hand-filled scratch feeds them all, and the point functor also reads the
 * source geometry to get from vertices to points.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/carve/carve_sources.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::carve {
namespace {

TEST(CarveSources, RulesPerOwner) {
    StringsTable strings;
    Detail source(&strings);
    // Vertices 0, 1, 2 name points 2, 0, 1.
    zv::curve_test::build(source, zv::curve_test::pointsOnX(3), {{0, false, {2, 0, 1}}});
    CarveScratch s;
    s.keptPoints = {1, 2};
    ElementSource blended;
    blended.indices[0] = 0;
    blended.indices[1] = 2;
    blended.weights[0] = 0.75f;
    blended.weights[1] = 0.25f;
    blended.count = 2;
    s.newPoints.sources.push_back(blended);
    s.vertexSources.push_back(blended);
    s.primSources = {4, 7};
    CurveRecord kept;
    kept.sourcePrimitive = 4;
    CurveRecord piece = kept;
    piece.cut = 1;
    CurveRecord sharing = piece;
    sharing.sharesPoints = 1;
    s.curves = {kept, piece, sharing};

    const CarvePointSource points{source, s};
    // Output points list the kept ones first, so index 1 is keptPoints[1], which is input point 2.
    EXPECT_EQ(points(1).indices[0], 2);
    EXPECT_EQ(points(1).count, 1);
    // Index 2 is past the two kept points and selects the first new one. Its blend names vertices
    // 0 and 2, which become points 2 and 1, with the weights unchanged.
    const ElementSource fresh = points(2);
    ASSERT_EQ(fresh.count, 2);
    EXPECT_EQ(fresh.indices[0], 2);
    EXPECT_EQ(fresh.indices[1], 1);
    EXPECT_EQ(fresh.weights[0], 0.75f);

    EXPECT_EQ(CarveVertexSource{s}(0).indices[1], 2);
    EXPECT_EQ(CarvePrimitiveSource{s}(1).indices[0], 7);

    const CarvePrimitiveGroupSource groups{s};
    const std::vector<int32_t> counts = {groups(0).count, groups(1).count, groups(2).count};
    // An uncut curve has a group source, a cut piece has none, and a cut piece that shares points
    // has one again.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(groups(2).indices[0], 4);
}

}  // namespace
}  // namespace zv::geo::carve
