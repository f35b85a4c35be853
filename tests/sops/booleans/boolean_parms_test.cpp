#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using namespace params;

std::string str(const TrackedString& s) {
    return std::string(s);
}

struct Row {
    std::string name;
    std::string label;
    int32_t type;
    std::vector<double> defaults;  // numeric defaults, or empty
    std::string text = "";         // string default
    bool joins = false;
    bool unlabelled = false;
    std::string disable = "";
    std::string hide = "";
    bool ranged = false;
    double min = 0;
    double max = 0;
};

constexpr const char* kA3 = "{ booleanop == seam } { booleanop == detect } { booleanop == resolve }";
constexpr const char* kDR3 = "{ booleanop == detect } { booleanop == resolve } { booleanop == seam }";
constexpr const char* kDR = "{ booleanop == detect } { booleanop == resolve }";

Row folder(const char* name, const char* label) {
    return {name, label, kTypeFolder, {}};
}
Row toggle(const char* name, const char* label, bool on, const char* hide = "") {
    return {name, label, kTypeToggle, {on ? 1.0 : 0.0}, "", false, false, "", hide};
}
Row pairToggle(const std::string& name, const char* disable, const char* hide) {
    return {name, name, kTypeToggle, {0}, "", true, true, disable, hide};
}
Row text(const char* name, const char* label, const char* value, const std::string& disable = "",
         const char* hide = "") {
    return {name, label, kTypeString, {}, value, false, false, disable, hide};
}
Row menu(const char* name, const char* label, double value, const char* hide = "", bool joins = false,
         bool unlabelled = false) {
    return {name, label, kTypeMenu, {value}, "", joins, unlabelled, "", hide};
}

std::vector<Row> expectedRows() {
    const char* notSeam = "{ booleanop != seam }";
    const char* notCustom = "{ booleanop != custom }";
    const char* notDetect = "{ booleanop != detect }";
    std::vector<Row> rows = {
        folder("inputa", "Set A"),
        text("agroup", "Group", ""),
        menu("asurface", "Treat As", 0, "", true),
        toggle("resolvea", "Resolve Self-intersections", true),
        folder("inputb", "Set B"),
        text("bgroup", "Group", ""),
        menu("bsurface", "Treat As", 0, "", true),
        toggle("resolveb", "Resolve Self-intersections", true),
        folder("output", "Output Geometry"),
        menu("booleanop", "Operation", 0, "", true),
        menu("subtractchoices", "Subtract Choices", 0, "{ booleanop != subtract }", true, true),
        menu("shatterchoices", "Shatter Choices", 0, "{ booleanop != shatter }", true, true),
        toggle("opencurvesonly", "Only Use Open Curves", true, notSeam),
        toggle("generateaaseams", "Generate A-A Seams", true, notSeam),
        toggle("generatebbseams", "Generate B-B Seams", true, notSeam),
        toggle("generateabseams", "Generate A-B Seams", true, notSeam),
        {"adepth",
         "A Depth Min/Max",
         kTypeInt,
         {1, 1000},
         "",
         false,
         false,
         "{ windingop == brange }",
         notCustom,
         true,
         0,
         10},
        {"bdepth",
         "B Depth Min/Max",
         kTypeInt,
         {1, 1000},
         "",
         false,
         false,
         "{ windingop == arange }",
         notCustom,
         true,
         0,
         10},
        menu("windingop", "Output Pieces Matching", 0, notCustom),
        toggle("mergenbrs", "Merge Adjacent Pieces", false, notCustom),
        menu("detriangulate", "Detriangulate", 2, kA3),
        toggle("removeinlinepoints", "Assume Seam Polygons Are Flat", true,
               "{ booleanop == seam } { booleanop == detect } { booleanop == resolve } { detriangulate != "
               "all }"),
        toggle("uniqueseams", "Unique Points Along Seams", false, kA3),
        toggle("correctnormals", "Correct Normals on Reversed Faces", true, kA3),
    };
    const char* detect[][3] = {{"axapolys", "AxA Polygons", "axapolys"},
                               {"axbpolys", "AxB Polygons", "axbpolys"},
                               {"axalist", "AxA List", "axalist"},
                               {"axblist", "AxB List", "axblist"}};
    auto off = [](const std::string& toggleName, const char* more = "") {
        return "{ " + toggleName + " == 0 }" + more;
    };
    for (const auto& d : detect) {
        const std::string t = std::string("use") + d[0];
        rows.push_back(pairToggle(t, "", notDetect));
        rows.push_back(text(d[0], d[1], d[2], off(t), notDetect));
    }
    rows.push_back(toggle("collapsetinyedges", "Collapse Tiny Seam-Adjacent Edges", true, kDR3));
    rows.push_back({"lengththreshold",
                    "Edge Length Threshold",
                    kTypeFloat,
                    {0.00001},
                    "",
                    false,
                    false,
                    "{ collapsetinyedges == 0 }",
                    kDR3,
                    true,
                    0,
                    10});
    rows.push_back(folder("outputprimgroups", "Output Primitive Groups"));
    struct Out {
        const char* name;
        const char* label;
        const char* value;
        const char* toggleDisable;
        const char* hide;
    };
    const Out outputs[] = {
        {"apolys", "A Polygons", "apolys", kA3, "{ bsurface == solid }"},
        {"ainsideb", "A Inside B", "ainsideb", kA3, "{ bsurface == surface }"},
        {"aoutsideb", "A Outside B", "aoutsideb", kA3, "{ bsurface == surface }"},
        {"bpolys", "B Polygons", "bpolys", kA3, "{ asurface == solid }"},
        {"binsidea", "B Inside A", "binsidea", kA3, "{ asurface == surface }"},
        {"boutsidea", "B Outside A", "boutsidea", kA3, "{ asurface == surface }"},
        {"aboverlap", "Overlap", "aboverlap", kA3, ""},
        {"aonlypieces", "A-Only Pieces", "apieces", "",
         "{ asurface == surface } { booleanop != subtract booleanop != shatter } { booleanop == subtract "
         "subtractchoices != both } { booleanop == shatter shatterchoices == bpieces }"},
        {"bonlypieces", "B-Only Pieces", "bpieces", "",
         "{ bsurface == surface } { booleanop != subtract booleanop != shatter } { booleanop == subtract "
         "subtractchoices != both } { booleanop == shatter shatterchoices == apieces }"},
        {"abpieces", "A-B Pieces", "abpieces", "",
         "{ bsurface == surface asurface == surface } { booleanop != shatter }"},
        {"reversedpolys", "Reversed Faces", "reversed", "",
         "{ bsurface == surface asurface == surface } { booleanop != shatter booleanop != subtract }"},
    };
    for (const Out& o : outputs) {
        const std::string t = std::string("use") + o.name;
        rows.push_back(pairToggle(t, o.toggleDisable, o.hide));
        rows.push_back(text(o.name, o.label, o.value, off(t), o.hide));
    }
    rows.push_back(folder("outputedgegroups", "Output Edge Groups"));
    const char* seams[][3] = {{"aaseamedges", "A-A Seams", "aseams"},
                              {"bbseamedges", "B-B Seams", "bseams"},
                              {"abseamedges", "A-B Seams", "abseams"}};
    for (const auto& s : seams) {
        const std::string t = std::string("use") + s[0];
        rows.push_back(pairToggle(t, kDR, ""));
        rows.push_back(text(s[0], s[1], s[2], off(t, " { booleanop == detect } { booleanop == resolve }")));
    }
    return rows;
}

