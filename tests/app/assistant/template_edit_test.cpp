// The template rules of spare-parameter edits: one row per message and per edge case.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

#include "assistant/template_edit.h"
#include "assistant_session.h"
#include "support/assistant_test_support.h"

namespace {

// Each row runs one edit against a fresh template. Rows are filled by position, so a new member
// belongs at the end and needs a default, as `spare` has, or the existing rows would shift or need
// changing.
struct TemplateCase {
    const char* name;
    const char* templ;
    const char* edit;
    QString message;       // empty for an accepted edit
    const char* expected;  // the template after an accepted edit
    const char* spare = "[]";
};

// gtest finds this overload through the struct's namespace, so the two must stay together. Without
// it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const TemplateCase& row, std::ostream* out) {
    *out << row.name;
}

class TemplateEdit : public ::testing::TestWithParam<TemplateCase> {};

// One body serves both accepted and refused edits; the row's message decides which. Where an edit
// could break more than one rule, the expected text also pins which rule is reported.
TEST_P(TemplateEdit, AppliesRulesInOrder) {
    const TemplateCase& row = GetParam();
    QJsonObject templ = parseObject(row.templ);
    const QJsonArray spare = QJsonDocument::fromJson(row.spare).array();
    // The edit works on `templ` in place and returns the message. An accepted edit returns an
    // empty string, and QString treats null and empty as equal here, so rows may use QString().
    EXPECT_EQ(graphassistant::applyTemplateEdit(templ, parseObject(row.edit), spare), row.message);
    // Refused rows end at the message check, which is why they can leave `expected` as an empty
    // text.
    if (row.message.isEmpty()) {
        // The whole object is compared, so a member that should have been dropped fails the row
        // just as a missing one does. Member order does not matter, and the actual template is
        // printed on failure.
        EXPECT_EQ(templ, parseObject(row.expected)) << QJsonDocument(templ).toJson().toStdString();
    }
}

// Also the expected result of RangeNullRemoves, so it has to stay equal to kRanged without its
// range.
constexpr const char* kFloat = R"({"name": "amp", "type": "float", "label": "Amp", "default": [1]})";
// Both bounds are present so that an edit of one can be checked against the stored other: with min
// 0 kept, a new max of 4 passes and a new max of -1 does not.
constexpr const char* kRanged =
    R"({"name": "amp", "type": "float", "label": "Amp", "default": [1], "range": {"min": 0, "max": 10}})";
// The default is text on purpose: turning this into a float drops `file` but leaves the default
// [""] as it is.
constexpr const char* kFile =
    R"({"name": "src", "type": "string", "label": "Src", "default": [""], "file": "image"})";
constexpr const char* kMenu =
    R"({"name": "mode", "type": "menu", "label": "Mode", "default": [0], "menu": [["a", "A"]]})";
constexpr const char* kFolder = R"({"name": "f", "type": "folder", "label": "F", "folder": "simple"})";
// It has no label, so a change to float must supply one; the expected label is the name, "sep".
constexpr const char* kSeparator = R"({"name": "sep", "type": "separator"})";
// The parent "f" matches the name in kFolder, which makes that folder count as filled. A parent of
// "g", or a list with the folder alone, leaves it free to change type.
constexpr const char* kInFolder =
    R"([{"name": "f", "type": "folder"}, {"name": "x", "type": "float", "parent": "f"}])";

// Covers 0, 5 and the fraction 2.5, and also a size of 1 on a toggle: there the type is refused,
// not the number.
const QString kSize = "Use one to four components for a number or string.";
// The label may be empty but the token may not: [["x", ""]] is accepted, while an empty or
// repeated token, a lone element or a number as label gives this message.
const QString kMenuItem = "Each ordered-menu item needs a unique token and a label.";
const QString kRangeMember = "A range uses numeric min and max and optional boolean strict bounds.";
// The check runs on the merged range, not on the edit alone. On kRanged {"max": -1} becomes 0 to
// -1, and on kFloat {"max": 5} has no minimum at all.
const QString kOrder = "Provide a minimum and maximum in order.";
const QString kRangeType = "A range applies to integer and float parameters.";

