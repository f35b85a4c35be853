// The path deform operator through the C API: a box from a graph document
// laid along spines set as geometry, its outputs read back exactly, and its
// failures as composed cook results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "operator_document.h"

namespace {

// Runs a path deform node on small inputs and checks where the points land, which attributes they
// carry and what a failed cook reports. The fixture loads a graph document, finds the operator's
// source through its parent, then builds a spine of straight curves and wires it to the second
// input. A test then cooks the operator and only afterwards reads its part, positions or point
// values. The nodes in box and spine are shared between helpers and are replaced each time spines
// are built, so helpers that use box must follow that step. In these tests a cook state of 3 means
// success and 4 means failure.
struct Extent {
    // Starts inverted, so the first point read replaces both bounds. With no points the bounds
    // stay at 1e30 and -1e30.
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
};

ZV_AttributeInfo attributeInfo(ZV_AttributeOwner owner, ZV_StorageType storage, int32_t tupleSize) {
    ZV_AttributeInfo info{};
    info.owner = owner;
    info.storage = storage;
    info.tupleSize = tupleSize;
    return info;
}

class PathDeformCalls : public OperatorDocument {
protected:
    // Loads a box and "pathdeform" with `parms`, and a spine node of
    // two-point polylines, one per pair of ends, on its second input.
    ZV_NodeId loadOnSpines(const std::string& parms, const std::vector<std::vector<float>>& ends) {
        return spinesFor(load("pathdeform", parms, true), ends);
    }

    // A spine node of two-point polylines, one per pair of ends, on input 1
    // of op; box becomes op's source.
    ZV_NodeId spinesFor(ZV_NodeId op, const std::vector<std::vector<float>>& ends) {
        // Children are listed before the spine node is created, so the list holds only what the
        // document loaded. The first child is taken as the source, which in loadOnGrid's document
        // is the grid.
        const ZV_NodeId geo = info(op).parentId;
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, geo, -1, -1, 0, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> children(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, geo, children.data(), count), ZV_RESULT_SUCCESS);
        box = children.front();
        EXPECT_EQ(zvCreateInputNode(session, geo, &spine, "spine"), ZV_RESULT_SUCCESS);
        const int32_t curves = static_cast<int32_t>(ends.size());
        // Curves share no points, so each brings two vertices and two points of its own: 135
        // curves make 270 of each.
        ZV_PartInfo part{};
        part.type = ZV_PARTTYPE_CURVE;
        part.faceCount = curves;
        part.vertexCount = 2 * curves;
        part.pointCount = 2 * curves;
        EXPECT_EQ(zvSetPartInfo(session, spine, 0, &part), ZV_RESULT_SUCCESS);
        ZV_CurveInfo linear{};
        linear.curveType = ZV_CURVETYPE_LINEAR;
        linear.curveCount = curves;
        linear.order = 2;
        EXPECT_EQ(zvSetCurveInfo(session, spine, 0, &linear), ZV_RESULT_SUCCESS);
        const std::vector<int32_t> counts(static_cast<size_t>(curves), 2);
        EXPECT_EQ(zvSetCurveCounts(session, spine, 0, counts.data(), 0, curves), ZV_RESULT_SUCCESS);
        // Each entry of ends must hold six floats, x y z for both ends, because the call below
        // reads 2 * curves points of three floats from the flattened array.
        std::vector<float> p;
        for (const std::vector<float>& e : ends) {
            p.insert(p.end(), e.begin(), e.end());
        }
        const ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        EXPECT_EQ(zvSetAttributeFloatData(session, spine, 0, "P", &pInfo, p.data(), 0, 2 * curves),
                  ZV_RESULT_SUCCESS);
        // The part, curve counts and positions are all set before the commit, and the finished
        // node is then wired to input 1, the operator's second input.
        EXPECT_EQ(zvCommitGeo(session, spine), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvConnectNodeInput(session, op, 1, spine, 0), ZV_RESULT_SUCCESS);
        return op;
    }

    // The line runs from the origin along x for 10 units, so a fraction of the curve reads
    // directly as a position: 0.1 of it is x = 1.
    ZV_NodeId loadOnLine(const std::string& parms) { return loadOnSpines(parms, {{0, 0, 0, 10, 0, 0}}); }

