/*
 * Checks two rules of Fit's parameters: which of them are disabled or hidden for a given method
 * and scope, and how out-of-range values are stored. The fixture looks up a parameter's template
 * by name and evaluates its conditions against the node's current values, so method and scope have
 * to be written before a condition is read.
 */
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

class FitParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(fit.parms(), name);
    }
    // Disabled by its own condition or hidden with its folder.
    bool disabled(const char* name) const { return fit.parms().evalCondition(templateOf(name)->disableWhen); }
    bool hidden(const char* name) const { return fit.parms().evalCondition(templateOf(name)->hideWhen); }

    // Declared before fit, which takes its address, so that it outlives the node.
    StringsTable strings;
    Fit fit{1, TrackedString("fit1"), &strings, 0};
};

// The two groups swap visibility with method, while a parameter inside a hidden group, such as tol
// at method 1, reports only its own disabling. The corners rows show that both values matter: it
// is enabled at method 1 with scope 1, but disabled at scope 1 with method 0.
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

// Orders are held to 2..11 and smooth to 0..1. The tol row shows the opposite case: 20 is stored
// as written.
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
