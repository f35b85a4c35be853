// AttribBlur through the C API: a grid blurred by connectivity without
// pinned borders, its positions read back and compared with the passes
// computed here from the grid's own quads.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

// Builds a grid wired into the first input of the blur. The blur reads its geometry from the grid,
// so the grid's points and faces serve as the reference for the result.
class AttribBlurCalls : public ParmSession {
protected:
    void SetUp() override {
        ParmSession::SetUp();
        geo = create(0, "geo", "geo1");
        grid = create(geo, "grid", "grid1");
        blur = create(geo, "attribblur", "blur1");
        ASSERT_EQ(zvConnectNodeInput(session, blur, 0, grid, 0), ZV_RESULT_SUCCESS);
    }

    // Cooks with faces of up to four vertices in the part view, so that the
    // grid's quads are read as they are.
    void cook(ZV_NodeId node) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = 4;
        ASSERT_EQ(zvCookNode(session, node, &options), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        // State 3 is a finished cook without errors; waiting successfully does not by itself show
        // that.
        ASSERT_EQ(cookState(node), 3);
    }

    std::vector<float> positions(ZV_NodeId node, int32_t count) {
        ZV_AttributeInfo info{};
        info.owner = ZV_ATTROWNER_POINT;
        // Prefilled with a value no grid position has, so an element the call did not write makes
        // the comparison fail.
        std::vector<float> out(static_cast<size_t>(3 * count), -1e30f);
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, "P", &info, 3, out.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        EXPECT_EQ(info.tupleSize, 3);
        return out;
    }

    ZV_NodeId geo = -1, grid = -1, blur = -1;
};

TEST_F(AttribBlurCalls, UnpinnedGridMatchesTheLaplacianPasses) {
    // With pinning off the border points blur too, each over its own smaller set of neighbours.
    setInt(blur, record(blur, "pinborder").intValueStart, 0);
    setInt(blur, record(blur, "iterations").intValueStart, 2);
    setFloats(blur, record(blur, "stepsize").floatValueStart, {0.25f});
    cook(grid);
    cook(blur);

    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, grid, 0, &part), ZV_RESULT_SUCCESS);
    // More than four points means more than a single quad, so there are shared edges to handle.
    ASSERT_GT(part.pointCount, 4);
    std::vector<int32_t> counts(static_cast<size_t>(part.faceCount));
    std::vector<int32_t> vertices(static_cast<size_t>(part.vertexCount));
    ASSERT_EQ(zvGetFaceCounts(session, grid, 0, counts.data(), 0, part.faceCount), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvGetVertexList(session, grid, 0, vertices.data(), 0, part.vertexCount), ZV_RESULT_SUCCESS);
    // Sets drop duplicates. An edge shared by two quads is found twice, but must weigh once in the
    // mean.
    std::vector<std::set<int32_t>> neighbours(static_cast<size_t>(part.pointCount));
    size_t first = 0;
    for (const int32_t count : counts) {
        ASSERT_EQ(count, 4);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t a = vertices[first + k];
            // The modulo closes the face: for k = 3 it joins the last vertex to the first.
            const int32_t b = vertices[first + (k + 1) % count];
            neighbours[a].insert(b);
            neighbours[b].insert(a);
        }
        first += static_cast<size_t>(count);
    }

    // Two iterations of two passes of 0.25 each.
    const std::vector<float> original = positions(grid, part.pointCount);
    std::vector<double> expected(original.begin(), original.end());
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass reads the finished values of the previous pass and writes to a copy. Updating
        // in place would mix old and new neighbours and make the result depend on point order.
        std::vector<double> next = expected;
        for (size_t p = 0; p < neighbours.size(); ++p) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (const int32_t q : neighbours[p]) {
                    sum += expected[3 * q + c];
                }
                const double mean = sum / static_cast<double>(neighbours[p].size());
                // Moves a quarter of the way to the mean of the neighbours. A value of 0 with a
                // mean fixed at 1 goes to 0.25, then 0.4375, and after four passes to about 0.684.
                next[3 * p + c] = (mean - expected[3 * p + c]) * 0.25 + expected[3 * p + c];
            }
        }
        expected = next;
    }
    const std::vector<float> blurred = positions(blur, part.pointCount);
    bool moved = false;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(blurred[i], expected[i], 1e-5) << "value " << i;
        // The threshold is a hundred times the tolerance above, so a blur that passes its input
        // through cannot satisfy the test.
        moved = moved || std::abs(blurred[i] - original[i]) > 1e-3;
    }
    EXPECT_TRUE(moved) << "the border points move inwards";
}

}  // namespace