    // "pathdeform" fed by a grid of rows x cols points.
    ZV_NodeId loadOnGrid(int32_t rows, int32_t cols) {
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": )" +
            std::to_string(rows) + R"(, "cols": )" + std::to_string(cols) +
            R"(}}, {"path": "/obj/g/op", "type": "pathdeform", "inputs": [{"input": 0, "from": "/obj/g/grid",)"
            R"( "output": 0}]}]})";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS) << doc;
        int32_t count = 0;
        // The composed count sizes the array for the fetch that follows. The last id is taken as
        // the operator, so that node has to stay last in the document.
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        return ids.back();
    }

    ZV_PartInfo part(ZV_NodeId node) {
        ZV_PartInfo out{};
        EXPECT_EQ(zvGetPartInfo(session, node, 0, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    // Returns a flat array in point order, so the coordinates of point i are at 3 * i, 3 * i + 1
    // and 3 * i + 2.
    std::vector<float> positions(ZV_NodeId node) {
        const int32_t n = part(node).pointCount;
        ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        std::vector<float> out(static_cast<size_t>(3 * n));
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, "P", &pInfo, 3, out.data(), 0, n),
                  ZV_RESULT_SUCCESS);
        return out;
    }

    Extent extent(ZV_NodeId node) {
        Extent e;
        const std::vector<float> p = positions(node);
        // The remainder picks the axis: index 7 is the y of point 2, since 7 % 3 is 1.
        for (size_t i = 0; i < p.size(); ++i) {
            e.lo[i % 3] = std::min(e.lo[i % 3], p[i]);
            e.hi[i % 3] = std::max(e.hi[i % 3], p[i]);
        }
        return e;
    }

    // T picks the typed read at compile time and must agree with storage. A T other than int64_t,
    // int32_t or float does not compile, as its buffer cannot be passed to the float call. Only
    // attributes of tuple size 1 fit the buffer.
    template <class T>
    std::vector<T> pointValues(ZV_NodeId node, const char* name, ZV_StorageType storage) {
        const int32_t n = part(node).pointCount;
        ZV_AttributeInfo a = attributeInfo(ZV_ATTROWNER_POINT, storage, 1);
        std::vector<T> out(static_cast<size_t>(n));
        ZV_Result r = ZV_RESULT_FAILURE;
        if constexpr (std::is_same_v<T, int64_t>) {
            r = zvGetAttributeInt64Data(session, node, 0, name, &a, 1, out.data(), 0, n);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            r = zvGetAttributeIntData(session, node, 0, name, &a, 1, out.data(), 0, n);
        } else {
            r = zvGetAttributeFloatData(session, node, 0, name, &a, 1, out.data(), 0, n);
        }
        EXPECT_EQ(r, ZV_RESULT_SUCCESS) << name;
        return out;
    }

    // cook with part views that keep every face whole.
    int32_t cookWhole(ZV_NodeId node) {
        // The wait comes before the state is read, so the value returned is that of the finished
        // cook.
        ZV_CookOptions whole = zvCookOptions_Create();
        whole.maxFaceSize = 0;
        EXPECT_EQ(zvCookNode(session, node, &whole), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        return cookState(node);
    }

    // The box's cooked mesh set back on the box node with an int64 point
    // attribute "id" of first + point number.
    void giveBoxIds(ZV_NodeId box, int64_t first) {
        // Fatal assertions need a function returning void, and they end this helper only, not the
        // test that called it. Whole faces matter here because the counts and vertex list read
        // back become the new mesh.
        ASSERT_EQ(cookWhole(box), 3);
        const ZV_PartInfo in = part(box);
        std::vector<int32_t> counts(static_cast<size_t>(in.faceCount));
        ASSERT_EQ(zvGetFaceCounts(session, box, 0, counts.data(), 0, in.faceCount), ZV_RESULT_SUCCESS);
        std::vector<int32_t> list(static_cast<size_t>(in.vertexCount));
        ASSERT_EQ(zvGetVertexList(session, box, 0, list.data(), 0, in.vertexCount), ZV_RESULT_SUCCESS);
        const std::vector<float> p = positions(box);
        // Everything needed from the cooked box has been copied by now, since the next calls
        // replace the node's geometry. Only the topology, P and the new id are written back.
        ZV_PartInfo mesh{};
        mesh.type = ZV_PARTTYPE_MESH;
        mesh.faceCount = in.faceCount;
        mesh.vertexCount = in.vertexCount;
        mesh.pointCount = in.pointCount;
        ASSERT_EQ(zvSetPartInfo(session, box, 0, &mesh), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvSetFaceCounts(session, box, 0, counts.data(), 0, in.faceCount), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvSetVertexList(session, box, 0, list.data(), 0, in.vertexCount), ZV_RESULT_SUCCESS);
        const ZV_AttributeInfo pInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_FLOAT, 3);
        ASSERT_EQ(zvSetAttributeFloatData(session, box, 0, "P", &pInfo, p.data(), 0, in.pointCount),
                  ZV_RESULT_SUCCESS);
        const ZV_AttributeInfo idInfo = attributeInfo(ZV_ATTROWNER_POINT, ZV_STORAGETYPE_INT64, 1);
        // The attribute is declared on the part before its values are set, and both calls use the
        // same description.
        ASSERT_EQ(zvAddAttribute(session, box, 0, "id", &idInfo), ZV_RESULT_SUCCESS);
        std::vector<int64_t> ids(static_cast<size_t>(in.pointCount));
        for (size_t i = 0; i < ids.size(); ++i) {
            ids[i] = first + static_cast<int64_t>(i);
        }
        ASSERT_EQ(zvSetAttributeInt64Data(session, box, 0, "id", &idInfo, ids.data(), 0, in.pointCount),
                  ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCommitGeo(session, box), ZV_RESULT_SUCCESS);
    }

    // Cooks the source itself, so a test can compare the operator's output with it. One of the
    // spine loaders must have run first to set box.
    int32_t boxPoints() {
        EXPECT_EQ(cook(box), 3);
        return part(box).pointCount;
    }

    // Both stay -1 until spinesFor has run. loadOnGrid alone leaves them untouched.
    ZV_NodeId box = -1;
    ZV_NodeId spine = -1;
};

