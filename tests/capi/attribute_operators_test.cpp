// The attribute operators through the C API: documents that make each of
// their failures, and a multi-instance AttribCreate through save and load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operator_document.h"

namespace {

using AttributeOperators = OperatorDocument;

// Each row gives the operator type, its parameters as a piece of JSON, whether an input is
// connected, parameters for the geometry before it, and the expected message. The unconnected rows
// test the missing input. The fourth column is filled once, where the operator needs an attribute
// that is not numeric. In the row for P the size 4 clashes with the 3 components P already has.
const FailureCase kFailures[] = {
    {"attribcreate", "", false, "", "Not enough sources specified."},
    {"attribcreate", R"("name1": "2d")", true, "", "Invalid attribute name."},
    {"attribcreate", R"("name1": "a", "type1": "floatarray")", true, "",
     "Array and dictionary attributes are not supported yet."},
    {"attribcreate", R"("name1": "P", "size1": 4, "existing1": "error")", true, "",
     "Existing attribute[0] 'P': Mis-matched attribute size"},
    {"attribcreate", R"("name1": "big", "size1": 300000000)", true, "", "Too many elements."},
    {"attribcreate", R"("name1": "a", "group": "@x")", true, "", "Unsupported group pattern: @x"},
    {"attribrandomize", "", false, "", "Not enough sources specified."},
    {"attribrandomize", R"("distribution": "constant")", true, "",
     "Only the Uniform (Continuous) distribution is supported yet."},
    {"attribrandomize", R"("name": "a b")", true, "", "Invalid attribute name."},
    {"attribrandomize", "", true, R"("name1": "Cd", "type1": "index")",
     "Attribute Randomize works on numeric attributes only."},
    {"attribrandomize", R"("group": "@x")", true, "", "Unsupported group pattern: @x"},
    {"attribdelete", "", false, "", "Not enough sources specified."},
    {"attribpromote", "", false, "", "Not enough sources specified."},
    {"attribpromote", R"("inname": "P", "outclass": "primitive", "method": "array")", true, "",
     "Array of All is not supported: array attributes are not available."},
    {"attribpromote", R"("inname": "P", "usepieceattrib": 1, "pieceattrib": "P")", true, "",
     "Invalid piece attribute type."},
    {"color", "", false, "", "Not enough sources specified."},
    {"color", R"("group": "@x")", true, "", "Unsupported group pattern: @x"},
    {"color_gradient", "", false, "", "Not enough sources specified."},
    {"color_gradient", R"("group": "@x")", true, "", "Unsupported group pattern: @x"},
};

TEST_F(AttributeOperators, EveryFailureReachesTheCookResult) {
    for (const FailureCase& c : kFailures) {
        // Each row loads a document of its own, so a failure in one row does not carry over to the
        // next.
        const ZV_NodeId op = load(c.type, c.parms, c.connected, c.pre);
        // Cook state 4 is a failed cook, while 3 is a successful one.
        EXPECT_EQ(cook(op), 4) << c.type << " " << c.parms;
        // The message is searched for inside the cook result, so text around it does not matter.
        EXPECT_NE(cookResult(op).find(c.message), std::string::npos)
            << c.type << " " << c.parms << ": " << cookResult(op);
    }
}

// Empty parameters leave each operator at its defaults, which must be enough to cook with an input
// connected. Both spellings of the gradient type have to load.
TEST_F(AttributeOperators, EveryOperatorCooksItsDefaultsOnABox) {
    for (const char* type : {"attribcreate", "attribrandomize", "attribdelete", "attribpromote", "color",
                             "color_gradient", "ext::color_gradient"}) {
        const ZV_NodeId op = load(type, "", true);
        EXPECT_EQ(cook(op), 3) << type << ": " << cookResult(op);
    }
}

TEST_F(AttributeOperators, TwoAttribCreateInstancesSurviveSaveAndLoad) {
    // Parameters of an instance carry its number as a suffix. With numattr 2 the second instance
    // gets its own name and class, while the first keeps the default class.
    const ZV_NodeId op = load(
        "attribcreate", R"("numattr": 2, "name1": "first", "name2": "second", "class2": "detail")", true);
    ASSERT_EQ(cook(op), 3) << cookResult(op);
    const std::string document = saved();
    EXPECT_NE(document.find("\"numattr\": 2"), std::string::npos) << document;
    EXPECT_NE(document.find("\"second\""), std::string::npos) << document;

    ASSERT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS);
    // Saving again right after the load must give the identical text, which covers parameters that
    // are not looked up by name here.
    EXPECT_EQ(saved(), document);
    int32_t count = 0;
    // The list is composed first and its count sizes the buffer for the copy. The ids are fetched
    // again because op belongs to the graph before the load.
    ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    // The operator is taken to be the last node listed. The list must not be empty here, as back()
    // needs at least one element.
    ASSERT_EQ(cook(ids.back()), 3);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, ids.back(), 0, &part), ZV_RESULT_SUCCESS);
    std::vector<std::string> names;
    // The two attributes have different classes, so the names are collected from two owners, 1 and
    // 3, into one list.
    for (const int32_t owner : {1, 3}) {
        // A count of zero would leave no buffer to fill, so the test stops here in that case.
        ASSERT_GT(part.attributeCounts[owner], 0);
        std::vector<int32_t> handles(static_cast<size_t>(part.attributeCounts[owner]), -1);
        ASSERT_EQ(zvGetAttributeNames(session, ids.back(), 0, owner, handles.data(),
                                      static_cast<int32_t>(handles.size())),
                  ZV_RESULT_SUCCESS);
        for (const int32_t h : handles) {
            // The call returns string handles, which have to be resolved to text before they can
            // be compared.
            names.push_back(text(h));
        }
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "first"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "second"), names.end());
}

}  // namespace
