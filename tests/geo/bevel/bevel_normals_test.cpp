/*
 * Checks how updateNormals rewrites existing N attributes after a bevel. The fixture fills a
 * scratch by hand with positions, moved flags and output polygons, and gives each numeric N the
 * value 7, so that anything left untouched can be recognised. The tests add point or vertex
 * normals of various types, call updateNormals and look at which elements changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_normals.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {
namespace {

// Point 0 (moved) lies on a small triangle facing +z and a large one facing
// +x; point 4 (moved) only on a copied primitive; the others are unmoved.
class BevelNormalsTest : public testing::Test {
protected:
    // The two faces at point 0 have areas 0.5 and 2.5, so a mean weighted by area would differ
    // clearly from the mean of unit normals.
    BevelNormalsTest() {
        s.pointPosition = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 5}, {3, 3, 3}};
        s.pointMoved = {1, 0, 0, 0, 1};
        addPolygon(kRebuilt, {0, 1, 2});
        addPolygon(kEdgeFillet, {0, 3, 1, 0});
        addPolygon(kCopied, {4, 2});
    }

    void addPolygon(uint8_t kind, const std::vector<int32_t>& points) {
        // The polygon records where its vertices start, so it must be added before its points are
        // appended to vertexPoint.
        s.outputPolygons.push_back(
            {0, static_cast<int32_t>(s.vertexPoint.size()), static_cast<int32_t>(points.size()), kind});
        s.vertexPoint.insert(s.vertexPoint.end(), points.begin(), points.end());
    }

    Attribute* addNormal(AttributeOwner owner, Storage storage, int64_t size) {
        // These counts must match the 5 points and 9 vertices that each test sets on the Detail
        // before it calls this.
        const int64_t count = owner == AttributeOwner::Point ? 5 : 9;
        const double defaults[] = {0, 0, 0, 0};
        Attribute* n = out.addAttribute(owner, "N", storage, size, 0, defaults);
        // String attributes hold no numbers, so they keep their default and are not filled.
        for (int64_t e = 0; e < count && storage != Storage::String; ++e) {
            for (int64_t c = 0; c < size; ++c) {
                n->setFromDouble(e, c, 7);
            }
        }
        return n;
    }

    std::vector<double> tuple(const Attribute& n, int64_t e) const {
        std::vector<double> v;
        for (int64_t c = 0; c < n.tupleSize; ++c) {
            v.push_back(n.getAsDouble(e, c));
        }
        return v;
    }

    void expectTuple(const Attribute& n, int64_t e, const std::vector<double>& expected) const {
        const std::vector<double> v = tuple(n, e);
        ASSERT_EQ(v.size(), expected.size());
        for (size_t c = 0; c < v.size(); ++c) {
            EXPECT_NEAR(v[c], expected[c], 1e-6) << "element " << e << " component " << c;
        }
    }

    StringsTable strings;
    Detail out{&strings};
    BevelScratch s;
};

TEST_F(BevelNormalsTest, MovedPointsTakeTheMeanOfTheirUnitFaceNormals) {
    out.setPointCount(5);
    out.setVertexAndPrimitiveCounts(9, 3);
    Attribute* vertexN = addNormal(AttributeOwner::Vertex, Storage::Float, 3);
    Attribute* pointN = addNormal(AttributeOwner::Point, Storage::Double, 4);
    updateNormals(out, s);
    // Two unit normals along z and x average to (0.5, 0, 0.5), which has this value in x and z
    // once it is normalized.
    const double h = 0.7071067811865476;
    // These vertices lie on point 0; vertex 6 is the second visit of the larger polygon to that
    // point.
    for (const int64_t v : {0, 3, 6}) {
        expectTuple(*vertexN, v, {h, 0, h});
    }
    for (const int64_t v : {1, 2, 4, 5}) {
        expectTuple(*vertexN, v, {7, 7, 7});
    }
    // Vertex 7 is on point 4, which moved but has only a copied polygon. No face normal counts
    // there, so the result is zero and not the old 7.
    expectTuple(*vertexN, 7, {0, 0, 0});
    // Only the first three components are a normal; the fourth keeps its value.
    expectTuple(*pointN, 0, {h, 0, h, 7});
    expectTuple(*pointN, 1, {7, 7, 7, 7});
    expectTuple(*pointN, 4, {0, 0, 0, 7});
}

TEST_F(BevelNormalsTest, UnsuitableNormalsAreLeftAlone) {
    // With no N present, none may be created.
    out.setPointCount(5);
    out.setVertexAndPrimitiveCounts(9, 3);
    updateNormals(out, s);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Point, "N"), nullptr);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    const Attribute* pair = addNormal(AttributeOwner::Point, Storage::Float, 2);
    const Attribute* text = addNormal(AttributeOwner::Vertex, Storage::String, 3);
    const std::vector<double> before = tuple(*text, 0);
    updateNormals(out, s);
    expectTuple(*pair, 0, {7, 7});
    EXPECT_EQ(tuple(*text, 0), before);
}

TEST_F(BevelNormalsTest, IntegerNormalsAreTruncated) {
    out.setPointCount(5);
    out.setVertexAndPrimitiveCounts(9, 3);
    const Attribute* n = addNormal(AttributeOwner::Point, Storage::Int, 3);
    updateNormals(out, s);
    // The computed 0.707 becomes 0 in an integer attribute, where rounding would give 1.
    expectTuple(*n, 0, {0, 0, 0});
    expectTuple(*n, 2, {7, 7, 7});
}

}  // namespace
}  // namespace zv::geo::bevel
