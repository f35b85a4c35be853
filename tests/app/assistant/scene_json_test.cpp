// Text-level reading and patching of graph document members: the edge cases as tables.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <ostream>
#include <string>

#include "assistant/scene_json.h"

namespace {

namespace scenejson = graphassistant::scenejson;

// Brackets make an empty element visible: "[, 1]" gives "<><1>", while an array with no elements
// gives "".
std::string joined(const QList<QByteArrayView>& parts) {
    std::string text;
    for (const QByteArrayView part : parts) {
        text += "<" + part.toByteArray().toStdString() + ">";
    }
    return text;
}

struct ElementsCase {
    const char* name;
    const char* text;
    const char* expected;  // each element in angle brackets
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the row type. Failures then show the row's name instead of its raw bytes.
void PrintTo(const ElementsCase& row, std::ostream* out) {
    *out << row.name;
}

class SceneJsonElements : public ::testing::TestWithParam<ElementsCase> {};

// The elements are views, not copies. They stay valid here because every row's text is a string
// literal.
TEST_P(SceneJsonElements, SplitsTopLevelOnly) {
    EXPECT_EQ(joined(scenejson::elements(GetParam().text)), GetParam().expected);
}

// Fewer than two bytes cannot hold a pair of brackets, so such text yields no elements. In "[[1,
// 2, 3]" the outer pair is taken off first, which leaves "[1, 2, 3". The inner bracket is never
// closed, so its commas stay nested and the rest is one element. The lambda's result becomes part
// of the test name, so row names must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneJsonElements,
    ::testing::Values(ElementsCase{"StringWithCommaBracketQuoteThenNestedObject",
                                   R"([ "a,]\"b" , {"k": [1, {"x": 2}], "m": "}"} ])",
                                   R"(<"a,]\"b"><{"k": [1, {"x": 2}], "m": "}"}>)"},
                      ElementsCase{"NoBytes", "", ""}, ElementsCase{"OneByte", "[", ""},
                      ElementsCase{"EmptyArray", "[]", ""},
                      ElementsCase{"EmptyObjectWithBlanks", "{ \t\n }", ""},
                      ElementsCase{"TrailingCommaAddsNothing", "[1, 2,]", "<1><2>"},
                      ElementsCase{"LeadingCommaAddsEmpty", "[, 1]", "<><1>"},
                      ElementsCase{"ObjectMembers", " {\"a\": 1, \"b\": [2, 3]} ",
                                   R"(<"a": 1><"b": [2, 3]>)"},
                      ElementsCase{"BackslashPairInString", R"(["a\\", "b"])", R"(<"a\\"><"b">)"},
                      ElementsCase{"UnbalancedKeepsRestTogether", "[[1, 2, 3]", "<[1, 2, 3>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    const char* object;
    const char* key;
    // Raw text of the value with its quotes, or "" when no member is found.
    const char* expected;
};

void PrintTo(const FieldCase& row, std::ostream* out) {
    *out << row.name;
}

class SceneJsonField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SceneJsonField, FindsOwnMembers) {
    EXPECT_EQ(scenejson::field(GetParam().object, GetParam().key).toByteArray().toStdString(),
              GetParam().expected);
}

// "typ" is a prefix of both "type" and "typeX", so a lookup that compared only the start of a name
// would wrongly succeed.
constexpr const char* kNode =
    R"({"path": "/obj/geo1/box1", "type": "box", "parms": {"typeX": 1, "inner": {"type": "nested"}}, "flags": {})";

