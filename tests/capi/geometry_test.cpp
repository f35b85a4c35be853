/*
 * Reads cooked geometry back through the C API and checks the results for nodes with no geometry,
 * with empty geometry and with a grid. A test makes or loads nodes, cooks them and waits, asks for
 * the part's counts, and sizes its buffers from those before reading faces, vertices or
 * attributes. The cook options decide how faces are split, so the counts must be read again after
 * each cook with another face limit. Buffers and records are often filled with marker values
 * first, to show what a call wrote and what it left alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "capi/capi_test_support.h"

namespace {

// Keeps one empty geometry object per test, in which the operators are created. The helpers that
// read data go to part 0 and take their counts from the caller.
class CapiGeometry : public CapiSession {
protected:
    void SetUp() override {
        // The base opens the session that create needs, so it has to run first.
        CapiSession::SetUp();
        geo = create(0, "geo", "geo1");
    }

    // Cooks the node with the given maximum face size and waits for it.
    void cookWith(ZV_NodeId node, int32_t maxFaceSize) {
        // Starting from the default options leaves everything but the face limit as it is. The
        // same node may be cooked again with another limit, and the readers must then show the new
        // split although the graph has not changed. A failed assertion leaves only this helper, so
        // the calling test goes on.
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = maxFaceSize;
        ASSERT_EQ(zvCookNode(session, node, &options), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        ASSERT_EQ(cookState(node), 3);
    }

    // A cooked grid, or -1 while the catalog does not offer grids.
    ZV_NodeId cookedGrid(int32_t maxFaceSize) {
        // Calls zvCreateNode directly because create would record a test failure; here a refusal
        // is allowed, and callers skip their test on -1.
        ZV_NodeId id = -1;
        if (zvCreateNode(session, geo, "grid", "grid1", 0, &id) != ZV_RESULT_SUCCESS) {
            return -1;
        }
        cookWith(id, maxFaceSize);
        return id;
    }

    // The record starts zeroed, so after a failed call the counts are normally 0 and the reads
    // that follow ask for nothing.
    ZV_PartInfo partInfo(ZV_NodeId node, int32_t part) {
        ZV_PartInfo out{};
        EXPECT_EQ(zvGetPartInfo(session, node, part, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    // The count is the number of face corners, vertexCount, not the number of points. The fill of
    // -1 is no valid point index, so an entry that was not written shows up.
    std::vector<int32_t> vertexList(ZV_NodeId node, int32_t count) {
        std::vector<int32_t> out(static_cast<size_t>(count), -1);
        EXPECT_EQ(zvGetVertexList(session, node, 0, out.data(), 0, count), ZV_RESULT_SUCCESS);
        return out;
    }

    // Here the count is the number of faces, and each entry gives the corners of one face.
    std::vector<int32_t> faceCounts(ZV_NodeId node, int32_t count) {
        std::vector<int32_t> out(static_cast<size_t>(count), -1);
        EXPECT_EQ(zvGetFaceCounts(session, node, 0, out.data(), 0, count), ZV_RESULT_SUCCESS);
        return out;
    }

    ZV_NodeId geo = -1;
};

// Three kinds of nothing are told apart. The object and node 0 exist but hold no geometry of their
// own, id 999 does not exist, and asking an object without children for its display geometry is a
// plain failure.
TEST_F(CapiGeometry, NodesWithoutGeometryAndMissingNodes) {
    ZV_GeoInfo geoInfo{};
    int32_t value = 0;
    EXPECT_EQ(zvGetGeoInfo(session, geo, &geoInfo), ZV_RESULT_NO_COOKED_GEOMETRY);
    EXPECT_EQ(zvGetVertexList(session, geo, 0, &value, 0, 1), ZV_RESULT_NO_COOKED_GEOMETRY);
    EXPECT_EQ(zvGetGeoInfo(session, 0, &geoInfo), ZV_RESULT_NO_COOKED_GEOMETRY);
    EXPECT_EQ(zvGetGeoInfo(session, 999, &geoInfo), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvGetDisplayGeoInfo(session, 999, &geoInfo), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvGetDisplayGeoInfo(session, geo, &geoInfo), ZV_RESULT_FAILURE);
}

// Every reader of cooked geometry, as one call on a node.
// onEmpty is its result on a geometry operator whose output is empty: the
// calls that name part 0 find no such part.
struct Reader {
    const char* name;
    // A std::function because some of the calls capture a helper and others capture nothing, yet
    // all go in one list.
    std::function<ZV_Result(uint32_t, ZV_NodeId)> call;
    // Only the geometry info, the bounding box and the group names override this default: they
    // take no part number, so an empty output is a success for them.
    ZV_Result onEmpty = ZV_RESULT_INVALID_ARGUMENT;
};

std::vector<Reader> everyReader() {
    // The buffers are static because the returned calls use them after this function has ended.
    // All calls share them and overwrite each other's data, so only the result codes mean
    // anything. Four elements are enough: one point of P takes three values, and the name lists
    // are limited to four handles.
    static int32_t ints[4];
    static float floats[4];
    static double doubles[4];
    static int64_t longs[4];
    static uint8_t flag;
    static ZV_AttributeInfo attr;
    // Clears the shared record and sets its owner again for every call, since the call before may
    // have written to it. The returned pointer stays valid because the record is static.
    const auto point = [] {
        attr = ZV_AttributeInfo{};
        attr.owner = ZV_ATTROWNER_POINT;
        return &attr;
    };
    return {
        {"zvGetGeoInfo",
         [](uint32_t s, ZV_NodeId n) {
             ZV_GeoInfo i{};
             return zvGetGeoInfo(s, n, &i);
         },
         ZV_RESULT_SUCCESS},
        {"zvGetPartInfo",
         [](uint32_t s, ZV_NodeId n) {
             ZV_PartInfo i{};
             return zvGetPartInfo(s, n, 0, &i);
         }},
        {"zvGetDetailBoundingBox",
         [](uint32_t s, ZV_NodeId n) {
             ZV_BoundingBox b{};
             return zvGetDetailBoundingBox(s, n, &b);
         },
         ZV_RESULT_SUCCESS},
        {"zvGetAttributeInfo",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeInfo(s, n, 0, "P", 1, &attr);
         }},
        {"zvGetAttributeFloatData",
         [point](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeFloatData(s, n, 0, "P", point(), 0, floats, 0, 1);
         }},
        {"zvGetAttributeFloat64Data",
         [point](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeFloat64Data(s, n, 0, "P", point(), 0, doubles, 0, 1);
         }},
        {"zvGetAttributeIntData",
         [point](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeIntData(s, n, 0, "P", point(), 0, ints, 0, 1);
         }},
        {"zvGetAttributeInt64Data",
         [point](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeInt64Data(s, n, 0, "P", point(), 0, longs, 0, 1);
         }},
        {"zvGetAttributeStringData",
         [point](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeStringData(s, n, 0, "P", point(), ints, 0, 1);
         }},
        {"zvGetAttributeNames",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetAttributeNames(s, n, 0, 1, ints, 4);
         }},
        {"zvGetVertexList",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetVertexList(s, n, 0, ints, 0, 1);
         }},
        {"zvGetFaceCounts",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetFaceCounts(s, n, 0, ints, 0, 1);
         }},
        {"zvGetCurveCounts",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetCurveCounts(s, n, 0, ints, 0, 1);
         }},
        {"zvGetCurveOrders",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetCurveOrders(s, n, 0, ints, 0, 1);
         }},
        {"zvGetCurveInfo",
         [](uint32_t s, ZV_NodeId n) {
             ZV_CurveInfo i{};
             return zvGetCurveInfo(s, n, 0, &i);
         }},
        {"zvGetCurveKnots",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetCurveKnots(s, n, 0, floats, 0, 1);
         }},
        {"zvGetGroupNames",
         [](uint32_t s, ZV_NodeId n) { return zvGetGroupNames(s, n, ZV_GROUPTYPE_POINT, ints, 4); },
         ZV_RESULT_SUCCESS},
        {"zvGetGroupMembership",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetGroupMembership(s, n, 0, ZV_GROUPTYPE_POINT, "g", &flag, ints, 0, 1);
         }},
        {"zvGetEdgeCountOfEdgeGroup",
         [](uint32_t s, ZV_NodeId n) {
             return zvGetEdgeCountOfEdgeGroup(s, n, 0, "g", ints);
         }},
    };
}

// A subnet that was never cooked and a grid whose only cook failed read as
// the empty geometry they hold; the object and the root are no geometry
// operators.
TEST_F(CapiGeometry, AnOperatorWithoutASuccessfulCookReadsAsEmptyGeometry) {
    // The grid asks for 100000 * 100000 = 10,000,000,000 points, more than an int32_t count can
    // hold, and its cook is expected to fail. The subnet beside it is never cooked.
    ASSERT_EQ(zvLoadGraphString(
                  session,
                  R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", )"
                  R"("type": "geo"}, {"path": "/obj/g/s", "type": "subnet"}, {"path": "/obj/g/grid", )"
                  R"("type": "grid", "parms": {"rows": 100000, "cols": 100000}}]})",
                  0),
              ZV_RESULT_SUCCESS);
    int32_t count = 0;
    ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    // The code below relies on the list following the document: the object is 0, the subnet 1 and
    // the grid 2.
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(zvCookNode(session, ids[2], nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, ids[2], -1), ZV_RESULT_SUCCESS);
    // The state has to be checked, because the wait succeeds after a failed cook as well.
    ASSERT_EQ(cookState(ids[2]), 4);
    for (const ZV_NodeId node : {ids[1], ids[2]}) {
        for (const Reader& reader : everyReader()) {
            EXPECT_EQ(reader.call(session, node), reader.onEmpty) << reader.name << " " << node;
        }
        ZV_GeoInfo info{};
        ASSERT_EQ(zvGetGeoInfo(session, node, &info), ZV_RESULT_SUCCESS);
        EXPECT_EQ(info.nodeId, node);
        EXPECT_EQ(info.isValid, 1);
        EXPECT_EQ(info.partCount, 0);
        ZV_BoundingBox box{};
        // A value the call would not give, so the 0 read below must have been written by it.
        box.isValid = 9;
        ASSERT_EQ(zvGetDetailBoundingBox(session, node, &box), ZV_RESULT_SUCCESS);
        EXPECT_EQ(box.isValid, 0);
    }
    // Here even the readers that succeed on empty geometry must report that there is none, so
    // these nodes are told apart from an operator with empty output.
    for (const ZV_NodeId node : {ids[0], ZV_NodeId{0}}) {
        for (const Reader& reader : everyReader()) {
            EXPECT_EQ(reader.call(session, node), ZV_RESULT_NO_COOKED_GEOMETRY) << reader.name << " " << node;
        }
    }
    ZV_GeoInfo displayed{};
    ASSERT_EQ(zvGetDisplayGeoInfo(session, ids[0], &displayed), ZV_RESULT_SUCCESS);
    // Either child is accepted, so the test does not depend on which of them is the displayed one.
    EXPECT_TRUE(displayed.nodeId == ids[1] || displayed.nodeId == ids[2]) << displayed.nodeId;
    EXPECT_EQ(displayed.partCount, 0);
}

// The counterpart to the test before: this subnet cooks successfully, with nothing in it, and
// still reads as valid geometry without parts.
TEST_F(CapiGeometry, AnEmptyCookedOperatorHasNoPartsAndAnInvalidBox) {
    const ZV_NodeId sop = create(geo, "subnet", "s");
    cookWith(sop, 3);
    ZV_GeoInfo geoInfo{};
    ASSERT_EQ(zvGetGeoInfo(session, sop, &geoInfo), ZV_RESULT_SUCCESS);
    EXPECT_EQ(geoInfo.nodeId, sop);
    EXPECT_EQ(geoInfo.isValid, 1);
    EXPECT_EQ(geoInfo.partCount, 0);
    ZV_GeoInfo displayed{};
    ASSERT_EQ(zvGetDisplayGeoInfo(session, geo, &displayed), ZV_RESULT_SUCCESS);
    // Asked about the object, the call answers with the id of the operator it displays, not with
    // the object's own.
    EXPECT_EQ(displayed.nodeId, sop);
    EXPECT_EQ(displayed.isDisplayed, 1);
    ZV_BoundingBox box{};
    box.isValid = 9;
    ASSERT_EQ(zvGetDetailBoundingBox(session, sop, &box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(box.isValid, 0);
    EXPECT_EQ(box.min[0], 0.0f);
    ZV_PartInfo part{};
    // The id is set to 5 to show that the failed call still clears the record.
    part.id = 5;
    EXPECT_EQ(zvGetPartInfo(session, sop, 0, &part), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(part.id, 0);
    ZV_AttributeInfo attr{};
    EXPECT_EQ(zvGetAttributeInfo(session, sop, 0, "P", ZV_ATTROWNER_POINT, &attr),
              ZV_RESULT_INVALID_ARGUMENT);
    int32_t handles[2];
    EXPECT_EQ(zvGetGroupNames(session, sop, ZV_GROUPTYPE_POINT, handles, 2), ZV_RESULT_SUCCESS);
    // No names to fetch, so a null buffer with length 0 is accepted. Group type 3 is refused even
    // though there would be nothing to return.
    EXPECT_EQ(zvGetGroupNames(session, sop, ZV_GROUPTYPE_POINT, nullptr, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvGetGroupNames(session, sop, 3, handles, 2), ZV_RESULT_INVALID_ARGUMENT);
}

// Quads read with no face limit, a limit of 4 and the default of 3.
TEST_F(CapiGeometry, QuadsAreFanSplitOnlyAboveTheMaximumFaceSize) {
    // A limit of 0 keeps faces whole, which gives the list of quads that the later cooks are
    // compared with.
    const ZV_NodeId grid = cookedGrid(0);
    if (grid < 0) {
        GTEST_SKIP() << "no grid operator in the catalog";
    }
    const ZV_PartInfo quads = partInfo(grid, 0);
    ASSERT_EQ(quads.type, ZV_PARTTYPE_MESH);
    ASSERT_GT(quads.faceCount, 0);
    ASSERT_EQ(quads.vertexCount, 4 * quads.faceCount);
    const std::vector<int32_t> quadVertices = vertexList(grid, quads.vertexCount);
    for (int32_t count : faceCounts(grid, quads.faceCount)) {
        EXPECT_EQ(count, 4);
    }

    // A quad has exactly four corners and so does not exceed a limit of 4; the vertex list must be
    // the same, entry by entry.
    cookWith(grid, 4);
    const ZV_PartInfo four = partInfo(grid, 0);
    EXPECT_EQ(four.faceCount, quads.faceCount);
    EXPECT_EQ(vertexList(grid, four.vertexCount), quadVertices);

    cookWith(grid, 3);
    const ZV_PartInfo tris = partInfo(grid, 0);
    // Each quad becomes two triangles with six corners: 10 quads would give 20 faces and 60
    // vertices. No points are added, since the triangles reuse those of the quad.
    ASSERT_EQ(tris.faceCount, 2 * quads.faceCount);
    ASSERT_EQ(tris.vertexCount, 6 * quads.faceCount);
    EXPECT_EQ(tris.pointCount, quads.pointCount);
    for (int32_t count : faceCounts(grid, tris.faceCount)) {
        EXPECT_EQ(count, 3);
    }
    const std::vector<int32_t> triVertices = vertexList(grid, tris.vertexCount);
    for (int32_t q = 0; q < quads.faceCount; ++q) {
        const int32_t* quad = &quadVertices[static_cast<size_t>(4 * q)];
        // Both triangles start at the quad's first corner, and the order of the corners is kept.
        // Quad 2 has entries 8 to 11 in the quad list and 12 to 17 in the split list.
        const std::vector<int32_t> expected = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
        const std::vector<int32_t> got(triVertices.begin() + 6 * q, triVertices.begin() + 6 * q + 6);
        EXPECT_EQ(got, expected) << "quad " << q;
    }
    // A window in the middle of the split list matches the whole list.
    std::vector<int32_t> window(5, -1);
    // Entries 4 to 8 are the last two corners of the first quad and the whole first triangle of
    // the second, so the window starts inside a face and crosses from one quad to the next.
    ASSERT_EQ(zvGetVertexList(session, grid, 0, window.data(), 4, 5), ZV_RESULT_SUCCESS);
    EXPECT_EQ(window, std::vector<int32_t>(triVertices.begin() + 4, triVertices.begin() + 9));
}

TEST_F(CapiGeometry, PositionsReadInPagesMatchOneWholeRead) {
    const ZV_NodeId grid = cookedGrid(3);
    if (grid < 0) {
        GTEST_SKIP() << "no grid operator in the catalog";
    }
    const ZV_PartInfo part = partInfo(grid, 0);
    const int32_t n = part.pointCount;
    ZV_AttributeInfo info{};
    info.owner = ZV_ATTROWNER_POINT;
    std::vector<float> whole(static_cast<size_t>(3 * n));
    // A stride of 0 packs the values by the tuple size, three floats per point. The record is
    // input for the owner and output for everything else.
    ASSERT_EQ(zvGetAttributeFloatData(session, grid, 0, "P", &info, 0, whole.data(), 0, n),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(info.exists, 1);
    EXPECT_EQ(info.count, n);
    EXPECT_EQ(info.tupleSize, 3);
    EXPECT_EQ(info.storage, ZV_STORAGETYPE_FLOAT);
    EXPECT_EQ(info.totalValueCount, 3 * n);

    std::vector<float> paged(static_cast<size_t>(3 * n), -1.0f);
    // A page size that does not divide 100 points: the last page starts at 98 and asks for 7
    // points where 2 are left. The call must cut the request to what exists, or it would write
    // past the end of the buffer.
    const int32_t page = 7;
    for (int32_t start = 0; start < n; start += page) {
        ASSERT_EQ(
            zvGetAttributeFloatData(session, grid, 0, "P", &info, 0, paged.data() + 3 * start, start, page),
            ZV_RESULT_SUCCESS);
    }
    EXPECT_EQ(paged, whole);

    // The stride of 4 is one more than the tuple size, so each point leaves a gap that must keep
    // its 42. Every float is exact as a double, which allows comparing with equality.
    std::vector<double> wide(static_cast<size_t>(4 * n), 42.0);
    ASSERT_EQ(zvGetAttributeFloat64Data(session, grid, 0, "P", &info, 4, wide.data(), 0, n),
              ZV_RESULT_SUCCESS);
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(wide[static_cast<size_t>(4 * i + k)], whole[static_cast<size_t>(3 * i + k)]);
        }
        EXPECT_EQ(wide[static_cast<size_t>(4 * i + 3)], 42.0);
    }

    struct Case {
        const char* what;
        int32_t owner;
        int32_t stride;
        int32_t start;
        ZV_Result expected;
    };
    // A start equal to the count is an empty read and succeeds, while one further is refused. An
    // owner outside the valid range is a bad argument, but a valid owner that lacks the attribute
    // gives ZV_RESULT_FAILURE.
    const Case cases[] = {
        {"stride below the tuple size", ZV_ATTROWNER_POINT, 2, 0, ZV_RESULT_INVALID_ARGUMENT},
        {"start at the count", ZV_ATTROWNER_POINT, 0, n, ZV_RESULT_SUCCESS},
        {"start beyond the count", ZV_ATTROWNER_POINT, 0, n + 1, ZV_RESULT_INVALID_ARGUMENT},
        {"owner out of range", 7, 0, 0, ZV_RESULT_INVALID_ARGUMENT},
        {"missing on vertices", ZV_ATTROWNER_VERTEX, 0, 0, ZV_RESULT_FAILURE},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so nothing an earlier call wrote can affect the next.
        ZV_AttributeInfo in{};
        in.owner = c.owner;
        float sink[3] = {7, 7, 7};
        EXPECT_EQ(zvGetAttributeFloatData(session, grid, 0, "P", &in, c.stride, sink, c.start, 1), c.expected)
            << c.what;
        // The buffer stays untouched in every case, including the successful one, which has no
        // point to copy.
        EXPECT_EQ(sink[0], 7.0f) << c.what;
    }
    int32_t handles[3];
    // P holds floats, and reading it as strings is refused instead of converted.
    EXPECT_EQ(zvGetAttributeStringData(session, grid, 0, "P", &info, handles, 0, 1),
              ZV_RESULT_INVALID_ARGUMENT);
    ZV_AttributeInfo missing{};
    // Unlike the data readers, this query succeeds for an unknown name even with an owner out of
    // range. It reports the absence through exists and returns the owner as it was given.
    ASSERT_EQ(zvGetAttributeInfo(session, grid, 0, "nope", 7, &missing), ZV_RESULT_SUCCESS);
    EXPECT_EQ(missing.exists, 0);
    EXPECT_EQ(missing.owner, 7);
    EXPECT_EQ(missing.storage, ZV_STORAGETYPE_INVALID);
    EXPECT_EQ(missing.typeInfo, ZV_TYPEINFO_INVALID);
}

}  // namespace
