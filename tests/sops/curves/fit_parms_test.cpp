#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/fit.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

struct FitDeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    std::vector<double> defaults;
    const char* disableWhen;
    const char* hideWhen;
    int32_t parent;
};

constexpr const char* kInterp = "{ method == interp }";
constexpr const char* kApprox = "{ method == approx }";

const FitDeclaredParm kFitParms[] = {
    {"group", "Group", params::kTypeString, {}, "", "", -1},
    {"method", "Method", params::kTypeMenu, {0}, "", "", -1},
    {"type", "Primitive Type", params::kTypeMenu, {0}, "", "", -1},
    {"surftype", "Connectivity", params::kTypeMenu, {4}, "", "", -1},
    {"orderu", "U Order", params::kTypeInt, {4}, "", "", -1},
    {"orderv", "V Order", params::kTypeInt, {4}, "", "", -1},
    {"approxgrp_folders", "", params::kTypeFolderSet, {}, "", "", -1},
    {"approxgrp", "Approximation", params::kTypeFolder, {}, "", "{ method != approx }", 6},
    {"tol", "Tolerance", params::kTypeFloat, {0.01}, kInterp, "", 7},
    {"smooth", "Smoothness", params::kTypeFloat, {0}, kInterp, "", 7},
    {"multipleu", "U Multiple Knots", params::kTypeToggle, {0}, kInterp, "", 7},
    {"multiplev", "V Multiple Knots", params::kTypeToggle, {0}, kInterp, "", 7},
    {"interpgrp_folders", "", params::kTypeFolderSet, {}, "", "", -1},
    {"interpgrp", "Interpolation", params::kTypeFolder, {}, "", "{ method != interp }", 12},
    {"scope", "Scope", params::kTypeMenu, {0}, kApprox, "", 13},
    {"dataparmu", "U Data Parameter", params::kTypeMenu, {1}, kApprox, "", 13},
    {"dataparmv", "V Data Parameter", params::kTypeMenu, {1}, kApprox, "", 13},
    {"closeu", "U Wrap", params::kTypeMenu, {2}, kApprox, "", 13},
    {"closev", "V Wrap", params::kTypeMenu, {2}, kApprox, "", 13},
    {"corners", "Fit corners", params::kTypeToggle, {0}, "{ method == approx } { scope != local }", "", 13},
};

class FitParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(fit.parms(), name);
    }
    // Disabled by its own condition or hidden with its folder.
    bool disabled(const char* name) const { return fit.parms().evalCondition(templateOf(name)->disableWhen); }
    bool hidden(const char* name) const { return fit.parms().evalCondition(templateOf(name)->hideWhen); }

    StringsTable strings;
    Fit fit{1, TrackedString("fit1"), &strings, 0};
};

TEST_F(FitParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = fit.parms();
    ASSERT_EQ(list.count(), 20);
    for (int32_t i = 0; i < list.count(); ++i) {
        const FitDeclaredParm& e = kFitParms[i];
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
        EXPECT_EQ(t->hideWhen, e.hideWhen) << e.name;
        EXPECT_EQ(t->parent, e.parent) << e.name;
    }
    EXPECT_EQ(templateOf("approxgrp")->folderKind, params::kFolderSimple);
    EXPECT_EQ(templateOf("interpgrp")->folderKind, params::kFolderSimple);
    const struct {
        const char* name;
        double min, max;
        int32_t strict;
    } ranges[] = {{"orderu", 2, 11, 1}, {"orderv", 2, 11, 1}, {"tol", 0, 10, 0}, {"smooth", 0, 1, 1}};
    for (const auto& r : ranges) {
        const params::Template* t = templateOf(r.name);
        EXPECT_TRUE(t->hasRange) << r.name;
        EXPECT_EQ(t->min, r.min) << r.name;
        EXPECT_EQ(t->max, r.max) << r.name;
        EXPECT_EQ(t->minStrict, r.strict) << r.name;
        EXPECT_EQ(t->maxStrict, r.strict) << r.name;
    }
    EXPECT_EQ(fit.inputCount(), 1);
    EXPECT_EQ(fit.outputCount(), 1);
    EXPECT_EQ(fit.inputLabel(0), "Input 1");
}

TEST_F(FitParmsTest, MenusStoreTheirValues) {
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"method", {"approx", "interp"}, {"Approximation", "Interpolation"}},
        {"type", {"nurbs", "bezier"}, {"NURBS", "Bezier"}},
        {"surftype",
         {"rows", "cols", "rowcol", "triangles", "quads", "alttriangles", "revtriangles"},
         {"Rows", "Columns", "Rows and Columns", "Triangles", "Quadrilaterals", "Alternating Triangles",
          "Reverse Triangles"}},
        {"scope", {"global", "local", "breakpnt"}, {"Global", "Local (Curves Only)", "Breakpoints"}},
        {"dataparmu", {"uniform", "chrdlen", "centrip"}, {"Uniform", "Chord Length", "Centripetal"}},
        {"dataparmv", {"uniform", "chrdlen", "centrip"}, {"Uniform", "Chord Length", "Centripetal"}},
        {"closeu", {"nonewu", "wu", "ifprimwu"}, {"Off", "On", "If primitive does"}},
        {"closev", {"nonewv", "wv", "ifprimwv"}, {"Off", "On", "If primitive does"}},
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

TEST_F(FitParmsTest, ConditionsFollowMethodAndScope) {
    const struct {
        double method, scope;
        const char* name;
        bool disabled, hidden;
    } cases[] = {
        {0, 0, "approxgrp", false, false}, {0, 0, "interpgrp", false, true},
        {0, 0, "tol", false, false},       {0, 0, "scope", true, false},
        {0, 0, "closeu", true, false},     {0, 1, "corners", true, false},
        {1, 0, "approxgrp", false, true},  {1, 0, "interpgrp", false, false},
        {1, 0, "tol", true, false},        {1, 0, "smooth", true, false},
        {1, 0, "multipleu", true, false},  {1, 0, "multiplev", true, false},
        {1, 0, "dataparmu", false, false}, {1, 0, "corners", true, false},
        {1, 1, "corners", false, false},   {1, 2, "corners", true, false},
    };
    for (const auto& c : cases) {
        setParm(fit, "method", 0, c.method);
        setParm(fit, "scope", 0, c.scope);
        EXPECT_EQ(disabled(c.name), c.disabled) << c.name << " method " << c.method << " scope " << c.scope;
        EXPECT_EQ(hidden(c.name), c.hidden) << c.name << " method " << c.method << " scope " << c.scope;
    }
}

TEST_F(FitParmsTest, StrictRangesClampStoredValues) {
    const struct {
        const char* name;
        double set, stored;
    } cases[] = {
        {"orderu", 1, 2}, {"orderu", 12, 11}, {"orderv", 0, 2},
        {"smooth", 2, 1}, {"smooth", -1, 0},  {"tol", 20, 20},
    };
    for (const auto& c : cases) {
        setParm(fit, c.name, 0, c.set);
        EXPECT_EQ(fit.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
