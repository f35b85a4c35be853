// Graph documents whose parameters evaluate to NaN or an infinity, and ones
// whose finite values overflow single precision: every cook ends, done or
// failed with a text of its own, and a finite input keeps finite positions
// where the operator's arithmetic allows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "operator_document.h"

namespace {

struct DocumentCase {
    const char* type;
    const char* parm;
    // A curve feeds input 1 too.
    bool curve;
    // Also cooked with finite values near the float limit; the parameters
    // that size the output have bound tests of their own.
    bool nearLimit = true;
};

std::ostream& operator<<(std::ostream& out, const DocumentCase& c) {
    return out << c.type << " " << c.parm;
}

const DocumentCase kCases[] = {
    {"pathdeform", "uniformscale", true},
    {"pathdeform", "curve_posoffset", true},
    {"pathdeform", "curve_posend", true},
    {"pathdeform", "geo_capturestart", true},
    {"pathdeform", "geo_captureend", true},
    {"chain", "piecerotation", true},
    {"chain", "endpos", true},
    {"chain", "posoffset", true},
    {"chain", "curvelengthfrac", true, false},
    {"mountain", "clipmin", false},
    {"resample", "length", false},
    {"pointsfromvolume", "offset", false, false},
    {"remesh", "targetsize", false},
};

const char* const kExpressions[] = {"0/0", "1/0", "-1/0"};

class NonFiniteDocuments : public OperatorDocument {
protected:
    // "/obj/g/op" of the case's type fed by a box, and by a circle on input 1
    // when the case asks; the parameter's first component holds `value`.
    ZV_NodeId loadCase(const DocumentCase& c, const std::string& value) {
        std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/box", "type": "box"},)"
            R"({"path": "/obj/g/circle", "type": "circle"},)"
            R"({"path": "/obj/g/op", "type": ")" +
            std::string(c.type) + R"(", "parms": {")" + c.parm + R"(": )" + value +
            R"(}, "inputs": [{"input": 0, "from": "/obj/g/box", "output": 0})";
        if (c.curve) {
            doc += R"(, {"input": 1, "from": "/obj/g/circle", "output": 0})";
        }
        doc += "]}]}";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS) << doc;
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        return ids.back();
    }

    // The cook ends done, or failed with a text other than the generic one.
    void expectSoundCook(ZV_NodeId op, const std::string& what) {
        const int32_t state = cook(op);
        ASSERT_TRUE(state == 3 || state == 4) << what << ": state " << state;
        if (state == 4) {
            EXPECT_EQ(cookResult(op).find("Cook failed"), std::string::npos)
                << what << ": " << cookResult(op);
        }
    }
};

class NonFiniteExpressions : public NonFiniteDocuments, public testing::WithParamInterface<DocumentCase> {};

TEST_P(NonFiniteExpressions, GivingNanOrInfinityCookSoundly) {
    for (const char* expression : kExpressions) {
        const std::string value = std::string(R"({"expr": ")") + expression + R"("})";
        expectSoundCook(loadCase(GetParam(), value), value);
    }
}

INSTANTIATE_TEST_SUITE_P(Parms, NonFiniteExpressions, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DocumentCase>& info) {
                             return std::string(info.param.type) + "_" + info.param.parm;
                         });

TEST_F(NonFiniteDocuments, ValuesNearTheFloatLimitCookSoundly) {
    for (const DocumentCase& c : kCases) {
        if (!c.nearLimit) {
            continue;
        }
        for (const char* value : {"-1e30", "1e30", "-3e38", "3e38"}) {
            expectSoundCook(loadCase(c, value), std::string(c.type) + " " + c.parm + " " + value);
        }
    }
}

// Clipping ranges near the float limit keep the displaced box finite.
TEST_F(NonFiniteDocuments, MountainWithAHugeClippingRangeKeepsFinitePositions) {
    for (const char* clip : {"-1e20", "-1e30", "-3e38"}) {
        const ZV_NodeId op = load("mountain", std::string(R"("clipmin": )") + clip, true);
        ASSERT_EQ(cook(op), 3) << clip;
        ZV_PartInfo part{};
        ASSERT_EQ(zvGetPartInfo(session, op, 0, &part), ZV_RESULT_SUCCESS);
        ZV_AttributeInfo info{};
        info.owner = ZV_ATTROWNER_POINT;
        info.storage = ZV_STORAGETYPE_FLOAT;
        info.tupleSize = 3;
        std::vector<float> p(static_cast<size_t>(3 * part.pointCount));
        ASSERT_EQ(zvGetAttributeFloatData(session, op, 0, "P", &info, 3, p.data(), 0, part.pointCount),
                  ZV_RESULT_SUCCESS);
        ASSERT_FALSE(p.empty());
        for (const float v : p) {
            ASSERT_TRUE(std::isfinite(v)) << clip;
        }
    }
}

// A curve that a mountain with a huge clipping range displaced still guides
// the operators that follow it.
TEST_F(NonFiniteDocuments, CurvesFromAHugeClippingRangeGuideTheDeformers) {
    for (const char* type : {"pathdeform", "chain"}) {
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/box", "type": "box"}, {"path": "/obj/g/circle", "type": "circle"},)"
            R"({"path": "/obj/g/m", "type": "mountain", "parms": {"clipmin": -1e30},)"
            R"( "inputs": [{"input": 0, "from": "/obj/g/circle", "output": 0}]},)"
            R"({"path": "/obj/g/op", "type": ")" +
            std::string(type) +
            R"(", "inputs": [{"input": 0, "from": "/obj/g/box", "output": 0},)"
            R"( {"input": 1, "from": "/obj/g/m", "output": 0}]}]})";
        ASSERT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS);
        int32_t count = 0;
        ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        EXPECT_EQ(cook(ids.back()), 3) << type << ": " << cookResult(ids.back());
    }
}

}  // namespace
