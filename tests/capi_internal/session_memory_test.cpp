#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "capi/session_table.h"
#include "capi_internal/set_geometry_sop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "nodes/sop_node.h"
#include "zorvan.h"

namespace zv {
namespace {

// A quad and a pentagon on nine points.
void quadAndPentagon(geo::Detail& d) {
    d.setPointCount(9);
    d.setVertexAndPrimitiveCounts(9, 2);
    d.setPrimitive(0, 0, 4, true);
    d.setPrimitive(1, 4, 5, true);
    for (int64_t v = 0; v < 9; ++v) {
        d.setVertexPoint(v, v);
    }
}

// Opens a session, cooks a geometry operator on set geometry, reads its
// parts and closes the session again.
void cookAndClose() {
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    ZV_NodeId sop = -1;
    test::makeSetGeometrySop(session, quadAndPentagon, sop);
    ASSERT_EQ(zvCookNode(session, sop, nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, sop, -1), ZV_RESULT_SUCCESS);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, sop, 0, &part), ZV_RESULT_SUCCESS);
    EXPECT_EQ(part.faceCount, 5);
    EXPECT_EQ(part.vertexCount, 15);
    EXPECT_EQ(part.pointCount, 9);
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
}

TEST(SessionMemory, LiveBytesReturnAfterASessionIsCookedAndClosed) {
    // The first round makes the process-wide registry's map, which lives
    // until unload.
    cookAndClose();
    const uint64_t start = MemoryTracker::liveBytes();
    for (int round = 0; round < 2; ++round) {
        cookAndClose();
        EXPECT_EQ(MemoryTracker::liveBytes(), start) << "round " << round;
    }
}

}  // namespace
}  // namespace zv