TEST_F(PathDeformCalls, LaysTheBoxAlongALine) {
    // The source is one unit wide and the spine 10 long. By default the box covers x from 0 to 1,
    // and with curve_endunit 0 it is stretched over the whole curve.
    const struct {
        const char* label;
        const char* parms;
        // With volume preserved, a tenfold stretch shrinks the cross-section by the square root of
        // 10, so 0.5 becomes 0.5 / 3.1622777 = 0.1581139. The rigid case keeps the length of 1 and
        // centres it on the curve's middle, x = 5, giving 4.5 to 5.5.
        float lo[3];
        float hi[3];
        float tolerance;
    } cases[] = {
        {"defaults: the curve's first tenth",
         R"("outputupos": 1)",
         {0, -0.5f, -0.5f},
         {1, 0.5f, 0.5f},
         1e-6f},
        {"fraction of the curve length", R"("curve_endunit": 0)", {0, -0.5f, -0.5f}, {10, 0.5f, 0.5f}, 1e-5f},
        {"preserved volume",
         R"("curve_endunit": 0, "preservevolume": 1)",
         {0, -0.1581139f, -0.1581139f},
         {10, 0.1581139f, 0.1581139f},
         1e-6f},
        {"rigid with an empty rigid group",
         R"("curve_endunit": 0, "rigid_enable": 1, "rigid_group": "")",
         {4.5f, -0.5f, -0.5f},
         {5.5f, 0.5f, 0.5f},
         1e-5f},
    };
    for (const auto& c : cases) {
        const ZV_NodeId op = loadOnLine(c.parms);
        ASSERT_EQ(cook(op), 3) << c.label << ": " << cookResult(op);
        // A single curve gives a single copy, so the point count must equal the source's. The
        // loader has pointed box at this case's own source.
        EXPECT_EQ(part(op).pointCount, boxPoints()) << c.label;
        const Extent e = extent(op);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(e.lo[k], c.lo[k], c.tolerance) << c.label << " axis " << k;
            EXPECT_NEAR(e.hi[k], c.hi[k], c.tolerance) << c.label << " axis " << k;
        }
    }
}

TEST_F(PathDeformCalls, WritesCurvePositionsFromZeroToATenth) {
    const ZV_NodeId op = loadOnLine(R"("outputupos": 1)");
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    const std::vector<float> u = pointValues<float>(op, "curvepos", ZV_STORAGETYPE_FLOAT);
    ASSERT_EQ(u.size(), static_cast<size_t>(boxPoints()));
    // The values are fractions of the curve, not distances: the box ends at x = 1 on a spine of
    // length 10, which gives 0.1.
    EXPECT_NEAR(*std::min_element(u.begin(), u.end()), 0.0f, 1e-7f);
    EXPECT_NEAR(*std::max_element(u.begin(), u.end()), 0.1f, 1e-7f);
}

TEST_F(PathDeformCalls, TwoSpinesGiveTwoNumberedCopies) {
    // The second spine is the first one raised by 5 in y, so the two copies should differ by that
    // shift alone.
    const ZV_NodeId op = loadOnSpines(R"("outputcurvenum": 1)", {{0, 0, 0, 10, 0, 0}, {0, 5, 0, 10, 5, 0}});
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    const std::vector<int32_t> num = pointValues<int32_t>(op, "curvenum", ZV_STORAGETYPE_INT);
    const size_t n = static_cast<size_t>(boxPoints());
    ASSERT_EQ(num.size(), 2 * n);
    const std::vector<float> p = positions(op);
    // Copies follow one another in curve order. Point n + 2, for example, belongs to curve 1 and
    // is compared with point 2 of the first copy.
    for (size_t i = 0; i < 2 * n; ++i) {
        EXPECT_EQ(num[i], i < n ? 0 : 1) << i;
        EXPECT_FLOAT_EQ(p[3 * i + 1], p[3 * (i % n) + 1] + (i < n ? 0.0f : 5.0f)) << i;
    }
}

