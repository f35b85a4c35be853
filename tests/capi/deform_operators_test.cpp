// The deformers through the C API: their input labels and the failures their
// cook results compose.
#include <gtest/gtest.h>

#include <string>

#include "operator_document.h"

namespace {

using DeformOperators = OperatorDocument;

// Each row holds the operator type, its parameters as JSON members, whether its input is
// connected, the text given to load as c.pre, and a part of the message the cook must report. The
// "Not enough sources" rows are the ones left unconnected.
const FailureCase kDeformFailures[] = {
    {"matchsize", "", false, "", "Not enough sources specified."},
    {"matchsize", R"("justifytarget": 2, "size": [1, -1, 1], "doscale": 1, "scale_axis": 6)", true, "",
     "Unable to evaluate the scale: the measure ratio is negative."},
    {"matchsize", R"("stashxform": 1, "stashattrib": "2x")", true, "", "Invalid attribute name."},
    {"matchsize", R"("stashxform": 1, "stashattrib": "a-b")", true, "", "Invalid attribute name."},
    {"mountain", "", false, "", "Not enough sources specified."},
    {"mountain", "", true, R"("name1": "N", "class1": "detail", "size1": 3)",
     "Invalid data storage size for input value 'N'."},
};

// Every row loads its own document and must end in cook state 4. The message is searched for, not
// compared whole, because the composed result may hold more text around it.
TEST_F(DeformOperators, EveryFailureReachesTheCookResult) {
    for (const FailureCase& c : kDeformFailures) {
        const ZV_NodeId op = load(c.type, c.parms, c.connected, c.pre);
        EXPECT_EQ(cook(op), 4) << c.type << " " << c.parms;
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos)
            << c.type << " " << c.parms << ": " << cookResult(op);
    }
}

// With an input and no parameters set, the same two types must cook to state 3, so the failures
// above come from their rows and not from the defaults.
TEST_F(DeformOperators, DefaultsCookOnABox) {
    for (const char* type : {"matchsize", "mountain"}) {
        const ZV_NodeId op = load(type, "", true);
        EXPECT_EQ(cook(op), 3) << type << ": " << cookResult(op);
    }
}

TEST_F(DeformOperators, InputLabels) {
    const ZV_NodeId match = load("matchsize", "", true);
    EXPECT_EQ(inputLabel(match, 0), "Geometry to move and resize");
    EXPECT_EQ(inputLabel(match, 1), "Geometry whose Bounding Box is to be matched");
    EXPECT_EQ(inputLabel(match, 2), "<none>");
    const ZV_NodeId mountain = load("mountain", "", true);
    EXPECT_EQ(inputLabel(mountain, 0), "Sub-Network Input #1");
    EXPECT_EQ(inputLabel(mountain, 1), "<none>");
}

}  // namespace
