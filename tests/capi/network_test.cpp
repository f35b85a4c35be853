/*
 * Builds a small geometry network through the C API, cooks it and compares point and face totals
 * with known box counts. The fixture's helper cooks one node, waits for it, then adds up the
 * counts of its parts, so a test does not depend on how the geometry is split into parts.
 */
#include <gtest/gtest.h>

#include "capi/capi_test_support.h"

namespace {

struct Counts {
    int64_t points = 0;
    int64_t faces = 0;
};

class CapiNetwork : public CapiSession {
protected:
    // Cooks the node with whole polygons and sums its parts.
    Counts cookAndCount(ZV_NodeId node) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = 0;
        EXPECT_EQ(zvCookNode(session, node, &options), ZV_RESULT_SUCCESS);
        // The part counts below describe the cooked result, so they are read only after this wait.
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        ZV_GeoInfo geo{};
        EXPECT_EQ(zvGetGeoInfo(session, node, &geo), ZV_RESULT_SUCCESS);
        Counts counts;
        for (int32_t part = 0; part < geo.partCount; ++part) {
            ZV_PartInfo info{};
            EXPECT_EQ(zvGetPartInfo(session, node, part, &info), ZV_RESULT_SUCCESS);
            counts.points += info.pointCount;
            counts.faces += info.faceCount;
        }
        return counts;
    }
};

// Box feeds a transform and a merge of both: the merge holds two boxes.
TEST_F(CapiNetwork, BoxTransformMergeCooksThroughTheCatalog) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId box = create(geo, "box", "box1");
    const ZV_NodeId xform = create(geo, "xform", "xform1");
    const ZV_NodeId merge = create(geo, "merge", "merge1");
    ASSERT_EQ(zvConnectNodeInput(session, xform, 0, box, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvConnectNodeInput(session, merge, 0, box, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvConnectNodeInput(session, merge, 1, xform, 0), ZV_RESULT_SUCCESS);

    const Counts merged = cookAndCount(merge);
    // A box of 3 by 3 faces on a side has 6 * 9 = 54 faces and 4^3 - 2^3 = 56 surface points. The
    // merge must keep both copies whole, giving 112 points and 108 faces with no points shared.
    EXPECT_EQ(merged.points, 2 * 56);
    EXPECT_EQ(merged.faces, 2 * 54);
    const Counts single = cookAndCount(box);
    EXPECT_EQ(single.points, 56);
    EXPECT_EQ(single.faces, 54);
}

}  // namespace
