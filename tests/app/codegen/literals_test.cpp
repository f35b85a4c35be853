// String literals, comment texts, scene stems and statement layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "codegen/emitter.h"
#include "codegen/literals.h"
#include "codegen/text_layout.h"

namespace codegen {
namespace {

TEST(StringLiteral, EscapesPerLanguage) {
    const struct {
        std::string text;
        const char* cpp;
        const char* csharp;
        const char* swift;
    } cases[] = {
        {"", "\"\"", "\"\"", "\"\""},
        {"\t\n\"\\\r", "\"\\t\\n\\\"\\\\\\r\"", "\"\\t\\n\\\"\\\\\\r\"", "\"\\t\\n\\\"\\\\\\r\""},
        {std::string(1, '\0'), "\"\\000\"", "\"\\u0000\"", "\"\\u{0}\""},
        {"\x1F", "\"\\037\"", "\"\\u001F\"", "\"\\u{1F}\""},
        {"\x01\x1B", "\"\\001\\033\"", "\"\\u0001\\u001B\"", "\"\\u{1}\\u{1B}\""},
        {"\x7F\xC3\xA9", "\"\x7F\xC3\xA9\"", "\"\x7F\xC3\xA9\"", "\"\x7F\xC3\xA9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringLiteral(c.text, Language::Cpp), c.cpp);
        EXPECT_EQ(stringLiteral(c.text, Language::CSharp), c.csharp);
        EXPECT_EQ(stringLiteral(c.text, Language::Swift), c.swift);
    }
}

// The line and direction controls, as UTF-8, with the code point they are.
const std::pair<const char*, unsigned> kInvisible[] = {
    {"\xC2\x85", 0x85},       {"\xE2\x80\xA8", 0x2028}, {"\xE2\x80\xA9", 0x2029}, {"\xE2\x80\xAA", 0x202A},
    {"\xE2\x80\xAB", 0x202B}, {"\xE2\x80\xAC", 0x202C}, {"\xE2\x80\xAD", 0x202D}, {"\xE2\x80\xAE", 0x202E},
    {"\xE2\x81\xA6", 0x2066}, {"\xE2\x81\xA7", 0x2067}, {"\xE2\x81\xA8", 0x2068}, {"\xE2\x81\xA9", 0x2069},
};

std::string hex(unsigned cp, bool swift) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, swift ? "\\u{%X}" : "\\u%04X", cp);
    return buffer;
}

TEST(StringLiteral, TwelveCodePointsAreEscapedInEveryLanguage) {
    for (const auto& [bytes, cp] : kInvisible) {
        const std::string text = std::string("a") + bytes + "b";
        EXPECT_EQ(stringLiteral(text, Language::Cpp), "\"a" + hex(cp, false) + "b\"") << cp;
        EXPECT_EQ(stringLiteral(text, Language::CSharp), "\"a" + hex(cp, false) + "b\"") << cp;
        EXPECT_EQ(stringLiteral(text, Language::Swift), "\"a" + hex(cp, true) + "b\"") << cp;
        EXPECT_EQ(commentText(text, Language::Cpp, true), "a" + hex(cp, false) + "b") << cp;
        EXPECT_EQ(commentText(text, Language::Swift, true), "a" + hex(cp, true) + "b") << cp;
    }
    // Neighbours of the controls pass unchanged.
    for (const char* text :
         {"\xE2\x80\xA7", "\xE2\x80\xAF", "\xE2\x81\xA5", "\xE2\x81\xAA", "\xC2\x84", "\xE2\x80"}) {
        // The texts lie just outside the escaped ranges, such as U+2027 and U+202F around U+2028
        // to U+202E, and the last is a sequence cut off after two bytes, which must be copied as
        // it stands.
        EXPECT_EQ(stringLiteral(text, Language::Cpp), std::string("\"") + text + "\"");
        EXPECT_EQ(commentText(text, Language::Cpp, true), text);
    }
}

// Comments escape control bytes including 0x7F, which string literals keep, but leave quotes and
// backslashes alone. In C++ a backslash at the end of a line comment would pull the next line into
// it, so a period is added, also when blanks follow the backslash. A tab there turns into \t, the
// text then ends in a letter and no period is needed. Swift has no such continuation.
TEST(CommentText, ControlBytesAndContinuedLines) {
    const struct {
        std::string text;
        Language language;
        const char* expected;
    } cases[] = {
        {"a\nb\r\tc", Language::Cpp, "a\\nb\\r\\tc"}, {std::string("x\0y", 3), Language::Cpp, "x\\000y"},
        {"x\x7F", Language::Cpp, "x\\177"},           {"x\x7F", Language::Swift, "x\\u{7F}"},
        {"x\x7F", Language::CSharp, "x\\u007F"},      {"q\"uote\"", Language::Cpp, "q\"uote\""},
        {"ends\\", Language::Cpp, "ends\\."},         {"ends\\  ", Language::Cpp, "ends\\  ."},
        {"ends\\\t", Language::Cpp, "ends\\\\t"},     {"ends\\", Language::Swift, "ends\\"},
        {"mid\\dle", Language::Cpp, "mid\\dle"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commentText(c.text, c.language, true), c.expected) << c.text;
    }
    // With false as the last argument the closing backslash stays without a period.
    EXPECT_EQ(commentText("mid\\", Language::Cpp, false), "mid\\");
}

// Words end at characters other than ASCII letters and digits, and where a capital follows a small
// letter, so "myScene" is two words and "ABC" is one. A stem that would start with a digit gets a
// scene prefix, since identifiers cannot begin with one. No words at all give the default name.
// Snake case turns "if" into "if_scene" because it is a keyword, while "If" is not.
TEST(SceneStems, PascalAndSnake) {
    const struct {
        const char* name;
        const char* pascal;
        const char* snake;
    } cases[] = {
        {"my scene", "MyScene", "my_scene"},
        {"myScene", "MyScene", "my_scene"},
        {"foo_bar-baz", "FooBarBaz", "foo_bar_baz"},
        {"3d demo", "Scene3dDemo", "scene_3d_demo"},
        {"", "ZorvanScene", "zorvan_scene"},
        {"_", "ZorvanScene", "zorvan_scene"},
        {"a b c", "ABC", "a_b_c"},
        {"Foo", "Foo", "foo"},
        {"MyScene", "MyScene", "my_scene"},
        {"Hello World!", "HelloWorld", "hello_world"},
        {"ABC", "ABC", "abc"},
        {"2D Demo", "Scene2DDemo", "scene_2d_demo"},
        {"if", "If", "if_scene"},
        {"caf\xC3\xA9 bar", "CafBar", "caf_bar"},
        {"a\nb", "AB", "a_b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pascalSceneName(c.name), c.pascal) << c.name;
        EXPECT_EQ(snakeSceneName(c.name), c.snake) << c.name;
    }
}

// The limit counts the head plus the single call: 100 + 16 = 116 stays on one line, and the
// semicolon that C++ adds is not counted. One byte more moves the call to its own line, four
// columns beyond the indent. Two calls are always split, however short, and so is a call that
// contains a line break.
TEST(ChainedStatement, OneLineUpTo116Bytes) {
    SceneModel model;
    CppSwiftEmitter cpp(&model, Language::Cpp);
    CppSwiftEmitter swift(&model, Language::Swift);
    const std::string head(100, 'h');
    const auto written = [&](const Emitter& emitter, const std::vector<std::string>& calls) {
        std::ostringstream out;
        writeChainedStatement(emitter, out, head, calls, "    ");
        return out.str();
    };
    const std::string fits = "." + std::string(15, 'c');
    EXPECT_EQ(written(cpp, {fits}), head + fits + ";\n");
    EXPECT_EQ(written(swift, {fits}), head + fits + "\n");
    const std::string over = fits + "c";
    EXPECT_EQ(written(cpp, {over}), head + "\n        " + over + ";\n");
    EXPECT_EQ(written(cpp, {".a", ".b"}), head + "\n        .a\n        .b;\n");
    EXPECT_EQ(written(cpp, {".a(\n)"}), head + "\n        .a(\n);\n");
    EXPECT_EQ(written(cpp, {}), head + ";\n");
}

// Only "/obj" and exact index keys give a variable. The same path with a slash at its end is
// another key and yields an empty text.
TEST(ListAndVariables, Basics) {
    SceneModel model;
    model.nodes.resize(1);
    model.nodes[0].identifier = "box1";
    model.nodeIndex["/obj/geo1/box1"] = 0;
    CppSwiftEmitter cpp(&model, Language::Cpp);
    CppSwiftEmitter swift(&model, Language::Swift);
    EXPECT_EQ(listLiteral(cpp, {}), "{}");
    EXPECT_EQ(listLiteral(swift, {}), "[]");
    EXPECT_EQ(listLiteral(cpp, {"a", "b"}), "{a, b}");
    EXPECT_EQ(listLiteral(swift, {"a", "b"}), "[a, b]");
    EXPECT_EQ(variableForPath(cpp, "/obj"), "obj");
    EXPECT_EQ(variableForPath(cpp, "/obj/geo1/box1"), "box1");
    EXPECT_EQ(variableForPath(cpp, "/obj/geo1/box1/"), "");
}

TEST(ArrayLayout, WrapsAt116AndBreaksAfter60) {
    SceneModel model;
    CppSwiftEmitter cpp(&model, Language::Cpp);
    // 24 one-digit items take 24 * 3 - 2 = 70 bytes when joined, more than 60, so the brackets
    // move to separate lines with the items indented four columns deeper.
    std::vector<std::string> digits(24, "7");
    EXPECT_EQ(
        cpp.writeArray(digits, "        "),
        "{\n            7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7\n        }");
    std::vector<std::string> forty(40, "12");
    const std::string lines = wrapArrayItems(forty, "            ");
    const std::size_t feed = lines.find('\n');
    ASSERT_NE(feed, std::string::npos);
    // Each item takes four bytes with its comma and blank, so 26 of them after the indent of 12
    // end at 12 + 26 * 4 - 1 = 115, the trailing blank being dropped. A 27th would pass 116, and
    // the other 14 fit on the second line.
    EXPECT_EQ(feed, 115u);
    EXPECT_EQ(lines.find('\n', feed + 1), std::string::npos);
    // 28 + 2 + 30 = 60 bytes of joined items still stay on one line, the braces not counted; the
    // byte added below makes 61 and breaks the array.
    std::vector<std::string> sixty = {std::string(28, 'a'), std::string(30, 'b')};
    EXPECT_EQ(cpp.writeArray(sixty, ""), "{" + sixty[0] + ", " + sixty[1] + "}");
    sixty.back() += 'b';
    EXPECT_NE(cpp.writeArray(sixty, "").find('\n'), std::string::npos);
    // An item longer than the limit is not cut. It takes a line of its own, with no empty line
    // before it.
    EXPECT_EQ(wrapArrayItems({std::string(200, 'x'), "y"}, "    "),
              "    " + std::string(200, 'x') + ",\n    y");
    EXPECT_EQ(wrapArrayItems({}, "    "), "");
}

// Plain integers within the 64-bit range are kept as written, including "+12" and "-0", apart from
// leading zeros. Values beyond the range saturate at its ends instead of wrapping, and a text
// without a readable beginning gives 0.
TEST(IntegerText, RoundsHalvesAwayFromZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "7"},
        {"4.0", "4"},
        {"2.5", "3"},
        {"-2.5", "-3"},
        {"1e3", "1000"},
        {"0.4999", "0"},
        {"+12", "+12"},
        // Leading zeros would be octal in C++; malformed runs read as their valid beginning.
        {"012", "12"},
        {"08", "8"},
        {"-0", "-0"},
        {"00", "0"},
        {"-", "0"},
        {"--5", "0"},
        {"1-2", "1"},
        {"1e300", "9223372036854775807"},
        {"-1e300", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"99999999999999999999", "9223372036854775807"},
        {"-99999999999999999999", "-9223372036854775808"},
    };
    for (const auto& [text, integer] : cases) {
        EXPECT_EQ(integerText(text), integer) << text;
    }
}

}  // namespace
}  // namespace codegen
