#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

constexpr const char* kA = "{ hasinput(1) == 1 } { vprims != \"\" }";
constexpr const char* kB = "{ hasinput(1) == 1 } { vprims != \"\" } { force == 0 }";
constexpr const char* kC = "{ hasinput(1) == 1 } { vprims != \"\" } { skinops == all }";

struct DeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    double value;
    bool joinNext;
    bool labelNone;
    const char* disableWhen;
    std::vector<const char*> tokens;
    std::vector<const char*> labels;
};

const DeclaredParm kParms[] = {
    {"uprims", "U Cross-sections", kString, 0, false, false, "", {}, {}},
    {"vprims", "V Cross-sections", kString, 0, false, false, "", {}, {}},
    {"surftype",
     "Connectivity",
     kMenu,
     4,
     false,
     false,
     "",
     {"rows", "cols", "rowcol", "triangles", "quads", "alttriangles", "revtriangles"},
     {"Rows", "Columns", "Rows and Columns", "Triangles", "Quadrilaterals", "Alternating Triangles",
      "Reverse Triangles"}},
    {"keepshape", "Preserve Shape", kToggle, 0, false, false, "", {}, {}},
    {"closev",
     "V Wrap",
     kMenu,
     0,
     false,
     false,
     kA,
     {"nonewv", "wv", "ifprimwv"},
     {"Off", "On", "If primitive does"}},
    {"force", "Use V Order", kToggle, 0, true, true, kA, {}, {}},
    {"orderv", "V Order", kInt, 4, false, false, kB, {}, {}},
    {"skinops",
     "Skin",
     kMenu,
     0,
     false,
     false,
     kA,
     {"all", "group", "skip"},
     {"All primitives", "Groups of N primitives", "Skip every Nth primitive"}},
    {"inc", "N", kInt, 2, false, false, kC, {}, {}},
    {"prim", "Keep Primitives", kToggle, 0, false, false, "", {}, {}},
    {"polys", "Output Polygons", kToggle, 1, false, false, "", {}, {}},
};

class SkinParms : public testing::Test {
protected:
    StringsTable strings;
    Skin node{1, TrackedString("skin1"), &strings, 0};
};

TEST_F(SkinParms, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = node.parms();
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(kParms)));
    for (int32_t i = 0; i < list.count(); ++i) {
        const DeclaredParm& e = kParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        EXPECT_EQ(t->size, 1) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), "") << e.name;
        } else {
            EXPECT_EQ(p->evalNumeric(0), e.value) << e.name;
        }
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, "") << e.name;
        ASSERT_EQ(t->menu.size(), e.tokens.size()) << e.name;
        for (size_t k = 0; k < e.tokens.size(); ++k) {
            EXPECT_EQ(t->menu[k].value, static_cast<int32_t>(k)) << e.name;
            EXPECT_EQ(t->menu[k].token, e.tokens[k]) << e.name;
            EXPECT_EQ(t->menu[k].label, e.labels[k]) << e.name;
        }
    }
    EXPECT_EQ(node.inputCount(), 2);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "U (and possibly V) Cross-sections");
    EXPECT_EQ(node.inputLabel(1), "V Cross-sections");
}

TEST_F(SkinParms, RangesClampOnlyTheirStrictEnds) {
    const struct {
        const char* name;
        double set, stored;
    } cases[] = {{"orderv", 1, 2}, {"orderv", 12, 11}, {"orderv", 7, 7},
                 {"inc", 0, 1},    {"inc", -3, 1},     {"inc", 25, 25}};
    for (const auto& c : cases) {
        sop_test::setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
