// The join operator through the C API: its failures as composed cook results,
// and joined polylines, a closed result and a NURBS result read back as parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capi_test_support.h"

namespace {

// Two open polylines 0-1-2 and 3-4-5 along x; points 2 and 3 coincide.
const char* const kAdd =
    R"({"path": "/obj/g/lines", "type": "add", "parms": {"points": 6, "pt0": [0, 0, 0], "pt1": [1, 0, 0],)"
    R"("pt2": [2, 0, 0], "pt3": [2, 0, 0], "pt4": [3, 0, 0], "pt5": [4, 0, 0], "prims": 2,)"
    R"("prim0": "0 1 2", "prim1": "3 4 5"}},)";

// Fixture that drives one join node through the C API. A test calls load(), then cook() on the
// returned node, and after that the readers: cookResult() for messages, part() and xs() for
// geometry. The helpers check with EXPECT, so a failed call is recorded and the helper still
// returns.
class JoinCalls : public CapiSession {
protected:
    // Loads the lines and the nodes of `nodes` (document members, the last
    // one "/obj/g/op"); returns the id of the last node.
    ZV_NodeId load(const std::string& nodes) {
        // kAdd ends with a comma, so `nodes` must hold at least one node and no trailing comma, or
        // the array is not valid JSON.
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)" +
            std::string(kAdd) + nodes + "]}";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS) << doc;
        int32_t count = 0;
        // Composing gives the size of the list that the next call fetches, so the two stay
        // together. The op node sits inside /obj/g, so the list has to reach below the direct
        // children of node 0.
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        return ids.back();
    }

    // A join of `from` with the parameter members `parms`.
    static std::string join(const std::string& parms, const char* from = "/obj/g/lines") {
        // The brace after `parms` closes the parameters, the one in the return closes the node. A
        // null `from` leaves out "inputs", which is how the no input case is made.
        std::string node = R"({"path": "/obj/g/op", "type": "join", "parms": {)" + parms + "}";
        if (from) {
            node += R"(, "inputs": [{"input": 0, "from": ")" + std::string(from) + R"(", "output": 0}])";
        }
        return node + "}";
    }

    int32_t cook(ZV_NodeId node) {
        ZV_CookOptions options = zvCookOptions_Create();
        // The closed polygon case expects a single face with six vertices, so the face size limit
        // is set here and not left at what zvCookOptions_Create gives.
        options.maxFaceSize = 0;
        EXPECT_EQ(zvCookNode(session, node, &options), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        // Both calls above have to succeed even when the join fails; the tests tell the outcomes
        // apart by this state, 3 for a cooked node and 4 for a failed one.
        return cookState(node);
    }

    std::string cookResult(ZV_NodeId node) {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        return out;
    }

    ZV_PartInfo part(ZV_NodeId node) {
        ZV_PartInfo out{};
        EXPECT_EQ(zvGetPartInfo(session, node, 0, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    std::vector<float> xs(ZV_NodeId node, int32_t count) {
        ZV_AttributeInfo info{};
        info.owner = ZV_ATTROWNER_POINT;
        info.storage = ZV_STORAGETYPE_FLOAT;
        info.tupleSize = 3;
        // -1 matches none of the expected x values, which are all 0 or more, so floats the call
        // leaves unwritten show up as a mismatch.
        std::vector<float> p(static_cast<size_t>(count) * 3, -1.0f);
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, "P", &info, 3, p.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        std::vector<float> out;
        for (int32_t i = 0; i < count; ++i) {
            out.push_back(p[static_cast<size_t>(i) * 3]);
        }
        return out;
    }
};

TEST_F(JoinCalls, FailuresReachTheCookResult) {
    // In the orders case both fits take the same two lines, one at order 3 and one at order 4, so
    // the merge hands the join curves of both orders.
    const struct {
        const char* what;
        std::string nodes;
        const char* message;
    } cases[] = {
        {"no input", join("", nullptr), "Not enough sources specified."},
        {"group pattern", join(R"("group": "@P>0")"), "Unsupported group pattern: @P>0"},
        {"orders",
         R"({"path": "/obj/g/f3", "type": "fit", "parms": {"orderu": 3},)"
         R"("inputs": [{"input": 0, "from": "/obj/g/lines", "output": 0}]},)"
         R"({"path": "/obj/g/f4", "type": "fit", "parms": {"orderu": 4},)"
         R"("inputs": [{"input": 0, "from": "/obj/g/lines", "output": 0}]},)"
         R"({"path": "/obj/g/m", "type": "merge", "inputs": [{"input": 0, "from": "/obj/g/f3", "output": 0},)"
         R"({"input": 1, "from": "/obj/g/f4", "output": 0}]},)" +
             join("", "/obj/g/m"),
         "Joining curves of different orders is not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ZV_NodeId op = load(c.nodes);
        EXPECT_EQ(cook(op), 4);
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos) << cookResult(op);
    }
}

TEST_F(JoinCalls, JoinedPolylinesReadBackAsParts) {
    // By default the coinciding points 2 and 3 become one, so six points shrink to five with x
    // from 0 to 4. With blending off both stay and x = 2 appears twice; the loop closes the
    // result, which then reads back as a mesh part.
    const struct {
        const char* what;
        std::string parms;
        int32_t type;
        int32_t vertices;
        std::vector<float> xs;
    } cases[] = {
        {"blended polyline", "", ZV_PARTTYPE_CURVE, 5, {0, 1, 2, 3, 4}},
        {"closed polygon", R"("blend": 0, "loop": 1)", ZV_PARTTYPE_MESH, 6, {0, 1, 2, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ZV_NodeId op = load(join(c.parms));
        ASSERT_EQ(cook(op), 3) << cookResult(op);
        const ZV_PartInfo info = part(op);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.faceCount, 1);
        EXPECT_EQ(info.vertexCount, c.vertices);
        EXPECT_EQ(info.pointCount, c.vertices);
        EXPECT_EQ(xs(op, c.vertices), c.xs);
    }
}

TEST_F(JoinCalls, JoinedNurbsCurvesKeepTheirKnots) {
    // A curve of order 4 with n points has n + 4 knots: 10 points and 14 knots when open, 7 points
    // and 11 knots when wrapped. The wrap averages the ends at x 0 and 4 to (0 + 4) / 2 = 2, and
    // that point stands at both ends of the list.
    const struct {
        const char* what;
        const char* parms;
        uint8_t closed;
        std::vector<float> knots;
        std::vector<float> xs;
    } cases[] = {
        // Fit makes a cubic of four points from each polyline. Bridged at
        // tolerance 0: two straight bridge points where the cubics meet.
        {"open",
         R"("tolerance": 0)",
         0,
         {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3},
         {0, 2.0f / 3, 4.0f / 3, 2, 2, 2, 2, 8.0f / 3, 10.0f / 3, 4}},
        // Blended, then wrapped: the joint and the wrap each merge two points.
        {"wrapped",
         R"("loop": 1)",
         1,
         {0, 0, 0, 0, 0.5f, 1, 1.5f, 2, 2, 2, 2},
         {2, 2.0f / 3, 4.0f / 3, 2, 8.0f / 3, 10.0f / 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ZV_NodeId op = load(R"({"path": "/obj/g/f", "type": "fit", "parms": {},)"
                                  R"("inputs": [{"input": 0, "from": "/obj/g/lines", "output": 0}]},)" +
                                  join(c.parms, "/obj/g/f"));
        ASSERT_EQ(cook(op), 3) << cookResult(op);
        ZV_CurveInfo curves{};
        ASSERT_EQ(zvGetCurveInfo(session, op, 0, &curves), ZV_RESULT_SUCCESS);
        EXPECT_EQ(curves.curveType, ZV_CURVETYPE_NURBS);
        EXPECT_EQ(curves.curveCount, 1);
        ASSERT_EQ(curves.vertexCount, static_cast<int32_t>(c.xs.size()));
        EXPECT_EQ(curves.isClosed, c.closed);
        EXPECT_EQ(curves.hasKnots, 1);
        EXPECT_EQ(curves.order, 4);
        // The buffer below is sized from the expected knots while the read uses knotCount, so a
        // mismatch has to end the test first.
        ASSERT_EQ(curves.knotCount, static_cast<int32_t>(c.knots.size()));
        std::vector<float> knots(c.knots.size());
        ASSERT_EQ(zvGetCurveKnots(session, op, 0, knots.data(), 0, curves.knotCount), ZV_RESULT_SUCCESS);
        EXPECT_EQ(knots, c.knots);
        const std::vector<float> p = xs(op, curves.vertexCount);
        for (size_t i = 0; i < p.size(); ++i) {
            // Thirds have no exact float form, so x is compared with a tolerance; the knots are
            // multiples of 0.5 and compare exactly.
            EXPECT_FLOAT_EQ(p[i], c.xs[i]) << i;
        }
    }
}

}  // namespace
