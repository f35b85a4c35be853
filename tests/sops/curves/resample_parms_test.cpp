/*
 * Checks the parameters a new Resample node declares against a table written out by hand: order,
 * names, labels, types, defaults and the text of the disable conditions. The test walks the node's
 * list and the table by the same index, so a parameter added or moved in the node needs the same
 * change in the table. Nothing is cooked here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/resample.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// One expected parameter. String rows put their default in value and leave defaults empty, the
// others do the reverse, and the test reads only the field that fits the type.
struct ResampleDeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* value;
    const char* disableWhen;
    bool joinNext;
};

// Shared by last and randomshift. The test compares conditions as text, so the order of terms and
// the spacing have to match the node's declaration exactly.
constexpr const char* kShift =
    "{ dolength == 0 } { edge == 1 } { dolength == 1 edge == 0 measure == arc method == dist allequal == 1 }";

const ResampleDeclaredParm kResampleParms[] = {
    {"group", "Group", kString, {}, "", "", false},
    {"maintainprimorder", "Maintain Primitive Order", kToggle, {0}, "", "", false},
    {"lod", "Level of Detail", kFloat, {1}, "", "", false},
    {"edge", "Resample by Polygon Edge", kToggle, {0}, "", "", false},
    {"method", "Method", kMenu, {0}, "", "", false},
    {"measure", "Measure", kMenu, {0}, "", "", false},
    {"dolength", "Maximum Segment Length", kToggle, {1}, "", "", false},
    {"length", "Length", kFloat, {0.1}, "", "{ dolength == 0 }", false},
    {"dosegs", "Maximum Segments", kToggle, {0}, "", "", false},
    {"segs", "Segments", params::kTypeInt, {10}, "", "{ dosegs == 0 }", false},
    {"useattribs", "Allow Primitive Attributes to Override Parameters", kToggle, {1}, "", "", false},
    {"allequal",
     "Even Last Segment Same Length",
     kToggle,
     {1},
     "",
     "{ dolength == 0 } { edge == 1 } { measure != arc } { method != dist }",
     false},
    {"last", "Maintain Last Vertex", kToggle, {0}, "", kShift, false},
    {"randomshift", "Randomize First Segment Length", kToggle, {0}, "", kShift, false},
    {"onlypoints", "Create Only Points", kToggle, {0}, "", "", false},
    {"treatpolysas", "Treat Polygons As", kMenu, {0}, "", "", false},
    {"outputsubdpoly", "Output as Polygon Curves to be Subdivided Later", kToggle, {0}, "", "", false},
    {"doptdistattr", "Create Segment Distance Point Attribute", kToggle, {0}, "", "", true},
    {"ptdistattr", "Distance Attribute", kString, {}, "ptdist", "{ doptdistattr == 0 }", false},
    {"dotangentattr", "Create Tangent Point Attribute", kToggle, {0}, "", "", true},
    {"tangentattr", "Tangent Attribute", kString, {}, "tangentu", "{ dotangentattr == 0 }", false},
    {"docurveuattr", "Create Curve U Point Attribute", kToggle, {0}, "", "", true},
    {"curveuattr", "Curve U Attribute", kString, {}, "curveu", "{ docurveuattr == 0 }", false},
    {"docurvenumattr", "Create Curve Number Point Attribute", kToggle, {0}, "", "", true},
    {"curvenumattr", "Curve Number Attribute", kString, {}, "curvenum", "{ docurvenumattr == 0 }", false},
};

TEST(ResampleParms, DeclaresItsParametersInOrder) {
    StringsTable strings;
    Resample node{1, TrackedString("resample1"), &strings, 0};
    const params::ParmsList& list = node.parms();
    // Stops the test before the loop can index past the table, which has 25 rows. The number is
    // separate from the table and has to change with it.
    ASSERT_EQ(list.count(), 25);
    for (int32_t i = 0; i < list.count(); ++i) {
        const ResampleDeclaredParm& e = kResampleParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), e.value) << e.name;
        } else {
            // The vectors have to agree in length as well as in values, so a parameter with an
            // extra component fails too.
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, "") << e.name;
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        // One flag covers two properties: the four toggles joined to the next field, such as
        // doptdistattr before ptdistattr, also have labelNone set.
        EXPECT_EQ(t->labelNone, e.joinNext) << e.name;
    }
    EXPECT_EQ(node.inputCount(), 1);
    EXPECT_EQ(node.outputCount(), 1);
}

}  // namespace
}  // namespace zv