class BooleanParms : public testing::Test {
protected:
    StringsTable strings;
    Boolean node{1, TrackedString("boolean1"), &strings, 0};

    bool holds(const char* condition) const { return node.parms().evalCondition(condition); }
    const Template& templ(const char* name) const {
        for (int32_t i = 0; i < node.parms().count(); ++i) {
            if (node.parms().templateAt(i)->name == name) {
                return *node.parms().templateAt(i);
            }
        }
        ADD_FAILURE() << name;
        return *node.parms().templateAt(0);
    }
};

TEST_F(BooleanParms, DeclaresSixtyFourRowsAndTheirFolderSets) {
    const std::vector<Row> rows = expectedRows();
    ASSERT_EQ(rows.size(), 64u);
    ASSERT_EQ(node.parms().count(), 69);
    size_t r = 0;
    for (int32_t i = 0; i < node.parms().count(); ++i) {
        const Template& t = *node.parms().templateAt(i);
        if (t.type == kTypeFolderSet) {
            ASSERT_LT(r, rows.size());
            EXPECT_EQ(rows[r].type, kTypeFolder) << t.name;
            EXPECT_EQ(str(t.name), rows[r].name + "_folders");
            EXPECT_EQ(t.folderKind, kFolderSimple) << t.name;
            continue;
        }
        ASSERT_LT(r, rows.size());
        const Row& row = rows[r++];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(str(t.name), row.name);
        EXPECT_EQ(str(t.label), row.label);
        EXPECT_EQ(t.type, row.type);
        EXPECT_EQ(t.joinNext, row.joins);
        EXPECT_EQ(t.labelNone, row.unlabelled);
        EXPECT_EQ(str(t.disableWhen), row.disable);
        EXPECT_EQ(str(t.hideWhen), row.hide);
        EXPECT_EQ(t.hasRange, row.ranged);
        if (row.ranged) {
            EXPECT_EQ(t.min, row.min);
            EXPECT_EQ(t.max, row.max);
            EXPECT_EQ(t.minStrict, 0);
            EXPECT_EQ(t.maxStrict, 0);
        }
        if (row.type == kTypeFolder) {
            EXPECT_EQ(t.folderKind, kFolderSimple);
            continue;
        }
        const Parm* parm = node.findParm(row.name.c_str());
        ASSERT_NE(parm, nullptr);
        if (row.type == kTypeString) {
            EXPECT_EQ(str(parm->getString(0)), row.text);
        } else {
            ASSERT_EQ(t.size, static_cast<int32_t>(row.defaults.size()));
            for (size_t c = 0; c < row.defaults.size(); ++c) {
                EXPECT_EQ(parm->evalNumeric(static_cast<int32_t>(c)), row.defaults[c]);
            }
        }
    }
    EXPECT_EQ(r, rows.size());
}

