// The ray and texture operators through the C API: their messages and the
// attributes their cooks write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "operator_document.h"

namespace {

// Checks the ray and texture operators by cooking small graphs and reading back point attributes.
// Failures come from a table whose rows are loaded, cooked and matched against the cook result.
// The success tests load a graph, require a cook state of 3, and only then read attributes through
// a helper that first checks their existence and tuple size.
class RayTextureCalls : public OperatorDocument {
protected:
    // A 10 x 10 grid lifted to y = 1 on input 0 of a ray node projecting down
    // onto a grid at y = 0 that carries a detail attribute "dd" of 2.5.
    ZV_NodeId loadRay(const std::string& parms) {
        // parms is pasted after a trailing comma, so it must hold at least one entry for the
        // document to stay valid JSON.
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/pts", "type": "grid", "parms": {"t": [0, 1, 0]}},)"
            R"({"path": "/obj/g/col", "type": "grid", "parms": {"size": [20, 20]}},)"
            R"({"path": "/obj/g/pre", "type": "attribcreate", "parms": {"name1": "dd", "class1": "detail",)"
            R"( "value1v": [2.5, 0, 0, 0]}, "inputs": [{"input": 0, "from": "/obj/g/col", "output": 0}]},)"
            R"({"path": "/obj/g/op", "type": "ray", "parms": {"dirmethod": 0, "dir": [0, -1, 0], )" +
            parms +
            R"(}, "inputs": [{"input": 0, "from": "/obj/g/pts", "output": 0},)"
            R"( {"input": 1, "from": "/obj/g/pre", "output": 0}]}]})";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS) << doc;
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        // The operator is written last in the document and is taken as the last id composed.
        return ids.back();
    }

    std::vector<float> pointFloats(ZV_NodeId node, const char* name, int32_t tuple) {
        ZV_PartInfo part{};
        EXPECT_EQ(zvGetPartInfo(session, node, 0, &part), ZV_RESULT_SUCCESS);
        ZV_AttributeInfo info{};
        // The description queried here is passed on to the read, so the attribute's storage comes
        // from the node and is not assumed. A mismatch is recorded but does not stop the read.
        EXPECT_EQ(zvGetAttributeInfo(session, node, 0, name, ZV_ATTROWNER_POINT, &info), ZV_RESULT_SUCCESS);
        EXPECT_EQ(info.exists, 1) << name;
        EXPECT_EQ(info.tupleSize, tuple) << name;
        std::vector<float> out(static_cast<size_t>(tuple * part.pointCount));
        EXPECT_EQ(
            zvGetAttributeFloatData(session, node, 0, name, &info, tuple, out.data(), 0, part.pointCount),
            ZV_RESULT_SUCCESS);
        return out;
    }
};

// The ray appears twice because it needs two inputs: it fails with the same message whether its
// first one is connected or not. The other names are refused for starting with a digit or
// containing a space.
const FailureCase kFailures[] = {
    {"ray", "", true, "", "Not enough sources specified."},
    {"ray", "", false, "", "Not enough sources specified."},
    {"texture", "", false, "", "Not enough sources specified."},
    {"texture", R"("uvattrib": "2uv")", true, "", "Invalid attribute specification: \"2uv\"."},
    {"texture", R"("uvattrib": "u v", "type": 9)", true, "", "Invalid attribute specification: \"u v\"."},
};

TEST_F(RayTextureCalls, Failures) {
    for (const FailureCase& c : kFailures) {
        const ZV_NodeId op = load(c.type, c.parms, c.connected, c.pre);
        EXPECT_EQ(cook(op), 4) << c.type << " " << c.parms;
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos) << c.type << ": " << cookResult(op);
    }
}

TEST_F(RayTextureCalls, RayHitsWriteCoordinatesNormalsAndImports) {
    const ZV_NodeId op =
        loadRay(R"("useprimuvwattrib": 1, "putnml": 1, "getptattribs": 1, "detailattribnames": "dd")");
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    const std::vector<float> uvw = pointFloats(op, "hitprimuv", 3);
    const std::vector<float> normals = pointFloats(op, "N", 3);
    const std::vector<float> imported = pointFloats(op, "dd", 1);
    // 100 points of three components. This is fatal because the loop below indexes the arrays by
    // these counts.
    ASSERT_EQ(uvw.size(), 300u);
    for (size_t p = 0; p < 100; ++p) {
        EXPECT_GE(uvw[3 * p], 0.0f);
        EXPECT_LE(uvw[3 * p], 1.0f);
        EXPECT_GE(uvw[3 * p + 1], 0.0f);
        EXPECT_LE(uvw[3 * p + 1], 1.0f);
        // The target's faces are flat, so two coordinates in the range 0 to 1 place the hit and
        // the third is 0.
        EXPECT_EQ(uvw[3 * p + 2], 0.0f);
        // The target lies flat at y = 0, so its unit normal is along y. The absolute value accepts
        // either direction.
        EXPECT_FLOAT_EQ(std::abs(normals[3 * p + 1]), 1.0f);
        // One detail value reaches every point. It can be compared exactly because 2.5 has an
        // exact binary form.
        EXPECT_EQ(imported[p], 2.5f);
    }
}

TEST_F(RayTextureCalls, TextureGivesAGridItsCoordinates) {
    const ZV_NodeId op = load("texture", R"("coord": 1)", true);
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    const std::vector<float> uv = pointFloats(op, "uv", 3);
    // The bounds start at the opposite ends of the expected range, so an empty array fails both
    // checks below. Only the first component of each coordinate is examined.
    float lo = 1;
    float hi = 0;
    for (size_t p = 0; p < uv.size() / 3; ++p) {
        lo = std::min(lo, uv[3 * p]);
        hi = std::max(hi, uv[3 * p]);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
}

}  // namespace
