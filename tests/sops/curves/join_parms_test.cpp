#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/join.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

struct JoinDeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* disableWhen;
};

const JoinDeclaredParm kJoinParms[] = {
    {"group", "Group", params::kTypeString, {}, ""},
    {"blend", "Blend", kToggle, {1}, ""},
    {"tolerance", "Tolerance", kFloat, {1.0}, ""},
    {"bias", "Bias", kFloat, {0.5}, "{ blend == 0 }"},
    {"knotmult", "Multiplicity", kToggle, {0}, ""},
    {"proximity", "Connect Closest Ends", kToggle, {1}, ""},
    {"dir", "Direction", kMenu, {0}, ""},
    {"joinop", "Join", kMenu, {0}, ""},
    {"inc", "N", params::kTypeInt, {2}, "{ joinop == all }"},
    {"loop", "Wrap Last to First", kToggle, {0}, ""},
    {"prim", "Keep Primitives", kToggle, {0}, ""},
    {"onlyconnected", "Only Connected", kToggle, {0}, ""},
};

class JoinParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(join.parms(), name);
    }
    double value(const char* name) const { return join.parms().findParm(name)->values[0]; }

    StringsTable strings;
    Join join{1, TrackedString("join1"), &strings, 0};
};

TEST_F(JoinParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = join.parms();
    ASSERT_EQ(list.count(), 12);
    for (int32_t i = 0; i < list.count(); ++i) {
        const JoinDeclaredParm& e = kJoinParms[i];
        const params::Template* t = list.templateAt(i);
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == params::kTypeString) {
            EXPECT_EQ(p->getString(0), "") << e.name;
        } else {
            EXPECT_EQ(std::vector<double>(p->values.begin(), p->values.end()), e.defaults) << e.name;
        }
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, "") << e.name;
        EXPECT_EQ(t->parent, -1) << e.name;
    }
    EXPECT_EQ(join.inputCount(), 1);
    EXPECT_EQ(join.outputCount(), 1);
    EXPECT_EQ(join.inputLabel(0), "Primitives to join");
}

TEST_F(JoinParmsTest, MenusStoreTheirValues) {
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"dir", {"ujoin", "vjoin"}, {"in U", "in V"}},
        {"joinop",
         {"all", "group", "skip"},
         {"All primitives", "Groups of N primitives", "Skip every Nth primitive"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

TEST_F(JoinParmsTest, RangesClampAtTheirStrictSidesOnly) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"tolerance", 1.5, 1}, {"tolerance", -0.2, 0}, {"tolerance", 0.25, 0.25},
        {"bias", 2, 1},        {"bias", -1, 0},        {"bias", 0.75, 0.75},
        {"inc", 0, 1},         {"inc", -4, 1},         {"inc", 50, 50},
        {"inc", 3, 3},
    };
    for (const auto& c : cases) {
        setParm(join, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
