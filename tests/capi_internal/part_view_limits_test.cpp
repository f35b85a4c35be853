// Parts whose counts pass the 32 bits of the C API are refused, not cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "capi_internal/set_geometry_sop.h"
#include "core/detail.h"
#include "zorvan.h"

namespace zv {
namespace {

// Held in 64 bits so that kLargest + 1 is 2147483648 and doesn't overflow.
constexpr int64_t kLargest = INT32_MAX;

// Each test gets its own session; cook() makes a node in it and stores the node's id in sop, which
// the other helpers read.
class PartViewLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session = static_cast<uint32_t>(id);
    }
    void TearDown() override { EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS); }

    // Cooks set geometry made by fill with the given face limit.
    void cook(const std::function<void(geo::Detail&)>& fill, int32_t maxFaceSize) {
        test::makeSetGeometrySop(session, fill, sop);
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = maxFaceSize;
        // A failed ASSERT leaves only this helper, not the test that called it, so later checks
        // would still run against a node that hasn't cooked.
        ASSERT_EQ(zvCookNode(session, sop, &options), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, sop, -1), ZV_RESULT_SUCCESS);
        int32_t state = -1;
        ASSERT_EQ(zvGetCookState(session, sop, &state), ZV_RESULT_SUCCESS);
        ASSERT_EQ(state, 3);
    }

    // The reported length counts the closing zero, so the buffer is filled whole and its last
    // character dropped; otherwise the comparison with a literal would fail.
    std::string callResult() {
        int32_t length = 0;
        EXPECT_EQ(
            zvGetStatusStringBufLength(session, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ALL, &length),
            ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetStatusString(session, ZV_STATUSTYPE_CALL_RESULT, out.data(), length),
                  ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    // Every call on part 0 is refused with the message, and nothing is written.
    void expectPartRefused() {
        ZV_GeoInfo geo{};
        ASSERT_EQ(zvGetGeoInfo(session, sop, &geo), ZV_RESULT_SUCCESS);
        // The geometry query still succeeds and counts the part: the refusal comes from the calls
        // that read the part itself.
        ASSERT_EQ(geo.partCount, 1);
        ZV_PartInfo part{};
        // Starting from -5 shows that a refused call resets the count to 0 rather than leaving the
        // caller's value.
        part.pointCount = -5;
        EXPECT_EQ(zvGetPartInfo(session, sop, 0, &part), ZV_RESULT_FAILURE);
        EXPECT_EQ(part.pointCount, 0);
        // Read straight after the refused call, before another call can replace the result.
        EXPECT_EQ(callResult(), "Too many elements.");
        ZV_AttributeInfo attr{};
        EXPECT_EQ(zvGetAttributeInfo(session, sop, 0, "P", ZV_ATTROWNER_POINT, &attr), ZV_RESULT_FAILURE);
        EXPECT_EQ(attr.count, 0);
        attr.owner = ZV_ATTROWNER_POINT;
        // The marker values in p and list must survive, which shows that the data calls stop
        // before they touch the caller's buffers.
        float p[3] = {9, 9, 9};
        EXPECT_EQ(zvGetAttributeFloatData(session, sop, 0, "P", &attr, 0, p, 0, 1), ZV_RESULT_FAILURE);
        EXPECT_EQ(p[0], 9.0f);
        int32_t list[2] = {-7, -7};
        EXPECT_EQ(zvGetVertexList(session, sop, 0, list, 0, 2), ZV_RESULT_FAILURE);
        EXPECT_EQ(zvGetFaceCounts(session, sop, 0, list, 0, 2), ZV_RESULT_FAILURE);
        EXPECT_EQ(list[0], -7);
    }

    uint32_t session = 0;
    ZV_NodeId sop = -1;
};

TEST_F(PartViewLimitsTest, PointsBeyondTheRangeAreRefused) {
    cook([](geo::Detail& d) { d.setPointCount(kLargest + 1); }, 3);
    expectPartRefused();
}

TEST_F(PartViewLimitsTest, PointsAtTheRangeAreReported) {
    cook([](geo::Detail& d) { d.setPointCount(kLargest); }, 3);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, sop, 0, &part), ZV_RESULT_SUCCESS);
    EXPECT_EQ(part.pointCount, kLargest);
}

// One polygon of 1.5e9 vertices fits; cut into triangles it needs about three
// vertices per source vertex.
TEST_F(PartViewLimitsTest, AFanSplitBeyondTheRangeIsRefused) {
    // The size itself fits in 32 bits, but a fan makes n - 2 triangles: 3 * 1499999998 =
    // 4499999994 vertices, past 2147483647.
    constexpr int32_t kSize = 1500000000;
    const auto polygon = [](geo::Detail& d) {
        // Three points keep the point count small, so only the vertex count can cause the refusal.
        d.setPointCount(3);
        d.setVertexAndPrimitiveCounts(kSize, 1);
        d.setPrimitive(0, 0, kSize, true);
    };
    cook(polygon, 0);
    ZV_PartInfo whole{};
    ASSERT_EQ(zvGetPartInfo(session, sop, 0, &whole), ZV_RESULT_SUCCESS);
    EXPECT_EQ(whole.vertexCount, kSize);
    EXPECT_EQ(whole.faceCount, 1);

    // The second cook runs in a new session. SetUp stores its id in session, so TearDown closes
    // that one.
    ASSERT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    SetUp();
    cook(polygon, 3);
    expectPartRefused();
}

// Two pieces of a two-billion-vertex polygon: the split's sizes are worked out
// without overflowing 32 bits.
TEST_F(PartViewLimitsTest, AFanSplitOfLargePiecesFits) {
    // Even kSize + kMax is 3500000000, too large for 32 bits, while the split's result still fits.
    constexpr int32_t kSize = 2000000000;
    constexpr int32_t kMax = 1500000000;
    cook(
        [](geo::Detail& d) {
            d.setPointCount(3);
            d.setVertexAndPrimitiveCounts(kSize, 1);
            d.setPrimitive(0, 0, kSize, true);
        },
        kMax);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, sop, 0, &part), ZV_RESULT_SUCCESS);
    EXPECT_EQ(part.faceCount, 2);
    // The second piece repeats the polygon's first vertex and the last vertex of the piece before
    // it, hence two more than the source.
    EXPECT_EQ(part.vertexCount, kSize + 2);
    int32_t counts[2] = {};
    ASSERT_EQ(zvGetFaceCounts(session, sop, 0, counts, 0, 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(counts[0], kMax);
    // 2000000000 - 1500000000 + 2 = 500000002 vertices.
    EXPECT_EQ(counts[1], kSize - kMax + 2);
}

}  // namespace
}  // namespace zv
