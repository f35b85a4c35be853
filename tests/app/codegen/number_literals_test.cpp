// Number texts as literals of each language and type: kept when the three languages read them
// alike, rewritten when they would not compile or would read otherwise.
#include <gtest/gtest.h>

#include <string>

#include "codegen/number_literals.h"

namespace codegen {
namespace {

struct Case {
    const char* text;
    NumberType type;
    const char* cpp;
    const char* cs;
    const char* swift;
};

const char* const kInf = "std::numeric_limits<double>::infinity()";
const char* const kMinusInf = "-std::numeric_limits<double>::infinity()";

const Case kCases[] = {
    // Texts that need no change.
    {"1", NumberType::Double, "1", "1", "1"},
    {"-0", NumberType::Double, "-0", "-0", "-0"},
    {"+5", NumberType::Double, "+5", "+5", "+5"},
    {"2.5", NumberType::Double, "2.5", "2.5", "2.5"},
    {"1e+03", NumberType::Double, "1e+03", "1e+03", "1e+03"},
    {"1099511627776", NumberType::Double, "1099511627776", "1099511627776", "1099511627776"},
    {"0.3", NumberType::Float, "0.3", "0.3f", "0.3"},
    {"7", NumberType::Float, "7", "7f", "7"},
    // Beyond the double: the languages' infinities.
    {"1e999", NumberType::Double, kInf, "double.PositiveInfinity", "Double.infinity"},
    {"-1e999", NumberType::Double, kMinusInf, "double.NegativeInfinity", "-Double.infinity"},
    {"inf", NumberType::Double, kInf, "double.PositiveInfinity", "Double.infinity"},
    {"nan", NumberType::Double, "std::numeric_limits<double>::quiet_NaN()", "double.NaN", "Double.nan"},
    // Beyond the float: finite as a double, infinite in a C# float array.
    {"1e+39", NumberType::Float, "1e+39", "float.PositiveInfinity", "1e+39"},
    {"-1e+39", NumberType::Float, "-1e+39", "float.NegativeInfinity", "-1e+39"},
    {"nan", NumberType::Float, "std::numeric_limits<double>::quiet_NaN()", "float.NaN", "Double.nan"},
    // Integer digits past the 64-bit range, octal-looking and malformed texts.
    {"99999999999999999999", NumberType::Double, "1e+20", "1e+20", "1e+20"},
    {"9223372036854775808", NumberType::Double, "9.223372036854776e+18", "9.223372036854776e+18",
     "9.223372036854776e+18"},
    {"123456789012345678", NumberType::Double, "1.2345678901234568e+17", "1.2345678901234568e+17",
     "1.2345678901234568e+17"},
    {"1000000000000000000", NumberType::Double, "1000000000000000000", "1000000000000000000",
     "1000000000000000000"},
    {"012", NumberType::Double, "12", "12", "12"},
    {"08", NumberType::Double, "8", "8", "8"},
    {"-", NumberType::Double, "0", "0", "0"},
    {"--5", NumberType::Double, "0", "0", "0"},
    {"1-2", NumberType::Double, "1", "1", "1"},
    {"1.", NumberType::Double, "1", "1", "1"},
    {".5", NumberType::Double, "0.5", "0.5", "0.5"},
    {".5", NumberType::Float, "0.5", "0.5f", "0.5"},
    {"1e", NumberType::Double, "1", "1", "1"},
    {"0x10", NumberType::Double, "16", "16", "16"},
    // Below the double: zero, in the sign of the text; the smallest values stay.
    {"1e-400", NumberType::Double, "0", "0", "0"},
    {"-1e-400", NumberType::Double, "-0", "-0", "-0"},
    {"4.9e-324", NumberType::Double, "4.9e-324", "4.9e-324", "4.9e-324"},
    {"0.0e-999", NumberType::Double, "0.0e-999", "0.0e-999", "0.0e-999"},
    {"1e-50", NumberType::Float, "1e-50", "1e-50f", "1e-50"},
    {"1e308", NumberType::Double, "1e308", "1e308", "1e308"},
    // Integers: saturated at the type's range; the lowest value as an expression in C++.
    {"7", NumberType::Int32, "7", "7", "7"},
    {"+12", NumberType::Int32, "+12", "+12", "+12"},
    {"2.5", NumberType::Int32, "3", "3", "3"},
    {"012", NumberType::Int32, "12", "12", "12"},
    {"1099511627776", NumberType::Int32, "2147483647", "2147483647", "2147483647"},
    {"-1099511627776", NumberType::Int32, "(-2147483647 - 1)", "-2147483648", "-2147483648"},
    {"-2147483648", NumberType::Int32, "(-2147483647 - 1)", "-2147483648", "-2147483648"},
    {"2147483647", NumberType::Int32, "2147483647", "2147483647", "2147483647"},
    {"1e999", NumberType::Int32, "2147483647", "2147483647", "2147483647"},
    {"1099511627776", NumberType::Int64, "1099511627776", "1099511627776", "1099511627776"},
    {"99999999999999999999", NumberType::Int64, "9223372036854775807", "9223372036854775807",
     "9223372036854775807"},
    {"-9223372036854775808", NumberType::Int64, "(-9223372036854775807 - 1)", "-9223372036854775808",
     "-9223372036854775808"},
    {"-", NumberType::Int64, "0", "0", "0"},
};

TEST(NumberLiteral, PerLanguageAndType) {
    for (const Case& c : kCases) {
        EXPECT_EQ(numberLiteral(c.text, c.type, Language::Cpp), c.cpp) << c.text << " " << int(c.type);
        EXPECT_EQ(numberLiteral(c.text, c.type, Language::CSharp), c.cs) << c.text << " " << int(c.type);
        EXPECT_EQ(numberLiteral(c.text, c.type, Language::Swift), c.swift) << c.text << " " << int(c.type);
    }
}

}  // namespace
}  // namespace codegen
