/*
 * Checks the parameters a Thicken node declares, without ever cooking it. The expected parameters
 * stand in one table, and a fixture builds an unconnected node whose parameter list is read back
 * and compared with that table: first names and order, then label, type, enclosing folder,
 * default, disable condition and layout flags of each entry. A second test sets values on the node
 * and reads them back to see which are clamped. A parameter added, renamed or moved in the node
 * needs the same change in the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/params/type_codes.h"
#include "sops/polygons/thicken.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

// One expected parameter. The type decides which default is compared: text for strings, neither
// for folders, value for the rest. A string row therefore needs a non-null text, while other rows
// leave it null.
struct Row {
    const char* name;
    const char* label;
    int32_t type;
    const char* folder;
    double value;      // numeric default
    const char* text;  // string default
    const char* disable;
    // Expected value of both joinNext and labelNone, which go together in this table.
    bool inlineToggle;
};

using params::kTypeFloat;
using params::kTypeFolder;
using params::kTypeMenu;
using params::kTypeString;
using params::kTypeToggle;

// Compared as text, not evaluated. The middleseamgrp row repeats these two conditions after the
// one for its own toggle.
constexpr const char* kMiddle = "{ both_directions == 0 } { dissolve_middle_edge == 1 }";

const Row kRows[] = {
    {"group", "Group", kTypeString, "", 0, "", "", false},
    {"grouptype", "Group Type", kTypeMenu, "", 0, nullptr, "", false},
    {"negate", "Invert Selection", kTypeToggle, "", 0, nullptr, "", false},
    {"fd_thicken", "Thicken", kTypeFolder, "", 0, nullptr, "", false},
    {"extrusionmode", "Extrusion Mode", kTypeMenu, "fd_thicken", 1, nullptr, "", false},
    {"depth", "Depth", kTypeFloat, "fd_thicken", 0.1, nullptr, "", false},
    {"both_directions", "Both Directions", kTypeToggle, "fd_thicken", 0, nullptr, "", false},
    {"dissolve_middle_edge", "Dissolve Middle Edge", kTypeToggle, "fd_thicken", 1, nullptr,
     "{ both_directions == 0 }", false},
    {"fd_normals", "Normals", kTypeFolder, "", 0, nullptr, "", false},
    {"type", "Add Normals to", kTypeMenu, "fd_normals", 1, nullptr, "", false},
    {"cuspangle", "Cusp Angle", kTypeFloat, "fd_normals", 60, nullptr, "", false},
    {"fd_outputgroups", "Output Groups", kTypeFolder, "", 0, nullptr, "", false},
    {"outputbackgrp", "outputbackgrp", kTypeToggle, "fd_outputgroups", 0, nullptr, "", true},
    {"backgrp", "Back Group", kTypeString, "fd_outputgroups", 0, "thickenBack", "{ outputbackgrp == 0 }",
     false},
    {"outputfrontgrp", "outputfrontgrp", kTypeToggle, "fd_outputgroups", 0, nullptr, "", true},
    {"frontgrp", "Front Group", kTypeString, "fd_outputgroups", 0, "thickenFront", "{ outputfrontgrp == 0 }",
     false},
    {"outputsidegrp", "outputsidegrp", kTypeToggle, "fd_outputgroups", 0, nullptr, "", true},
    {"sidegrp", "Side Group", kTypeString, "fd_outputgroups", 0, "thickenSide", "{ outputsidegrp == 0 }",
     false},
    {"outputbackseamgrp", "outputbackseamgrp", kTypeToggle, "fd_outputgroups", 0, nullptr, "", true},
    {"backseamgrp", "Back Seam Group", kTypeString, "fd_outputgroups", 0, "thickenBackSeam",
     "{ outputbackseamgrp == 0 }", false},
    {"outputfrontseamgrp", "outputfrontseamgrp", kTypeToggle, "fd_outputgroups", 0, nullptr, "", true},
    {"frontseamgrp", "Front Seam Group", kTypeString, "fd_outputgroups", 0, "thickenFrontSeam",
     "{ outputfrontseamgrp == 0 }", false},
    {"outputmiddleseamgrp", "outputmiddleseamgrp", kTypeToggle, "fd_outputgroups", 0, nullptr, kMiddle, true},
    {"middleseamgrp", "Middle Seam Group", kTypeString, "fd_outputgroups", 0, "thickenMiddleSeam",
     "{ outputmiddleseamgrp == 0 } { both_directions == 0 } { dissolve_middle_edge == 1 }", false},
};

// Starts at the parent, so a folder never reports itself, and climbs past ancestors of other
// types, such as folder sets. A negative parent index ends the climb and gives the empty name that
// top-level rows expect.
std::string folderOf(const params::ParmsList& list, int32_t i) {
    for (int32_t p = list.templateAt(i)->parent; p >= 0; p = list.templateAt(p)->parent) {
        if (list.templateAt(p)->type == kTypeFolder) {
            return std::string(list.templateAt(p)->name);
        }
    }
    return "";
}

class ThickenDeclarationTest : public testing::Test {
public:
    ThickenDeclarationTest() : node(3, TrackedString("thicken1"), &strings, 0) {}
    // Must stay declared before node, which is given its address: members are built in this order
    // and destroyed in reverse.
    StringsTable strings;
    Thicken node;
};

TEST_F(ThickenDeclarationTest, DeclaresTheTableInOrder) {
    const params::ParmsList& list = node.parms();
    std::vector<std::string> declared;
    for (int32_t i = 0; i < list.count(); ++i) {
        // The table has no rows for folder sets, so they are left out of the names; the loop
        // further down skips them because no row matches.
        if (list.templateAt(i)->type != params::kTypeFolderSet) {
            declared.emplace_back(list.templateAt(i)->name);
        }
    }
    std::vector<std::string> expected;
    for (const Row& row : kRows) {
        expected.emplace_back(row.name);
    }
    EXPECT_EQ(declared, expected);
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Template& t = *list.templateAt(i);
        const Row* row = nullptr;
        for (const Row& r : kRows) {
            row = t.name == r.name ? &r : row;
        }
        if (!row) {
            continue;
        }
        SCOPED_TRACE(row->name);
        EXPECT_EQ(t.label, row->label);
        EXPECT_EQ(t.type, row->type);
        EXPECT_EQ(folderOf(list, i), row->folder);
        if (row->type == kTypeString) {
            // Ends the test before index 0 is read from an empty list.
            ASSERT_EQ(t.stringDefaults.size(), 1u);
            EXPECT_EQ(t.stringDefaults[0], row->text);
        } else if (row->type != kTypeFolder) {
            ASSERT_EQ(t.defaults.size(), 1u);
            EXPECT_EQ(t.defaults[0], row->value);
        }
        EXPECT_EQ(t.disableWhen, row->disable);
        EXPECT_EQ(t.joinNext, row->inlineToggle);
        EXPECT_EQ(t.labelNone, row->inlineToggle);
    }
}

TEST_F(ThickenDeclarationTest, CuspAngleClampsDepthDoesNotAndTheInputIsLabelled) {
    // Above the limit: 200 is read back as 180, whereas the depth of 5 below, fifty times its
    // default, comes back unchanged.
    setParm(node, "cuspangle", 0, 200);
    EXPECT_EQ(node.findParm("cuspangle")->evalNumeric(0), 180);
    setParm(node, "depth", 0, 5);
    EXPECT_EQ(node.findParm("depth")->evalNumeric(0), 5);
    EXPECT_EQ(node.inputLabel(0), "Mesh To Add Thickness To");
}

}  // namespace
}  // namespace zv::sop_test
