// Sweep's texture coordinates, row labels and end-caps group through the
// C API: a tube with single caps along an open arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

// SetUp builds and cooks the tube, so the test body reads finished geometry. If an assertion in
// SetUp fails, gtest does not run the body.
class SweepUvCalls : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        geo = create(0, "geo", "geo1");
        arc = create(geo, "circle", "arc1");
        sweep = create(geo, "sweep", "sweep1");
        ASSERT_EQ(zvConnectNodeInput(session, sweep, 0, arc, 0), ZV_RESULT_SUCCESS);
        setInt(arc, record(arc, "arc").intValueStart, 1);
        const struct {
            const char* name;
            int32_t value;
        } ints[] = {{"surfaceshape", 1},
                    {"cols", 4},
                    {"endcaptype", 1},
                    {"computeuvs", 1},
                    {"flipu", 0},
                    {"addptrow", 1},
                    {"addptcol", 1},
                    {"addendcapsgroup", 1},
                    {"lengthweighteduvs", 0}};
        // Each value is written at the parameter's start index among the node's integer values,
        // looked up by name, since setInt takes an index and no name.
        for (const auto& p : ints) {
            setInt(sweep, record(sweep, p.name).intValueStart, p.value);
        }
        ZV_CookOptions options = zvCookOptions_Create();
        // Faces may have at most four corners. With four columns a cap needs only four, so it
        // stays one face.
        options.maxFaceSize = 4;
        ASSERT_EQ(zvCookNode(session, sweep, &options), ZV_RESULT_SUCCESS);
        // The part info and attributes read later belong to the finished cook, so the wait must
        // come first.
        ASSERT_EQ(zvWaitCook(session, sweep, -1), ZV_RESULT_SUCCESS);
        ASSERT_EQ(cookState(sweep), 3);
        ASSERT_EQ(zvGetPartInfo(session, sweep, 0, &part), ZV_RESULT_SUCCESS);
    }

    ZV_NodeId geo = -1, arc = -1, sweep = -1;
    ZV_PartInfo part{};
};

TEST_F(SweepUvCalls, UvsRowsAndCaps) {
    // Two caps and at least one side face; with fewer the loop below would not test the sides.
    ASSERT_GT(part.faceCount, 2);
    std::vector<int32_t> counts(static_cast<size_t>(part.faceCount));
    std::vector<int32_t> vertices(static_cast<size_t>(part.vertexCount));
    ASSERT_EQ(zvGetFaceCounts(session, sweep, 0, counts.data(), 0, part.faceCount), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvGetVertexList(session, sweep, 0, vertices.data(), 0, part.vertexCount), ZV_RESULT_SUCCESS);
    ZV_AttributeInfo info{};
    info.owner = ZV_ATTROWNER_POINT;
    std::vector<int32_t> rows(static_cast<size_t>(part.pointCount), -5);
    ASSERT_EQ(zvGetAttributeIntData(session, sweep, 0, "ptrow", &info, 1, rows.data(), 0, part.pointCount),
              ZV_RESULT_SUCCESS);
    // Rows count from 0, so the highest one is also the number of steps between rows.
    const int32_t last = *std::max_element(rows.begin(), rows.end());
    ASSERT_GT(last, 0);
    std::vector<int32_t> cols(static_cast<size_t>(part.pointCount), -5);
    ASSERT_EQ(zvGetAttributeIntData(session, sweep, 0, "ptcol", &info, 1, cols.data(), 0, part.pointCount),
              ZV_RESULT_SUCCESS);
    // The reads above used this record for point attributes; clearing it carries nothing of them
    // into the vertex read.
    info = ZV_AttributeInfo{};
    info.owner = ZV_ATTROWNER_VERTEX;
    std::vector<float> uvs(static_cast<size_t>(3 * part.vertexCount), -1);
    ASSERT_EQ(zvGetAttributeFloatData(session, sweep, 0, "uv", &info, 3, uvs.data(), 0, part.vertexCount),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(info.tupleSize, 3);
    std::vector<int32_t> caps(static_cast<size_t>(part.faceCount), -1);
    ASSERT_EQ(zvGetGroupMembership(session, sweep, 0, ZV_GROUPTYPE_PRIM, "endcaps", nullptr, caps.data(), 0,
                                   part.faceCount),
              ZV_RESULT_SUCCESS);
    // Position of the current face's first corner in the vertex list, moved on by each face's
    // corner count.
    size_t first = 0;
    const float step = 1.0F / static_cast<float>(last);
    for (int32_t face = 0; face < part.faceCount; ++face) {
        const bool cap = face == 0 || face == part.faceCount - 1;
        EXPECT_EQ(caps[static_cast<size_t>(face)], cap ? 1 : 0) << face;
        const int32_t count = counts[static_cast<size_t>(face)];
        // A side face across the seam takes u = 1 at its column-0 corners.
        bool seam = false;
        for (int32_t k = 0; k < count; ++k) {
            // Columns run from 0 to 3. A face between columns 2 and 3 also sets seam, but has no
            // column-0 corner, so its expected values stay the same. Caps are left out, since they
            // touch both columns yet keep u = 0 at column 0.
            seam = seam || (!cap && cols[static_cast<size_t>(vertices[first + static_cast<size_t>(k)])] == 3);
        }
        for (int32_t k = 0; k < count; ++k) {
            const size_t v = first + static_cast<size_t>(k);
            const auto point = static_cast<size_t>(vertices[v]);
            const auto row = static_cast<float>(rows[point]);
            // The second coordinate is constant over a cap, 0 at the start and 1 at the end, and
            // climbs by row on the sides: with last = 4, row 1 gives 0.25.
            const float expected = face == 0 ? 0.0F : face == part.faceCount - 1 ? 1.0F : row * step;
            EXPECT_EQ(uvs[3 * v + 1], expected) << "vertex " << v;
            const float u = seam && cols[point] == 0 ? 1.0F : static_cast<float>(cols[point]) / 4.0F;
            EXPECT_EQ(uvs[3 * v], u) << "vertex " << v;
        }
        first += static_cast<size_t>(counts[static_cast<size_t>(face)]);
    }
}

}  // namespace