// Only the object's own members count, and the first of two equal keys wins. Blanks around a value
// are cut, those inside it stay. A name containing a colon is not found even when the member
// exists, so field() cannot be used for such keys.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneJsonField,
    ::testing::Values(FieldCase{"TypeWithQuotes", kNode, "type", R"("box")"},
                      FieldCase{"KeyPrefixNotFound", kNode, "typ", ""},
                      FieldCase{"NestedMemberNotFound", R"({"parms": {"inner": 1}})", "inner", ""},
                      FieldCase{"ObjectValueTrimmed", R"({"flags" :  {"display": true}  })", "flags",
                                R"({"display": true})"},
                      FieldCase{"FirstOfTwo", R"({"a": 1, "a": 2})", "a", "1"},
                      FieldCase{"EmptyNameMatchesEmptyKey", R"({"x": 1, "": 2})", "", "2"},
                      FieldCase{"KeyWithColonNeverMatches", R"({"a:b": 1})", "a:b", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetFieldCase {
    const char* name;
    const char* object;
    const char* key;
    const char* value;
    const char* expected;
};

void PrintTo(const SetFieldCase& row, std::ostream* out) {
    *out << row.name;
}

class SceneJsonSetField : public ::testing::TestWithParam<SetFieldCase> {};

TEST_P(SceneJsonSetField, ReplacesOrAppends) {
    EXPECT_EQ(scenejson::setField(GetParam().object, GetParam().key, GetParam().value).toStdString(),
              GetParam().expected);
}

// A replacement touches nothing but the value's bytes, so the blanks around "[1, 2]" survive.
// Appending writes directly before the closing brace: the newline ahead of the brace is kept, and
// the blanks after it are lost. The comma depends on whether the object already has a member.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneJsonSetField,
    ::testing::Values(SetFieldCase{"ReplacesOnlyValueBytes", "{ \"a\" :  [1, 2] , \"b\": 3 }", "a", "[9]",
                                   "{ \"a\" :  [9] , \"b\": 3 }"},
                      SetFieldCase{"AppendsWithComma", "{\"a\": 1\n}  \n", "b", "{\"c\":2}",
                                   "{\"a\": 1\n,\"b\":{\"c\":2}}"},
                      SetFieldCase{"AppendsToEmptyWithoutComma", "{ }", "b", "true", "{ \"b\":true}"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatchCase {
    const char* name;
    const char* object;
    // Member name to JSON text; an empty text removes the member. The map is sorted by key, which
    // fixes the order in which new members are added.
    QMap<QByteArray, QByteArray> fields;
    const char* expected;
};

void PrintTo(const PatchCase& row, std::ostream* out) {
    *out << row.name;
}

class SceneJsonPatchFields : public ::testing::TestWithParam<PatchCase> {};

TEST_P(SceneJsonPatchFields, RewritesInByteOrder) {
    EXPECT_EQ(scenejson::patchFields(GetParam().object, GetParam().fields).toStdString(),
              GetParam().expected);
}

// Kept members retain their inner spacing but are joined by bare commas, so "b": [2,  3] can
// vanish without its neighbours being reformatted. In AddsMissingSortedAfterKept, "z" stays first,
// then "b" and "m" follow in key order, and "gone" adds nothing because its text is empty.
// Elements without a colon are dropped even when there is nothing to patch.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneJsonPatchFields,
    ::testing::Values(
        PatchCase{
            "RemovesEmptyValue", R"({"a": 1, "b": [2,  3], "c": 4})", {{"b", ""}}, R"({"a": 1,"c": 4})"},
        PatchCase{"ReplacesExisting",
                  R"({"a": 1, "b": {"x": 2}})",
                  {{"a", "[5,6]"}},
                  R"({"a":[5,6],"b": {"x": 2}})"},
        PatchCase{"AddsMissingSortedAfterKept",
                  R"({"z": 1})",
                  {{"m", "2"}, {"b", "\"t\""}, {"gone", ""}},
                  R"({"z": 1,"b":"t","m":2})"},
        PatchCase{"DuplicateKeyReplacesFirstOnly", R"({"a": 1, "a": 2})", {{"a", "3"}}, R"({"a":3,"a": 2})"},
        PatchCase{"EmptyObject", "{}", {{"a", "1"}}, R"({"a":1})"},
        PatchCase{"DropsElementsWithoutColon", R"({"a": 1, , 7})", {}, R"({"a": 1})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneJsonRead, PathsAndParsing) {
    // A missing path is a null string. The check for the number 3 below is weaker, since QString()
    // also equals an empty string that is not null.
    EXPECT_TRUE(scenejson::pathOf(R"({"type": "box"})").isNull());
    EXPECT_EQ(scenejson::pathOf(R"({"path": "/obj/a\"b\\c"})"), QString(R"(/obj/a"b\c)"));
    EXPECT_EQ(scenejson::pathOf(R"({"path": 3})"), QString());
    // Null input, the wrong kind of container and truncated text all read as empty, so a caller
    // cannot tell a failed read from an empty container.
    EXPECT_TRUE(scenejson::readObject(QByteArrayView()).isEmpty());
    EXPECT_TRUE(scenejson::readArray("{\"a\": 1}").isEmpty());
    EXPECT_TRUE(scenejson::readArray("[1, ").isEmpty());
    EXPECT_EQ(scenejson::readArray("[1, \"x\"]").size(), 2);
    EXPECT_EQ(scenejson::readObject(R"({"a": {"b": 2}})").value("a").toObject().value("b").toInt(), 2);
}

}  // namespace
