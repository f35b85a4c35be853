/*
 * Checks the conversion between a key function with its parameter and the text form such as
 * "easep(1.5)". parseFunction returns success and writes through two references, while
 * functionText goes the other way, and a round trip ties them together. Only the three functions
 * ending in P carry a parameter; for the rest it is dropped when written and read back as 1. The
 * text must not depend on the locale's decimal separator.
 */
#include <gtest/gtest.h>

#include "ch_test_support.h"
#include "nodes/ch/key_function_text.h"

namespace zv::ch {
namespace {

struct ParseCase {
    const char* text;
    bool ok;
    int32_t function;  // -1: left untouched
    double parm;
};

class ParseFunctionTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFunctionTest, ParsesOrRefuses) {
    const ParseCase& c = GetParam();
    // Neither start value is a result that a successful row expects, so finding both unchanged
    // shows that a refusal wrote nothing.
    KeyFunction function = static_cast<KeyFunction>(-1);
    double parm = -7.0;
    EXPECT_EQ(parseFunction(c.text, function, parm), c.ok);
    EXPECT_EQ(function, c.function);
    EXPECT_EQ(parm, c.parm);
}

// A refusal has two outcomes. An unknown name or a missing closing bracket leaves both outputs
// alone, but a bad argument after a known name, as in "easep(2x)", still sets the function and
// resets the parameter to 1. Names are case-sensitive, spaces and tabs may surround the parts but
// a newline may not, and the brackets may be left out. A number too large is refused, while 1e-400
// is accepted as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFunctionTest,
    testing::Values(ParseCase{"bezier()", true, kBezier, 1.0}, ParseCase{"easep( 2 )", true, kEaseP, 2.0},
                    ParseCase{"linear(1)", false, kLinear, 1.0}, ParseCase{"easep(.5)", true, kEaseP, 0.5},
                    ParseCase{"easep(+2)", true, kEaseP, 2.0}, ParseCase{"Linear()", false, -1, -7.0},
                    ParseCase{"easep()", true, kEaseP, 1.0}, ParseCase{"easep(1e999)", false, kEaseP, 1.0},
                    ParseCase{"linear", true, kLinear, 1.0}, ParseCase{" \tcubic ( ) \t", true, kCubic, 1.0},
                    ParseCase{"easep(2", false, -1, -7.0}, ParseCase{"easep(2x)", false, kEaseP, 1.0},
                    ParseCase{"easep(1,5)", false, kEaseP, 1.0}, ParseCase{"foo()", false, -1, -7.0},
                    ParseCase{"easeinp(-0.25)", true, kEaseInP, -0.25},
                    ParseCase{"easeoutp(2.5E1)", true, kEaseOutP, 25.0},
                    ParseCase{"easeoutp(1e-400)", true, kEaseOutP, 0.0},
                    ParseCase{"easep(1-2)", false, kEaseP, 1.0}, ParseCase{"easep(e)", false, kEaseP, 1.0},
                    ParseCase{"easep(+)", false, kEaseP, 1.0}, ParseCase{"qlinear()", true, kQLinear, 1.0},
                    ParseCase{"spline ()", true, kSpline, 1.0}, ParseCase{"", false, -1, -7.0},
                    ParseCase{"easep\n()", false, -1, -7.0}));

// Unknown codes are written as a bezier. Parameters keep 15 significant digits, so 1.0 / 3 loses
// its last bits in the text.
TEST(FunctionText, NamesAndParameters) {
    struct Case {
        int32_t function;
        double parm;
        const char* text;
    } cases[] = {
        {kLinear, 3.0, "linear()"},
        {kEaseInP, 0.5, "easeinp(0.5)"},
        {kEaseP, 1.5, "easep(1.5)"},
        {kBezier, 7.0, "bezier()"},
        {13, 2.0, "bezier()"},
        {-1, 2.0, "bezier()"},
        {kEaseOutP, 0.1, "easeoutp(0.1)"},
        {kEaseP, 1e20, "easep(1e+20)"},
        {kEaseP, 1.0 / 3, "easep(0.333333333333333)"},
        {kEaseInP, -2.0, "easeinp(-2)"},
        {kQuintic, 0.0, "quintic()"},
        {kConstant, 1.0, "constant()"},
        {kQLinear, 1.0, "qlinear()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(functionText(static_cast<KeyFunction>(c.function), c.parm), c.text) << c.function;
    }
}

TEST(FunctionText, RoundTripsEveryFunction) {
    // Relies on the function codes running from 0 without gaps. The parameters are short decimals
    // that survive 15 digits exactly; 1.0 / 3 would fail the equality below.
    for (int32_t code = 0; code < kKeyFunctionCount; ++code) {
        for (double parm : {1.0, 0.25, 3.75, 123.456, 1e-7}) {
            const TrackedString text = functionText(static_cast<KeyFunction>(code), parm);
            KeyFunction function = kBezier;
            // Differs from every expected result, so a parse that leaves the parameter unwritten
            // fails.
            double parsed = 0.0;
            ASSERT_TRUE(parseFunction(text, function, parsed)) << text;
            EXPECT_EQ(function, code) << text;
            const bool takesParm = code == kEaseP || code == kEaseInP || code == kEaseOutP;
            EXPECT_EQ(parsed, takesParm ? parm : 1.0) << text;
        }
    }
}

TEST(FunctionTextLocale, TextsKeepTheDecimalPoint) {
    // Needs a name to last until the end of the test; an unnamed temporary would be destroyed
    // before the first check.
    const test::ScopedCommaLocale commas;
    EXPECT_EQ(functionText(kEaseP, 1.5), "easep(1.5)");
    EXPECT_EQ(functionText(kEaseOutP, 0.125), "easeoutp(0.125)");
    KeyFunction function = kBezier;
    double parm = 0.0;
    EXPECT_TRUE(parseFunction("easeinp(2.75)", function, parm));
    EXPECT_EQ(parm, 2.75);
    // A comma is refused even where the locale uses it as the decimal separator.
    EXPECT_FALSE(parseFunction("easeinp(2,75)", function, parm));
}

}  // namespace
}  // namespace zv::ch