// Refused edits. The new type counts, not the old one: a float turned into a label can't take a
// value, and a float turned into a menu needs items although the template never had any. In
// LabelWithNul the raw string passes the escape on to the JSON parser, which makes a real NUL
// character of it. The generator turns each row's name into a test name, so names must be unique
// within the suite and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, TemplateEdit,
    ::testing::Values(
        TemplateCase{"UnknownType", kFloat, R"({"type": "vector"})", "Unsupported spare parameter type.", ""},
        TemplateCase{"TypeNotAString", kFloat, R"({"type": 1})", "Unsupported spare parameter type.", ""},
        TemplateCase{"FolderWithContents", kFolder, R"({"type": "float"})",
                     "A folder containing parameters must remain a folder.", "", kInFolder},
        TemplateCase{"LabelNotText", kFloat, R"({"label": 3})", "The label must be text.", ""},
        TemplateCase{"LabelWithNul", kFloat, R"({"label": "a\u0000b"})", "The label must be text.", ""},
        TemplateCase{"SizeZero", kFloat, R"({"size": 0})", kSize, ""},
        TemplateCase{"SizeFive", kFloat, R"({"size": 5})", kSize, ""},
        TemplateCase{"SizeFraction", kFloat, R"({"size": 2.5})", kSize, ""},
        TemplateCase{"SizeOnToggle", R"({"name": "t", "type": "toggle", "label": "T", "default": [0]})",
                     R"({"size": 1})", kSize, ""},
        TemplateCase{"FileOnFloat", kFloat, R"({"file": "image"})",
                     "A file picker requires a string with file kind any, geometry, image or directory.", ""},
        TemplateCase{"UnknownFileKind", kFile, R"({"file": "movie"})",
                     "A file picker requires a string with file kind any, geometry, image or directory.", ""},
        TemplateCase{"FolderLayoutOnFloat", kFloat, R"({"folder": "tabs"})",
                     "Folder layout must be tabs, simple or collapsible.", ""},
        TemplateCase{"UnknownFolderLayout", kFolder, R"({"folder": "grid"})",
                     "Folder layout must be tabs, simple or collapsible.", ""},
        TemplateCase{"MenuOnFloat", kFloat, R"({"menu": [["a", "A"]]})",
                     "Menu items apply to ordered menus only.", ""},
        TemplateCase{"MenuNotArray", kMenu, R"({"menu": {"a": "A"}})",
                     "Menu items apply to ordered menus only.", ""},
        TemplateCase{"MenuEmptyToken", kMenu, R"({"menu": [["", "A"]]})", kMenuItem, ""},
        TemplateCase{"MenuOneElement", kMenu, R"({"menu": [["a"]]})", kMenuItem, ""},
        TemplateCase{"MenuTokenTwice", kMenu, R"({"menu": [["a", "A"], ["a", "B"]]})", kMenuItem, ""},
        TemplateCase{"MenuNotStrings", kMenu, R"({"menu": [["a", 1]]})", kMenuItem, ""},
        TemplateCase{"MenuWithoutItems", kMenu, R"({"menu": []})", "An ordered menu needs at least one item.",
                     ""},
        TemplateCase{"NewMenuWithoutItems", kFloat, R"({"type": "menu"})",
                     "An ordered menu needs at least one item.", ""},
        TemplateCase{"RangeOnString", kFile, R"({"range": {"min": 0, "max": 1}})", kRangeType, ""},
        TemplateCase{"RangeNotObject", kFloat, R"({"range": [0, 1]})", kRangeType, ""},
        TemplateCase{"RangeStrictAsNumber", kRanged, R"({"range": {"minStrict": 1}})", kRangeMember, ""},
        TemplateCase{"RangeUnknownMember", kRanged, R"({"range": {"step": 1}})", kRangeMember, ""},
        TemplateCase{"RangeBoundNotNumber", kRanged, R"({"range": {"min": "0"}})", kRangeMember, ""},
        TemplateCase{"RangeMaxBelowMin", kRanged, R"({"range": {"max": -1}})", kOrder, ""},
        TemplateCase{"RangeMissingBound", kFloat, R"({"range": {"max": 5}})", kOrder, ""},
        TemplateCase{"ValueOnLabel", kFloat, R"({"type": "label", "value": 2})",
                     "This type has no scalar or vector value.", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepted edits, mostly showing what a type change takes away. From float to label, size, default
// and range go while joinNext stays; to separator the label goes too. A change of size leaves the
// default alone: size 1 removes the member but keeps [0, 0, 0], and size 2 keeps [1]. Naming the
// type string again without a file kind drops the picker, so an edit that keeps it must repeat the
// kind, as FileKindSet does. A null file or range removes that member.
INSTANTIATE_TEST_SUITE_P(
    Accepted, TemplateEdit,
    ::testing::Values(
        TemplateCase{"EmptyFolderChangesType", kFolder, R"({"type": "float"})", QString(),
                     R"({"name": "f", "type": "float", "label": "F"})",
                     R"([{"name": "f", "type": "folder"}])"},
        TemplateCase{"OtherFolderKeepsItsContents", kFolder, R"({"type": "label"})", QString(),
                     R"({"name": "f", "type": "label", "label": "F"})",
                     R"([{"name": "x", "type": "float", "parent": "g"}])"},
        TemplateCase{"FloatToSeparatorDropsLabel", kRanged, R"({"type": "separator"})", QString(),
                     R"({"name": "amp", "type": "separator"})"},
        TemplateCase{"SeparatorLabelIgnored", kSeparator, R"({"label": "Named"})", QString(),
                     R"({"name": "sep", "type": "separator"})"},
        TemplateCase{"SeparatorToFloatLabelledByName", kSeparator, R"({"type": "float"})", QString(),
                     R"({"name": "sep", "type": "float", "label": "sep"})"},
        TemplateCase{"SizeOneRemovesSize",
                     R"({"name": "v", "type": "float", "label": "V", "size": 3, "default": [0, 0, 0]})",
                     R"({"size": 1})", QString(),
                     R"({"name": "v", "type": "float", "label": "V", "default": [0, 0, 0]})"},
        TemplateCase{"SizeTwoStored", kFloat, R"({"size": 2})", QString(),
                     R"({"name": "amp", "type": "float", "label": "Amp", "size": 2, "default": [1]})"},
        TemplateCase{"FileStringToFloatDropsFile", kFile, R"({"type": "float"})", QString(),
                     R"({"name": "src", "type": "float", "label": "Src", "default": [""]})"},
        TemplateCase{"StringAgainWithoutFileDropsIt", kFile, R"({"type": "string"})", QString(),
                     R"({"name": "src", "type": "string", "label": "Src", "default": [""]})"},
        TemplateCase{"FileNullRemovesPicker", kFile, R"({"file": null})", QString(),
                     R"({"name": "src", "type": "string", "label": "Src", "default": [""]})"},
        TemplateCase{
            "FileKindSet", kFile, R"({"type": "string", "file": "geometry"})", QString(),
            R"({"name": "src", "type": "string", "label": "Src", "default": [""], "file": "geometry"})"},
        TemplateCase{"NewFolderGetsTabs", kFloat, R"({"type": "folder"})", QString(),
                     R"({"name": "amp", "type": "folder", "label": "Amp", "folder": "tabs"})"},
        TemplateCase{"FolderLayoutSet", kFolder, R"({"folder": "collapsible"})", QString(),
                     R"({"name": "f", "type": "folder", "label": "F", "folder": "collapsible"})"},
        TemplateCase{
            "MenuItemWithEmptyLabel", kMenu, R"({"menu": [["x", ""], ["y", "Y"]]})", QString(),
            R"({"name": "mode", "type": "menu", "label": "Mode", "default": [0], "menu": [["x", ""], ["y", "Y"]]})"},
        TemplateCase{"MenuToFloatDropsMenu", kMenu, R"({"type": "float"})", QString(),
                     R"({"name": "mode", "type": "float", "label": "Mode", "default": [0]})"},
        TemplateCase{"RangeMaxOnlyKeepsMin", kRanged, R"({"range": {"max": 4, "maxStrict": true}})",
                     QString(),
                     R"({"name": "amp", "type": "float", "label": "Amp", "default": [1],
                         "range": {"min": 0, "max": 4, "maxStrict": true}})"},
        TemplateCase{"RangeNullRemoves", kRanged, R"({"range": null})", QString(), kFloat},
        TemplateCase{"RangeDroppedForToggle", kRanged, R"({"type": "toggle"})", QString(),
                     R"({"name": "amp", "type": "toggle", "label": "Amp", "default": [1]})"},
        TemplateCase{"FloatToLabelDropsValues",
                     R"({"name": "v", "type": "float", "label": "V", "size": 3, "default": [0, 0, 0],
                         "range": {"min": 0, "max": 1}, "joinNext": true})",
                     R"({"type": "label"})", QString(),
                     R"({"name": "v", "type": "label", "label": "V", "joinNext": true})"},
        TemplateCase{"LabelReplaced", kFloat, R"({"label": "Amplitude \"x\"\n{y}"})", QString(),
                     R"({"name": "amp", "type": "float", "label": "Amplitude \"x\"\n{y}", "default": [1]})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
