/*
 * Feeds geometry into nodes through the C calls and reads it back after a cook. The pieces of a
 * part are set first, beginning with zvSetPartInfo, whose counts bound the later ranges;
 * zvCommitGeo then makes them the node's geometry, and a cook makes that readable. The fixture
 * pairs setMesh with expectMesh and setCurves with expectCurves, so their literal values must
 * change together. Other tests cover refusals and their messages, reverting, and the trip through
 * a saved graph. The helpers act on the inherited session member, which the last test swaps for a
 * second session.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capi_test_support.h"
#include "zorvan.h"

namespace {

// Fields without a parameter stay zero because of the empty braces, so a test states just the
// sizes it cares about.
ZV_PartInfo partInfo(int32_t type, int32_t faces, int32_t vertices, int32_t points) {
    ZV_PartInfo info{};
    info.type = type;
    info.faceCount = faces;
    info.vertexCount = vertices;
    info.pointCount = points;
    return info;
}

// The same record describes an attribute when it is added or set and is passed by non-const
// pointer when it is read, which is why the readers below keep a modifiable copy.
ZV_AttributeInfo attributeInfo(ZV_AttributeOwner owner, ZV_StorageType storage, int32_t tupleSize) {
    ZV_AttributeInfo info{};
    info.owner = owner;
    info.storage = storage;
    info.tupleSize = tupleSize;
    return info;
}

// Adds geometry helpers to the session fixture. The void helpers use ASSERT, which leaves the
// helper but not the calling test; those returning a value must use EXPECT, since a fatal
// assertion needs a void function.
class InputGeoCalls : public CapiSession {
protected:
    // The parent of -1 leaves the choice of network to the library; a test that needs the parent
    // reads it from the node's info. On failure the id may still be -1.
    ZV_NodeId inputNode(const char* name) {
        ZV_NodeId id = -1;
        EXPECT_EQ(zvCreateInputNode(session, -1, &id, name), ZV_RESULT_SUCCESS);
        return id;
    }

    // A quad and a triangle on 5 points, with an int primitive attribute
    // "id", a point group "top" and an edge group "rim".
    void setMesh(ZV_NodeId node, float x) {
        // The 7 vertices are the 4 corners of the quad plus the 3 of the triangle, and must match
        // the face counts and the vertex list set next.
        const ZV_PartInfo info = partInfo(ZV_PARTTYPE_MESH, 2, 7, 5);
        ASSERT_EQ(zvSetPartInfo(session, node, 0, &info), ZV_RESULT_SUCCESS);
        const int32_t counts[2] = {4, 3};
        ASSERT_EQ(zvSetFaceCounts(session, node, 0, counts, 0, 2), ZV_RESULT_SUCCESS);
        // The face counts cut this list: the first four entries are the quad 0 1 2 3, the last
        // three the triangle 1 4 2. Both faces use points 1 and 2.
        const int32_t list[7] = {0, 1, 2, 3, 1, 4, 2};
        ASSERT_EQ(zvSetVertexList(session, node, 0, list, 0, 7), ZV_RESULT_SUCCESS);
        // Three floats for each of the 5 points. The parameter x moves just the first coordinate
        // of point 0, so one float tells two versions of the mesh apart.
        const float p[15] = {x, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
        const ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        ASSERT_EQ(zvSetAttributeFloatData(session, node, 0, "P", &pInfo, p, 0, 5), ZV_RESULT_SUCCESS);
        const ZV_AttributeInfo idInfo = attributeInfo(ZV_ATTROWNER_PRIM, ZV_STORAGETYPE_INT, 1);
        // The attribute "id" is added before its values are set, while "P" above takes its values
        // without such a call.
        ASSERT_EQ(zvAddAttribute(session, node, 0, "id", &idInfo), ZV_RESULT_SUCCESS);
        const int32_t ids[2] = {10, 20};
        ASSERT_EQ(zvSetAttributeIntData(session, node, 0, "id", &idInfo, ids, 0, 2), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvAddGroup(session, node, 0, ZV_GROUPTYPE_POINT, "top"), ZV_RESULT_SUCCESS);
        // Membership of a point group has one entry per point, so points 2 and 3 are in the group.
        const int32_t top[5] = {0, 0, 1, 1, 0};
        ASSERT_EQ(zvSetGroupMembership(session, node, 0, ZV_GROUPTYPE_POINT, "top", top, 0, 5),
                  ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvAddGroup(session, node, 0, ZV_GROUPTYPE_EDGE, "rim"), ZV_RESULT_SUCCESS);
        // An edge group takes pairs of point numbers instead of flags: the count of 1 below covers
        // both ints, the edge from point 0 to point 1.
        const int32_t rim[2] = {0, 1};
        ASSERT_EQ(zvSetGroupMembership(session, node, 0, ZV_GROUPTYPE_EDGE, "rim", rim, 0, 1),
                  ZV_RESULT_SUCCESS);
    }

    // One open NURBS curve of order 3 with its knots and one of order 4
    // with default knots, 8 CVs on 8 points without a vertex list.
    void setCurves(ZV_NodeId node) {
        // For a curve part the face count is the number of curves and the vertex count the number
        // of CVs, here 4 + 4.
        const ZV_PartInfo info = partInfo(ZV_PARTTYPE_CURVE, 2, 8, 8);
        ASSERT_EQ(zvSetPartInfo(session, node, 0, &info), ZV_RESULT_SUCCESS);
        ZV_CurveInfo curves{};
        curves.curveType = ZV_CURVETYPE_NURBS;
        curves.curveCount = 2;
        // Order 3 applies to both curves at first. The zvSetCurveOrders call below starts at index
        // 1 with a count of 1, so just the second curve becomes order 4.
        curves.order = 3;
        curves.hasKnots = 1;
        ASSERT_EQ(zvSetCurveInfo(session, node, 0, &curves), ZV_RESULT_SUCCESS);
        const int32_t counts[2] = {4, 4};
        ASSERT_EQ(zvSetCurveCounts(session, node, 0, counts, 0, 2), ZV_RESULT_SUCCESS);
        const int32_t order = 4;
        ASSERT_EQ(zvSetCurveOrders(session, node, 0, &order, 1, 1), ZV_RESULT_SUCCESS);
        // Each curve needs its CV count plus its order in knots: 4 + 3 = 7 for the first and 4 + 4
        // = 8 for the second, 15 in one array. Changing an order or a CV count changes this total.
        const float knots[15] = {0, 0, 0, 0.5f, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
        ASSERT_EQ(zvSetCurveKnots(session, node, 0, knots, 0, 15), ZV_RESULT_SUCCESS);
        std::vector<float> p;
        for (int i = 0; i < 8; ++i) {
            p.insert(p.end(), {static_cast<float>(i), static_cast<float>(i % 2), 0});
        }
        const ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        ASSERT_EQ(zvSetAttributeFloatData(session, node, 0, "P", &pInfo, p.data(), 0, 8), ZV_RESULT_SUCCESS);
    }

    // Cooks with part views that keep the quad whole.
    void cook(ZV_NodeId node) {
        ZV_CookOptions options = zvCookOptions_Create();
        // If faces were limited to 3 vertices, the quad would become two triangles, and expectMesh
        // would meet 3 faces and 9 vertices instead of 2 and 7.
        options.maxFaceSize = 0;
        ASSERT_EQ(zvCookNode(session, node, &options), ZV_RESULT_SUCCESS);
        // Starting the cook and waiting for it are separate calls; geometry read between them
        // might not be there yet.
        ASSERT_EQ(zvWaitCook(session, node, 10000), ZV_RESULT_SUCCESS);
        ASSERT_EQ(cookState(node), 3);
    }

    std::vector<float> positions(ZV_NodeId node, int32_t count) {
        ZV_AttributeInfo info = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        // Filled with -1 so that values the call left unwritten do not pass for zero coordinates.
        std::vector<float> out(static_cast<size_t>(count) * 3, -1.0f);
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, "P", &info, 3, out.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        return out;
    }

    ZV_PartInfo readPart(ZV_NodeId node) {
        ZV_PartInfo out{};
        EXPECT_EQ(zvGetPartInfo(session, node, 0, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    // Checks the mesh of setMesh in node's cooked geometry.
    void expectMesh(ZV_NodeId node, float x) {
        ZV_GeoInfo geo{};
        ASSERT_EQ(zvGetGeoInfo(session, node, &geo), ZV_RESULT_SUCCESS);
        EXPECT_EQ(geo.pointGroupCount, 1);
        EXPECT_EQ(geo.edgeGroupCount, 1);
        const ZV_PartInfo part = readPart(node);
        EXPECT_EQ(part.faceCount, 2);
        EXPECT_EQ(part.vertexCount, 7);
        EXPECT_EQ(part.pointCount, 5);
        // Just the first coordinate of point 0 is compared, the one that setMesh takes from x.
        EXPECT_EQ(positions(node, 5)[0], x);
        ZV_AttributeInfo idInfo = attributeInfo(ZV_ATTROWNER_PRIM, ZV_STORAGETYPE_INT, 1);
        int32_t ids[2] = {};
        EXPECT_EQ(zvGetAttributeIntData(session, node, 0, "id", &idInfo, 1, ids, 0, 2), ZV_RESULT_SUCCESS);
        EXPECT_EQ(ids[1], 20);
        int32_t list[7] = {};
        EXPECT_EQ(zvGetVertexList(session, node, 0, list, 0, 7), ZV_RESULT_SUCCESS);
        // The whole list is compared, so a cook that reversed a face or renumbered the points
        // would fail here.
        EXPECT_EQ(std::vector<int32_t>(list, list + 7), std::vector<int32_t>({0, 1, 2, 3, 1, 4, 2}));
        int32_t top[5] = {};
        EXPECT_EQ(zvGetGroupMembership(session, node, 0, ZV_GROUPTYPE_POINT, "top", nullptr, top, 0, 5),
                  ZV_RESULT_SUCCESS);
        EXPECT_EQ(std::vector<int32_t>(top, top + 5), std::vector<int32_t>({0, 0, 1, 1, 0}));
        int32_t edges = 0;
        EXPECT_EQ(zvGetEdgeCountOfEdgeGroup(session, node, 0, "rim", &edges), ZV_RESULT_SUCCESS);
        EXPECT_EQ(edges, 1);
    }

    // Checks the curves of setCurves in node's cooked geometry.
    void expectCurves(ZV_NodeId node) {
        const ZV_PartInfo part = readPart(node);
        EXPECT_EQ(part.type, ZV_PARTTYPE_CURVE);
        EXPECT_EQ(part.faceCount, 2);
        ZV_CurveInfo curves{};
        ASSERT_EQ(zvGetCurveInfo(session, node, 0, &curves), ZV_RESULT_SUCCESS);
        EXPECT_EQ(curves.curveType, ZV_CURVETYPE_NURBS);
        // The 15 knots are the sum over both curves, 7 + 8. The orders below show that the
        // override reached the second curve and left the first at 3.
        EXPECT_EQ(curves.knotCount, 15);
        int32_t orders[2] = {};
        ASSERT_EQ(zvGetCurveOrders(session, node, 0, orders, 0, 2), ZV_RESULT_SUCCESS);
        EXPECT_EQ(orders[0], 3);
        EXPECT_EQ(orders[1], 4);
        float knots[15] = {};
        ASSERT_EQ(zvGetCurveKnots(session, node, 0, knots, 0, 15), ZV_RESULT_SUCCESS);
        EXPECT_EQ(std::vector<float>(knots, knots + 15),
                  std::vector<float>({0, 0, 0, 0.5f, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
    }
};

TEST_F(InputGeoCalls, FrameChecksPointersThenSessionThenNode) {
    const ZV_NodeId node = inputNode("a");
    // The type 7 is there to be wrong, but the cases using this record stop at the session or the
    // node, before its contents matter.
    const ZV_PartInfo bad = partInfo(7, 0, 0, 0);
    const ZV_AttributeInfo info = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 1);
    struct Case {
        const char* what;
        ZV_Result result;
        ZV_Result expected;
    };
    // Most cases are wrong in more than one way, and the result tells which check came first: a
    // null pointer beats the missing session 9999, which beats the node. The calls run while the
    // array is being filled; the loop below just compares the stored results. Null counts are the
    // exception to the pointer check: that call gets as far as the missing node.
    const Case cases[] = {
        {"null record, no session", zvSetPartInfo(9999, node, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"null curve info", zvSetCurveInfo(9999, node, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT},
        {"null name", zvAddAttribute(9999, node, 0, nullptr, &info), ZV_RESULT_INVALID_ARGUMENT},
        {"null attribute info", zvSetAttributeFloatData(9999, node, 0, "a", nullptr, nullptr, 0, 0),
         ZV_RESULT_INVALID_ARGUMENT},
        {"null group name", zvAddGroup(9999, node, 0, ZV_GROUPTYPE_POINT, nullptr),
         ZV_RESULT_INVALID_ARGUMENT},
        {"null id", zvCreateInputNode(9999, -1, nullptr, "b"), ZV_RESULT_INVALID_ARGUMENT},
        {"no session", zvSetPartInfo(9999, node, 0, &bad), ZV_RESULT_INVALID_SESSION},
        {"no session for commit", zvCommitGeo(9999, node), ZV_RESULT_INVALID_SESSION},
        {"no such node before the piece", zvSetPartInfo(session, node + 100, 0, &bad),
         ZV_RESULT_INVALID_NODE},
        {"no such node for commit", zvCommitGeo(session, node + 100), ZV_RESULT_INVALID_NODE},
        {"no such node for revert", zvRevertGeo(session, node + 100), ZV_RESULT_INVALID_NODE},
        {"null counts pass the frame", zvSetFaceCounts(session, node + 100, 0, nullptr, 0, 1),
         ZV_RESULT_INVALID_NODE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
}

// A part of 200 points, 6 vertices, 2 faces: an attribute whose tuple or
// values would be too large is refused before anything is made, its namesake
// kept.
TEST_F(InputGeoCalls, AttributesBeyondTheSizeBoundsAreRefused) {
    const ZV_NodeId node = inputNode("a");
    const ZV_PartInfo part = partInfo(ZV_PARTTYPE_MESH, 2, 6, 200);
    ASSERT_EQ(zvSetPartInfo(session, node, 0, &part), ZV_RESULT_SUCCESS);
    const ZV_AttributeInfo kept = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 2);
    ASSERT_EQ(zvAddAttribute(session, node, 0, "w", &kept), ZV_RESULT_SUCCESS);
    const float values[2] = {1.5f, 2.5f};
    ASSERT_EQ(zvSetAttributeFloatData(session, node, 0, "w", &kept, values, 0, 1), ZV_RESULT_SUCCESS);
    const char* tooMany = "Too many elements.";
    const char* tooWide = "The attribute tuple size must be at most 16777216.";
    // Two limits apply, the width of a tuple and the number of values in total. A detail attribute
    // has a single element, so its case can fail on width alone. A width of 1 << 24 is still
    // allowed, but times 200 points it is too many. INT32_MAX / 200 + 1 is 10737419, which gives
    // 2147483800 values, 153 more than INT32_MAX.
    const struct {
        ZV_AttributeOwner owner;
        int32_t tupleSize;
        const char* refusal;  // null: accepted
    } cases[] = {
        {ZV_ATTROWNER_POINT, 1 << 30, tooWide},
        {ZV_ATTROWNER_DETAIL, (1 << 24) + 1, tooWide},
        {ZV_ATTROWNER_POINT, 1 << 24, tooMany},              // 200 points: 3.4e9 values
        {ZV_ATTROWNER_POINT, INT32_MAX / 200 + 1, tooMany},  // just above the bound
        {ZV_ATTROWNER_POINT, 16, nullptr},
        {ZV_ATTROWNER_VERTEX, 9, nullptr},
        {ZV_ATTROWNER_PRIM, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.tupleSize));
        const ZV_AttributeInfo wide = attributeInfo(c.owner, ZV_STORAGETYPE_FLOAT64, c.tupleSize);
        // Refused cases reuse the name "w", so that a call which dropped the old attribute before
        // checking the new one would lose it. Accepted cases use another name and leave "w" alone.
        const char* name = c.refusal ? "w" : "small";
        EXPECT_EQ(zvAddAttribute(session, node, 0, name, &wide),
                  c.refusal ? ZV_RESULT_INVALID_ARGUMENT : ZV_RESULT_SUCCESS);
        if (c.refusal) {
            EXPECT_EQ(callResult(), c.refusal);
        }
        // Deleting "small" succeeds exactly when this round added it, and clears the name for the
        // next accepted case, which has another owner.
        ASSERT_EQ(zvDeleteAttribute(session, node, 0, "small", &wide) == ZV_RESULT_SUCCESS, !c.refusal);
    }
    // The point attribute "w" of tuple size 2 is still there with its value.
    float back[2] = {};
    ZV_AttributeInfo read = kept;
    // The faces are filled in just before the commit, which needs them complete: 2 faces of 3 make
    // the 6 vertices promised, and 199 is the last of the 200 points.
    const int32_t counts[2] = {3, 3};
    ASSERT_EQ(zvSetFaceCounts(session, node, 0, counts, 0, 2), ZV_RESULT_SUCCESS);
    const int32_t list[6] = {0, 1, 2, 0, 2, 199};
    ASSERT_EQ(zvSetVertexList(session, node, 0, list, 0, 6), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCommitGeo(session, node), ZV_RESULT_SUCCESS) << callResult();
    ASSERT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvGetAttributeFloatData(session, node, 0, "w", &read, 0, back, 0, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(read.tupleSize, 2);
    EXPECT_EQ(back[0], 1.5f);
    EXPECT_EQ(back[1], 2.5f);
}

TEST_F(InputGeoCalls, OnlyPlainGeometryOperatorsTakeGeometry) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId subnet = create(geo, "subnet", "s");
    const ZV_NodeId box = create(geo, "box", "box1");
    const ZV_PartInfo info = partInfo(ZV_PARTTYPE_MESH, 0, 0, 1);
    const char* refused = "Geometry can be set only on a SOP (not a SOP subnet).";
    // Both 0 and -1 name the root. The node subnet + 1 must answer with the argument error too,
    // not with the one for an unknown node.
    const ZV_NodeId refusedIds[] = {0, -1, geo, subnet, subnet + 1};
    for (const ZV_NodeId id : refusedIds) {
        EXPECT_EQ(zvSetPartInfo(session, id, 0, &info), ZV_RESULT_INVALID_ARGUMENT) << id;
        EXPECT_EQ(callResult(), refused) << id;
        EXPECT_EQ(zvCommitGeo(session, id), ZV_RESULT_INVALID_ARGUMENT) << id;
        EXPECT_EQ(zvRevertGeo(session, id), ZV_RESULT_INVALID_ARGUMENT) << id;
    }
    // The part number is not checked here: 5 and -1 are accepted just like 0.
    for (const int32_t part : {0, 5, -1}) {
        EXPECT_EQ(zvSetPartInfo(session, box, part, &info), ZV_RESULT_SUCCESS) << part;
    }
}

TEST_F(InputGeoCalls, RefusalsLeaveTheirMessageUntilTheNextRefusal) {
    const ZV_NodeId node = inputNode("a");
    EXPECT_EQ(zvCommitGeo(session, node), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "No geometry: call zvSetPartInfo first.");
    const int32_t counts[1] = {3};
    EXPECT_EQ(zvSetFaceCounts(session, node, 0, counts, 0, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "No part: call zvSetPartInfo first.");
    const ZV_PartInfo info = partInfo(ZV_PARTTYPE_MESH, 1, 3, 3);
    EXPECT_EQ(zvSetPartInfo(session, node, 0, &info), ZV_RESULT_SUCCESS);
    // The successful call before this line leaves the old message standing, so the text means
    // something only after a call has returned an error.
    EXPECT_EQ(callResult(), "No part: call zvSetPartInfo first.");
    // Curve counts and face counts share one range and one message. The part has 1 face, so a
    // start of 1 with 1 value ends at 2.
    EXPECT_EQ(zvSetCurveCounts(session, node, 0, counts, 1, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "The range of the face / curve counts is out of bounds: 1 + 1 of 1.");
    const ZV_AttributeInfo string = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_STRING, 1);
    EXPECT_EQ(zvAddAttribute(session, node, 0, "name", &string), ZV_RESULT_SUCCESS);
    const char* const texts[1] = {"x"};
    // The point attribute has 3 elements, 0 to 2, so a start of 3 is already past the end.
    EXPECT_EQ(zvSetAttributeStringData(session, node, 0, "name", &string, texts, 3, 1),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "The range of attribute data is out of bounds: 3 + 1 of 3.");
    const int64_t wide[1] = {1};
    EXPECT_EQ(zvSetAttributeInt64Data(session, node, 0, "name", &string, wide, 0, 1),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "\"name\" is a string attribute.");
    // Groups are looked up by name and type together, so an odd type is reported as a group not
    // found.
    EXPECT_EQ(zvDeleteGroup(session, node, 0, static_cast<ZV_GroupType>(7), "g"), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "No group \"g\" of this type.");
}

TEST_F(InputGeoCalls, CommittedMeshIsCookedAndSeenDownstream) {
    const ZV_NodeId node = inputNode("mesh");
    ZV_NodeInfo info = this->info(node);
    // The input node was made without naming a parent, so its parent is read back to put xform
    // beside it.
    const ZV_NodeId xform = create(info.parentId, "xform", "xform1");
    ASSERT_EQ(zvConnectNodeInput(session, xform, 0, node, 0), ZV_RESULT_SUCCESS);
    setMesh(node, 0.25f);
    ASSERT_EQ(zvCommitGeo(session, node), ZV_RESULT_SUCCESS);
    // Preset to 0, so the 1 must come from the call: committing on the input node has to mark the
    // connected node dirty as well.
    uint8_t dirty = 0;
    ASSERT_EQ(zvIsNodeDirty(session, xform, &dirty), ZV_RESULT_SUCCESS);
    EXPECT_EQ(dirty, 1);
    // Cooking xform is enough to cook the node it draws from, whose geometry is checked next
    // without a cook of its own.
    cook(xform);
    expectMesh(node, 0.25f);
    expectMesh(xform, 0.25f);
    ZV_GeoInfo geo{};
    ASSERT_EQ(zvGetGeoInfo(session, node, &geo), ZV_RESULT_SUCCESS);
    EXPECT_EQ(geo.isInputNode, 1);

    // One value changed and committed again.
    const float x = 0.75f;
    const ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
    const float p[3] = {x, 0, 0};
    // The pieces outlive a commit: one point is rewritten and the rest is committed again without
    // a new zvSetPartInfo.
    ASSERT_EQ(zvSetAttributeFloatData(session, node, 0, "P", &pInfo, p, 0, 1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCommitGeo(session, node), ZV_RESULT_SUCCESS);
    cook(xform);
    EXPECT_EQ(positions(xform, 1)[0], x);
}

TEST_F(InputGeoCalls, FailedCommitKeepsTheEarlierGeometry) {
    const ZV_NodeId node = inputNode("mesh");
    setMesh(node, 0.5f);
    ASSERT_EQ(zvCommitGeo(session, node), ZV_RESULT_SUCCESS);
    const ZV_PartInfo info = partInfo(ZV_PARTTYPE_MESH, 1, 3, 3);
    // A second zvSetPartInfo starts over with empty pieces, so the face counts of the first mesh
    // no longer help and the commit stops at primitive 0.
    ASSERT_EQ(zvSetPartInfo(session, node, 0, &info), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvCommitGeo(session, node), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "The vertex count of primitive 0 is not set (zvSetFaceCounts).");
    cook(node);
    // Still the 2 faces and 5 points of the first commit, not the 1 face and 3 points of the
    // refused one.
    expectMesh(node, 0.5f);
}

TEST_F(InputGeoCalls, RevertGivesTheNodesOwnCookAgain) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId box = create(geo, "box", "box1");
    cook(box);
    // The box's own counts are recorded before they are replaced, so the test does not depend on
    // how many points a box has by default.
    const ZV_PartInfo own = readPart(box);
    setMesh(box, 1.0f);
    ASSERT_EQ(zvCommitGeo(session, box), ZV_RESULT_SUCCESS);
    cook(box);
    expectMesh(box, 1.0f);
    ASSERT_EQ(zvRevertGeo(session, box), ZV_RESULT_SUCCESS);
    cook(box);
    const ZV_PartInfo back = readPart(box);
    EXPECT_EQ(back.pointCount, own.pointCount);
    EXPECT_EQ(back.faceCount, own.faceCount);
    // Reverting drops the pieces along with the committed geometry, so there is nothing left to
    // commit.
    EXPECT_EQ(zvCommitGeo(session, box), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "No geometry: call zvSetPartInfo first.");
}

TEST_F(InputGeoCalls, RevertWithoutSetGeometryMarksNothingDirty) {
    const ZV_NodeId node = inputNode("a");
    // The cook clears the dirty mark first; otherwise the 0 expected below could not be told from
    // the state of a fresh node. The pieces are then set but not committed, so the revert changes
    // nothing the node has cooked.
    cook(node);
    const ZV_PartInfo info = partInfo(ZV_PARTTYPE_MESH, 0, 0, 2);
    ASSERT_EQ(zvSetPartInfo(session, node, 0, &info), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvRevertGeo(session, node), ZV_RESULT_SUCCESS);
    uint8_t dirty = 1;
    ASSERT_EQ(zvIsNodeDirty(session, node, &dirty), ZV_RESULT_SUCCESS);
    EXPECT_EQ(dirty, 0);
    // The pieces went with the revert.
    EXPECT_EQ(zvCommitGeo(session, node), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(callResult(), "No geometry: call zvSetPartInfo first.");
}

TEST_F(InputGeoCalls, CommittedCurvesReadBackThroughTheCurveCalls) {
    const ZV_NodeId node = inputNode("curves");
    setCurves(node);
    ASSERT_EQ(zvCommitGeo(session, node), ZV_RESULT_SUCCESS);
    cook(node);
    expectCurves(node);
}

TEST_F(InputGeoCalls, GraphDocumentsRestoreCommittedMeshesAndCurves) {
    const ZV_NodeId mesh = inputNode("mesh");
    const ZV_NodeId curves = inputNode("curves");
    setMesh(mesh, 0.5f);
    setCurves(curves);
    ASSERT_EQ(zvCommitGeo(session, mesh), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCommitGeo(session, curves), ZV_RESULT_SUCCESS);
    int32_t length = 0;
    ASSERT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
    // The reported length has room for the terminator, and c_str() below hands the text over up to
    // the first one.
    std::string text(static_cast<size_t>(length), '\0');
    ASSERT_EQ(zvGetGraphString(session, text.data(), length), ZV_RESULT_SUCCESS);

    int32_t other = -1;
    ASSERT_EQ(zvCreateSession(&other), ZV_RESULT_SUCCESS);
    const uint32_t first = session;
    // The helpers read this member, so assigning it points cook, expectMesh and expectCurves at
    // the second session. The first handle is put back at the end for the fixture.
    session = static_cast<uint32_t>(other);
    ASSERT_EQ(zvLoadGraphString(session, text.c_str(), 0), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> found;
    int32_t count = 0;
    // The nodes are found by their set geometry, searching below the root's children too, so the
    // test needs no ids from the first session.
    ASSERT_EQ(zvComposeChildNodeList(session, 0, 2, ZV_NODEFLAGS_SET_GEOMETRY, 1, &count), ZV_RESULT_SUCCESS);
    ASSERT_EQ(count, 2);
    found.resize(2);
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, found.data(), 2), ZV_RESULT_SUCCESS);
    for (const ZV_NodeId id : found) {
        cook(id);
        ZV_GeoInfo geo{};
        ASSERT_EQ(zvGetGeoInfo(session, id, &geo), ZV_RESULT_SUCCESS);
        EXPECT_EQ(geo.isInputNode, 1);
    }
    // Relies on the list giving the mesh node before the curve node, the order in which they were
    // created.
    expectMesh(found[0], 0.5f);
    expectCurves(found[1]);
    // The second session is closed here, while the member still holds its id; after the next line
    // it would name the first one.
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    session = first;
}

}  // namespace