TEST_F(PathDeformCalls, ClippingTheStartKeepsWideIntegersOnKeptPoints) {
    // 2^53 + 1 is the first positive integer a double cannot hold. Passed through a double it
    // would round to 2^53, and the source number worked out below would be -1 instead of 0.
    const int64_t first = (int64_t{1} << 53) + 1;
    // The negative offset puts part of the box before the spine's start at x = 0. This first cook
    // does not clip, so it keeps every point and serves as the reference.
    const ZV_NodeId extended = loadOnLine(R"("curve_posoffset": -0.05)");
    giveBoxIds(box, first);
    ASSERT_EQ(cook(extended), 3) << cookResult(extended);
    const std::vector<float> whole = positions(extended);
    const int64_t n = static_cast<int64_t>(whole.size() / 3);
    ASSERT_EQ(n, boxPoints());
    int inside = 0;
    for (int64_t i = 0; i < n; ++i) {
        inside += whole[3 * i] > 0.0f ? 1 : 0;
    }

    // Loading again replaces box, so the new source needs its ids as well. They start from the
    // same number, which lets both cooks be matched point by point.
    const ZV_NodeId clipped = loadOnLine(R"("curve_posoffset": -0.05, "startbehavior": 2)");
    giveBoxIds(box, first);
    ASSERT_EQ(cookWhole(clipped), 3) << cookResult(clipped);
    EXPECT_EQ(part(clipped).pointCount, 40);
    EXPECT_EQ(part(clipped).faceCount, 33);
    EXPECT_GE(extent(clipped).lo[0], 0.0f);
    const std::vector<int64_t> ids = pointValues<int64_t>(clipped, "id", ZV_STORAGETYPE_INT64);
    const std::vector<float> p = positions(clipped);
    // Points the clipping made lie on x = 0; the others are the box's own.
    int kept = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (p[3 * i] <= 0.0f) {
            continue;
        }
        ++kept;
        // Taking first away gives back the point's number in the source, which is also its index
        // in the reference positions.
        const int64_t source = ids[i] - first;
        ASSERT_TRUE(source >= 0 && source < n) << "point " << i << " id " << ids[i];
        for (int k = 0; k < 3; ++k) {
            // Compared without tolerance: clipping must leave a surviving point exactly where the
            // unclipped cook put it.
            EXPECT_EQ(p[3 * i + k], whole[3 * static_cast<size_t>(source) + k]) << "point " << i;
        }
    }
    EXPECT_GT(kept, 0);
    // As many points survive as the reference has beyond x = 0. The check above keeps two zero
    // counts from passing as a match.
    EXPECT_EQ(kept, inside);
}

TEST_F(PathDeformCalls, FailuresReachTheCookResult) {
    const struct {
        const char* parms;
        // False leaves the second input empty while the source stays connected, so the missing
        // spine alone causes that failure.
        bool spine;
        const char* message;
    } cases[] = {
        {"", false, "Not enough sources specified."},
        {R"("usepiece": 1, "pieceattrib": "part")", true, "Invalid piece attribute \"part\"."},
        {R"("outputupos": 1, "uposattrib": "P")", true, "Invalid attribute name \"P\"."},
        {R"("rigid_enable": 1, "rigid_group": "@nosuch=1")", true, "Unsupported group pattern: @nosuch=1"},
    };
    for (const auto& c : cases) {
        const ZV_NodeId op = c.spine ? loadOnLine(c.parms) : load("pathdeform", c.parms, true);
        EXPECT_EQ(cook(op), 4) << c.parms;
        // Searches for the message inside the result, because the composed text may hold more than
        // the message.
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos) << c.parms << ": " << cookResult(op);
    }
}

// A million-point grid has 3,992,004 vertices: one copy on each of 135
// curves asks for 538,920,540, past the copy bound, and fails on counts.
TEST_F(PathDeformCalls, TooManyCopiesFailBeforeBuildingThem) {
    const ZV_NodeId op = loadOnGrid(1000, 1000);
    std::vector<std::vector<float>> ends;
    for (int i = 0; i < 135; ++i) {
        const float y = static_cast<float>(i);
        ends.push_back({0, y, 0, 10, y, 0});
    }
    // The returned id is op again, so it is dropped. The call matters for wiring the 135 curves to
    // the second input.
    spinesFor(op, ends);
    EXPECT_EQ(cook(op), 4);
    EXPECT_NE(cookResult(op).find("Too many elements."), std::string::npos) << cookResult(op);
}

}  // namespace