TEST_F(BooleanParms, MenusStoreTheirValues) {
    struct Entry {
        int32_t value;
        const char* token;
        const char* label;
    };
    const struct {
        const char* name;
        std::vector<Entry> entries;
    } menus[] = {
        {"asurface", {{0, "solid", "Solid"}, {1, "surface", "Surface"}}},
        {"bsurface", {{0, "solid", "Solid"}, {1, "surface", "Surface"}}},
        {"booleanop",
         {{0, "union", "Union"},
          {1, "intersect", "Intersect"},
          {2, "subtract", "Subtract"},
          {3, "shatter", "Shatter"},
          {4, "custom", "Custom"},
          {6, "seam", "Seam"},
          {8, "detect", "Detect"},
          {9, "resolve", "Resolve"}}},
        {"subtractchoices", {{0, "aminusb", "A - B"}, {1, "bminusa", "B - A"}, {2, "both", "Both"}}},
        {"shatterchoices",
         {{0, "apieces", "Pieces of A"}, {1, "bpieces", "Pieces of B"}, {2, "both", "Both"}}},
        {"windingop",
         {{0, "arange", "A Range"},
          {1, "brange", "B Range"},
          {2, "and", "Both"},
          {3, "or", "At Least One"},
          {4, "xor", "Exactly One"}}},
        {"detriangulate",
         {{0, "none", "No Polygons"},
          {1, "unchanged", "Only Unchanged Polygons"},
          {2, "all", "All Polygons"}}},
    };
    for (const auto& m : menus) {
        const Template& t = templ(m.name);
        ASSERT_TRUE(t.hasMenu) << m.name;
        ASSERT_EQ(t.menu.size(), m.entries.size()) << m.name;
        for (size_t i = 0; i < m.entries.size(); ++i) {
            EXPECT_EQ(t.menu[i].value, m.entries[i].value) << m.name << " " << i;
            EXPECT_EQ(str(t.menu[i].token), m.entries[i].token) << m.name << " " << i;
            EXPECT_EQ(str(t.menu[i].label), m.entries[i].label) << m.name << " " << i;
        }
    }
}

TEST_F(BooleanParms, ConditionsFollowTheStoredValues) {
    const struct {
        const char* token;
        double stored;
    } operations[] = {{"seam", 6}, {"detect", 8}, {"resolve", 9}, {"subtract", 2}};
    for (const auto& op : operations) {
        node.findParm("booleanop")->setNumeric(0, op.stored);
        EXPECT_TRUE(holds((std::string("{ booleanop == ") + op.token + " }").c_str())) << op.token;
        EXPECT_EQ(node.findParm("booleanop")->evalNumeric(0), op.stored);
    }
    EXPECT_FALSE(holds(templ("subtractchoices").hideWhen.c_str()));
    node.findParm("booleanop")->setNumeric(0, 0);
    EXPECT_TRUE(holds(templ("subtractchoices").hideWhen.c_str()));

    EXPECT_FALSE(holds(templ("removeinlinepoints").hideWhen.c_str()));
    node.findParm("detriangulate")->setNumeric(0, 0);
    EXPECT_TRUE(holds(templ("removeinlinepoints").hideWhen.c_str()));

    // Every group name starts disabled and follows its toggle.
    int pairs = 0;
    for (int32_t i = 0; i + 1 < node.parms().count(); ++i) {
        const Template& t = *node.parms().templateAt(i);
        if (t.type != kTypeToggle || !t.labelNone) {
            continue;
        }
        const Template& name = *node.parms().templateAt(i + 1);
        EXPECT_TRUE(holds(name.disableWhen.c_str())) << name.name;
        node.findParm(t.name.c_str())->setNumeric(0, 1);
        EXPECT_FALSE(holds(name.disableWhen.c_str())) << name.name;
        ++pairs;
    }
    EXPECT_EQ(pairs, 18);
}

TEST_F(BooleanParms, DepthsAndThresholdAcceptValuesBeyondTheirSliders) {
    node.findParm("adepth")->setNumeric(1, 50);
    node.findParm("bdepth")->setNumeric(0, -3);
    node.findParm("lengththreshold")->setNumeric(0, 25);
    EXPECT_EQ(node.findParm("adepth")->evalNumeric(1), 50);
    EXPECT_EQ(node.findParm("bdepth")->evalNumeric(0), -3);
    EXPECT_EQ(node.findParm("lengththreshold")->evalNumeric(0), 25);
}

TEST_F(BooleanParms, InputLabels) {
    EXPECT_EQ(str(node.inputLabel(0)), "Geometry A");
    EXPECT_EQ(str(node.inputLabel(1)), "Geometry B");
    EXPECT_EQ(str(node.inputLabel(2)), "Input 3");
    EXPECT_EQ(node.inputCount(), 2);
}

}  // namespace
}  // namespace zv
