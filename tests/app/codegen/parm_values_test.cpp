// Reading parameter values, expressions and keyframes of the graph document.
#include <gtest/gtest.h>

#include <string>

#include "codegen/parm_values.h"

namespace codegen {
namespace {

// Each case goes through read, which parses JSON text and hands the result to readParmValue; the
// tests then check the kind, text or keys left in the ModelValue. EXPECT_TRUE records text that
// does not parse without leaving the helper, so a typing error in a case fails the test even where
// false is the expected answer. A false result in a passing test therefore means valid JSON that
// holds no usable parameter value.
bool read(const std::string& json, ModelValue& out) {
    JsonValue value;
    std::size_t offset = 0;
    EXPECT_TRUE(JsonReader::parseDocument(json, value, offset)) << json;
    return readParmValue(value, out);
}

TEST(ReadParmValue, PlainValues) {
    // Decimal numbers are expected with the fewest digits that still name the same 32-bit float:
    // 3.14159265 becomes 3.1415927 and 0.30000001 becomes 0.3. 100.0 needs a single digit, which
    // gives 1e+02.
    const struct {
        const char* json;
        ModelValue::Kind kind;
        const char* text;
    } cases[] = {
        {"false", ModelValue::Toggle, "0"},
        {"true", ModelValue::Toggle, "1"},
        {"5", ModelValue::Number, "5"},
        {"0.1", ModelValue::Number, "0.1"},
        {"3.14159265", ModelValue::Number, "3.1415927"},
        {"0.30000001", ModelValue::Number, "0.3"},
        {"1.0", ModelValue::Number, "1"},
        {"100.0", ModelValue::Number, "1e+02"},
        {"\"a\\nb\"", ModelValue::String, "a\nb"},
        {"{\"expr\": \"$F\", \"keys\": [{\"t\": 0, \"v\": 1}]}", ModelValue::Expression, "$F"},
    };
    for (const auto& c : cases) {
        ModelValue value;
        ASSERT_TRUE(read(c.json, value)) << c.json;
        EXPECT_EQ(value.kind, c.kind) << c.json;
        EXPECT_EQ(value.text, c.text) << c.json;
        // Holds for the last case too: when a string expression is present, the keys beside it are
        // not read into the value.
        EXPECT_TRUE(value.keys.empty());
    }
}

// One bad key is enough to reject the whole value, even after a good one, as the case with the
// trailing 3 shows.
TEST(ReadParmValue, NotUnderstood) {
    for (const char* json :
         {"null", "[1]", "{}", "{\"x\": 1}", "{\"keys\": []}", "{\"keys\": [{\"t\": 0}]}",
          "{\"keys\": [{\"t\": \"0\", \"v\": 1}]}", "{\"keys\": [{\"t\": 0, \"v\": 1}, 3]}",
          "{\"keys\": [{\"t\": 0, \"v\": 1, \"fn\": 3}]}"}) {
        ModelValue value;
        EXPECT_FALSE(read(json, value)) << json;
    }
}

TEST(ReadParmValue, ExpressionOfAnotherKindFallsBackToKeys) {
    ModelValue value;
    ASSERT_TRUE(read("{\"expr\": 3, \"keys\": [{\"t\": 3.14159265, \"v\": 1}]}", value));
    EXPECT_EQ(value.kind, ModelValue::Keys);
    ASSERT_EQ(value.keys.size(), 1u);
    // Key times keep more digits than values do: the same 3.14159265 would be shortened to
    // 3.1415927 as a plain number.
    EXPECT_EQ(value.keys[0].time, "3.14159265");
}

TEST(ReadParmValue, KeyFields) {
    ModelValue value;
    ASSERT_TRUE(
        read("{\"keys\": [{\"t\": 1.0, \"v\": 2, \"iv\": 0.5, \"s\": 1, \"is\": 2, \"a\": 3, \"ia\": 4, "
             "\"auto\": true}, {\"t\": 2, \"v\": 3, \"auto\": 1, \"s\": \"x\"}]}",
             value));
    ASSERT_EQ(value.keys.size(), 2u);
    const ModelKey& first = value.keys[0];
    EXPECT_EQ(first.time, "1");
    EXPECT_EQ(first.value, "2");
    EXPECT_EQ(first.inValue, "0.5");
    EXPECT_EQ(first.slope, "1");
    EXPECT_EQ(first.inSlope, "2");
    EXPECT_EQ(first.accel, "3");
    EXPECT_EQ(first.inAccel, "4");
    EXPECT_TRUE(first.autoSlope);
    // A field of the wrong kind is left at its default here, while a numeric fn rejects the value:
    // 1 does not count as true, and the slope "x" stays empty.
    EXPECT_FALSE(value.keys[1].autoSlope);
    EXPECT_TRUE(value.keys[1].slope.empty());
}

TEST(ReadParmValue, KeyFunctions) {
    // The whole text has to match. An argument equal to 1 is dropped, so easeinp( 1.0 ) leaves
    // functionParm empty, while 2.50 is shortened to 2.5 and +2 keeps its sign.
    const struct {
        const char* fn;
        bool understood;
        const char* function;
        const char* parm;
    } cases[] = {
        {"bezier", true, "", ""},
        {"bezier()", true, "", ""},
        {"linear()", true, "LINEAR", ""},
        {" linear ", true, "LINEAR", ""},
        {"easeinp(2.5)", true, "EASEINP", "2.5"},
        {"easeinp(1)", true, "EASEINP", ""},
        {"easeinp( 1.0 )", true, "EASEINP", ""},
        {"easep(+2)", true, "EASEP", "+2"},
        {"easeoutp(2.50)", true, "EASEOUTP", "2.5"},
        {"easein(2)", false, "", ""},
        {"easep(2", false, "", ""},
        {"easep(x)", false, "", ""},
        {"easep(inf)", false, "", ""},
        {"easep(nan)", false, "", ""},
        {"easep(0x10)", false, "", ""},
        {"easep(1e999)", false, "", ""},
        {"easep(2); abort()", false, "", ""},
        {"LINEAR", false, "", ""},
        {"wobble", false, "", ""},
    };
    for (const auto& c : cases) {
        ModelValue value;
        const std::string json = std::string("{\"keys\": [{\"t\": 0, \"v\": 1, \"fn\": \"") + c.fn + "\"}]}";
        ASSERT_EQ(read(json, value), c.understood) << c.fn;
        // A rejected value makes no promise about its keys, so keys[0] is touched only when the
        // function was understood.
        if (c.understood) {
            EXPECT_EQ(value.keys[0].function, c.function) << c.fn;
            EXPECT_EQ(value.keys[0].functionParm, c.parm) << c.fn;
        }
    }
}

}  // namespace
}  // namespace codegen
