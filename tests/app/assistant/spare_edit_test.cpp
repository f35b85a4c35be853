// Spare-parameter edit proposals: their checks, the value rules with review summaries, and the
// document rewrite in both directions.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

#include "assistant/scene_json.h"
#include "assistant/spare_edit.h"
#include "assistant/spare_edit_patch.h"
#include "assistant_session.h"
#include "support/assistant_test_support.h"

namespace {

using graphassistant::patchSpareEdit;
using graphassistant::PreparedSpareEdit;
using graphassistant::prepareSpareEdit;
using graphassistant::SpareChange;
using graphassistant::validateSpareEdits;
namespace scenejson = graphassistant::scenejson;

// A parse error is reported without stopping the test; the caller then goes on with an empty
// array.
QJsonArray parseArray(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.array();
}

// One node /obj/g/n with the given "spare" items and "parms" members.
QByteArray documentWith(const QByteArray& spare, const QByteArray& parms) {
    // The first node and the "ui" member surround the edited node, so a test can check that a
    // patch leaves the text on both sides alone. Both arguments are pasted in as they are and may
    // hold several comma-separated items.
    return R"({"format": "zorvan.graph", "nodes": [{"path": "/obj/g", "type": "geo", "parms": {}}, )"
           R"({"path": "/obj/g/n", "type": "null", "parms": {)" +
           parms + R"(}, "spare": [)" + spare + R"(]}], "ui": {"positions": {}}})";
}

struct ValidateCase {
    const char* name;
    const char* proposal;
    // Empty when the proposal is accepted, otherwise the whole message.
    QString expected;
};

void PrintTo(const ValidateCase& row, std::ostream* out) {
    *out << row.name;
}

class SpareValidate : public ::testing::TestWithParam<ValidateCase> {};

// "top" is a spare parameter of /obj/g only. Asking for it on /obj/g/n must fail, which shows that
// node and name are matched as a pair.
TEST_P(SpareValidate, AgainstSpareTargets) {
    const QJsonArray targets = parseArray(R"([{"path": "/obj/g/n", "spare": [{"name": "amp", "type": "float"},
                                             {"name": "mode", "type": "menu"}]},
                                             {"path": "/obj/g", "spare": [{"name": "top", "type": "int"}]}])");
    EXPECT_EQ(validateSpareEdits(parseObject(GetParam().proposal), targets), GetParam().expected);
}

// Shared by the rows where "edit_spare" is absent and those where it comes together with building
// or deleting.
const QString kSeparately = "Propose spare parameter edits separately from building or deleting nodes.";

// An empty "nodes" array is accepted, but "delete" is refused even when empty. A node that is not
// a string reads as empty text, hence the two blanks in "amp on  is". A second edit of the same
// parameter gets the same message as an edit that changes nothing, so all changes to one parameter
// must come in a single edit.
INSTANTIATE_TEST_SUITE_P(
    Table, SpareValidate,
    ::testing::Values(
        ValidateCase{"Accepted",
                     R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp", "label": "A"},
                                        {"node": "/obj/g", "name": "top", "value": 2}], "nodes": []})",
                     QString()},
        ValidateCase{"Missing", R"({"message": "m"})", kSeparately},
        ValidateCase{"AlsoDeletes", R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp", "label": "A"}],
                                        "delete": []})",
                     kSeparately},
        ValidateCase{"AlsoBuilds", R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp", "label": "A"}],
                                       "nodes": [{"id": "a"}]})",
                     kSeparately},
        ValidateCase{"NotASpareParameter",
                     R"({"edit_spare": [{"node": "/obj/g/n", "name": "top", "label": "A"}]})",
                     "top on /obj/g/n is not an existing spare parameter in this network."},
        ValidateCase{"NodeNotAString", R"({"edit_spare": [{"node": 1, "name": "amp", "label": "A"}]})",
                     "amp on  is not an existing spare parameter in this network."},
        ValidateCase{"OnlyNodeAndName", R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp"}]})",
                     "Provide one edit with at least one change for amp on /obj/g/n."},
        ValidateCase{"Repeated", R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp", "label": "A"},
                                                     {"node": "/obj/g/n", "name": "amp", "size": 2}]})",
                     "Provide one edit with at least one change for amp on /obj/g/n."},
        ValidateCase{"UnknownField", R"({"edit_spare": [{"node": "/obj/g/n", "name": "amp", "min": 0}]})",
                     "Unknown spare parameter edit field: min."}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    const char* name;
    const char* spare;     // the parameter's template
    const char* parms;     // the node's "parms" members
    const char* edit;      // without "node" and "name"
    // Also "" when the new value equals the new default, because such a value is not written to
    // the node.
    const char* stored;    // the parameter's own member after the edit, "" for absent
    const char* defaults;  // after's "default", "" for none
    // Error rows are recognised by their wording, see the test body.
    QString summary;       // or the error
};

void PrintTo(const ValueCase& row, std::ostream* out) {
    *out << row.name;
}

class SpareValues : public ::testing::TestWithParam<ValueCase> {};

// Each row runs a single edit against a one-parameter document and checks the resulting template,
// the stored value and the summary shown for review.
TEST_P(SpareValues, PreparesValuesAndSummary) {
    const ValueCase& row = GetParam();
    const QByteArray graph = documentWith(row.spare, row.parms);
    QJsonObject edit = parseObject(row.edit);
    edit.insert("node", "/obj/g/n");
    // The name comes from the template, so a row's edit and its parameter cannot drift apart.
    edit.insert("name", scenejson::readObject(row.spare).value("name"));
    const PreparedSpareEdit prepared = prepareSpareEdit(graph, QJsonArray{edit});
    // These fragments decide whether a row expects an error. A new error row must contain one of
    // them, and the summary of a successful row must contain none, or the wrong branch checks it.
    if (row.summary.contains("\nValue or") || row.summary.contains("no longer") ||
        row.summary.contains("must")) {
        EXPECT_EQ(prepared.error.toStdString(), row.summary.toStdString());
        return;
    }
    ASSERT_EQ(prepared.error, QString());
    ASSERT_EQ(prepared.changes.size(), 1);
    const SpareChange& change = prepared.changes.first();
    EXPECT_EQ(change.before, scenejson::readObject(row.spare));
    // A parameter without an entry yields empty bytes here, which matches a row's "" for an absent
    // member.
    EXPECT_EQ(change.afterValues.value(change.name.toUtf8()).toStdString(), row.stored);
    // Defaults are held as arrays even for one component. Only a missing default maps to "", as
    // for a float turned into a ramp.
    const QJsonValue defaults = change.after.value("default");
    EXPECT_EQ(defaults.isUndefined()
                  ? std::string()
                  : QJsonDocument(defaults.toArray()).toJson(QJsonDocument::Compact).toStdString(),
              row.defaults);
    ASSERT_EQ(prepared.summaries.size(), 1);
    EXPECT_EQ(prepared.summaries.first().toStdString(), row.summary.toStdString());
}

// Shrinking to size 2 keeps the leading components, so [1, 2, 3] becomes [1,2]. An explicit value
// must have the exact count: two numbers for this three-component parameter are refused, not
// padded.
constexpr const char* kVector =
    R"({"name": "v", "type": "float", "label": "V", "size": 3, "default": [0, 0, 0]})";
// Without "size" it has one component, and growing to three pads with zeros: 2 becomes [2,0,0].
// The negative default tells truncation from rounding down, as -2.7 must become -2 and not -3.
// Conversion to text keeps twelve significant digits, so 0.1234567890123 becomes "0.123456789012".
// An integer default of 3e10 is refused because it exceeds the 32-bit limit of 2147483647.
constexpr const char* kFloat = R"({"name": "f", "type": "float", "label": "F", "default": [-2.7]})";
// An edit's range is merged into this one, so giving only "max" keeps the minimum of 0. Values are
// clamped only at a strict bound: 12 becomes 10 under a strict maximum of 10 but stays 12 under a
// loose 10.5. A strict minimum of 5 lifts the default from 1 to 5, and a node without a stored
// value follows it.
constexpr const char* kRanged =
    R"({"name": "f", "type": "float", "label": "F", "default": [1], "range": {"min": 0, "max": 20}})";
// The default is an index, here 1 for "b", while node values are tokens. When the items are
// replaced and "a" disappears, the value falls back to the default "b".
constexpr const char* kMenu =
    R"({"name": "m", "type": "menu", "label": "M", "default": [1], "menu": [["a", "A"], ["b", "B"]]})";
// Has no default, so the summary of a change to float shows nothing before the arrow in its
// "Default" line.
constexpr const char* kRamp = R"({"name": "r", "type": "rampfloat", "label": "R"})";
// "rx" only shares the first letter with the ramp's members. It is there to prove that keys are
// matched by number and not by a bare prefix.
constexpr const char* kRampKeys =
    R"("r": 2, "r1pos": 0, "r1value": 0.5, "r1interp": "linear", "r2pos": 1, "rx": 3)";

// Changing the default must not silently change a node that relied on it: in MenuDefaultByToken
// nothing was stored, so the old effective value "b" is now written out. The reverse holds in
// ValueEqualToNewDefaultDropped, where a stored 2 is removed once the default is 2. An expression
// survives a numeric change as the first component, but a change to string replaces it with the
// default. For a toggle any nonzero number counts as true, so 0.3 gives true.
INSTANTIATE_TEST_SUITE_P(
    Table, SpareValues,
    ::testing::Values(
        ValueCase{
            "SizeThreeToTwo", kVector, R"("v": [1, 2, 3])", R"({"size": 2})", "[1,2]", "[0,0]",
            "/obj/g/n · v\nfloat × 3 → float × 2\nDefault: [0,0,0] → [0,0]\nCurrent: [1, 2, 3] → [1,2]"},
        ValueCase{"SizeOneToThree", kFloat, R"("f": 2)", R"({"size": 3})", "[2,0,0]", "[-2.7,0,0]",
                  "/obj/g/n · f\nfloat → float × 3\nDefault: -2.7 → [-2.7,0,0]\nCurrent: 2 → [2,0,0]"},
        ValueCase{"FloatToIntTruncates", kFloat, R"("f": 2.7)", R"({"type": "int"})", "2", "[-2]",
                  "/obj/g/n · f\nfloat → int\nDefault: -2.7 → -2\nCurrent: 2.7 → 2"},
        ValueCase{"StrictRangeClamps", kRanged, R"("f": 12)", R"({"range": {"max": 10, "maxStrict": true}})",
                  "10", "[1]", "/obj/g/n · f\nfloat → float · range 0 to 10\nCurrent: 12 → 10"},
        ValueCase{"LooseRangeKeeps", kRanged, R"("f": 12)", R"({"range": {"max": 10.5}})", "12", "[1]",
                  "/obj/g/n · f\nfloat → float · range 0 to 10.5"},
        ValueCase{"StrictMinimumRaisesDefault", kRanged, "", R"({"range": {"min": 5, "minStrict": true}})",
                  "", "[5]", "/obj/g/n · f\nfloat → float · range 5 to 20\nDefault: 1 → 5\nCurrent: 1 → 5"},
        ValueCase{"RangeRemoved", kRanged, R"("f": 3)", R"({"range": null})", "3", "[1]",
                  "/obj/g/n · f\nfloat → float · range removed"},
        ValueCase{"FloatToMenuTakesFirstToken", kRanged, R"("f": 3)",
                  R"({"type": "menu", "menu": [["lo", "Low"], ["hi", "High"]]})", "", "[0]",
                  "/obj/g/n · f\nfloat → menu · range removed\nDefault: 1 → \"lo\"\nCurrent: 3 → \"lo\""},
        ValueCase{"FloatToMenuWithValue", kRanged, R"("f": 3)",
                  R"({"type": "menu", "menu": [["lo", "Low"], ["hi", "High"]], "value": "hi"})", "\"hi\"",
                  "[0]",
                  "/obj/g/n · f\nfloat → menu · range removed\nDefault: 1 → \"lo\"\nCurrent: 3 → \"hi\""},
        ValueCase{"MenuItemsReplaced", kMenu, R"("m": "a")", R"({"menu": [["x", "X"], ["b", "B2"]]})", "",
                  "[1]", "/obj/g/n · m\nmenu → menu\nCurrent: \"a\" → \"b\""},
        ValueCase{"MenuDefaultByToken", kMenu, "", R"({"default": "a"})", "\"b\"", "[0]",
                  "/obj/g/n · m\nmenu → menu\nDefault: \"b\" → \"a\""},
        ValueCase{"ValueEqualToNewDefaultDropped", kRanged, R"("f": 2)", R"({"default": 2})", "", "[2]",
                  "/obj/g/n · f\nfloat → float · range 0 to 20\nDefault: 1 → 2"},
        ValueCase{"FloatToToggle", R"({"name": "f", "type": "float", "label": "F", "default": [0.3]})",
                  R"("f": 0)", R"({"type": "toggle"})", "false", "[1]",
                  "/obj/g/n · f\nfloat → toggle\nDefault: 0.3 → true\nCurrent: 0 → false"},
        ValueCase{"NumberToString", kFloat, R"("f": 0.1234567890123)", R"({"type": "string", "file": "any"})",
                  "\"0.123456789012\"", "[\"-2.7\"]",
                  "/obj/g/n · f\nfloat → string (any)\nDefault: -2.7 → \"-2.7\"\nCurrent: 0.1234567890123 → "
                  "\"0.123456789012\""},
        ValueCase{
            "ExpressionKeptForNumericChange", kRanged, R"("f": {"expr":"$F * 2"})", R"({"size": 2})",
            R"([{"expr":"$F * 2"},0])", "[1,0]",
            "/obj/g/n · f\nfloat → float × 2 · range 0 to 20\nDefault: 1 → [1,0]\nCurrent: {\"expr\":\"$F * "
            "2\"} → [{\"expr\":\"$F * 2\"},0]"},
        ValueCase{"ExpressionReplacedForString", kRanged, R"("f": {"expr":"$F"})", R"({"type": "string"})",
                  "", "[\"1\"]",
                  "/obj/g/n · f\nfloat → string · range removed\nDefault: 1 → \"1\"\nCurrent: "
                  "{\"expr\":\"$F\"} → \"1\""},
        ValueCase{"RampToFloat", kRamp, kRampKeys, R"({"type": "float", "label": "Level"})", "2", "[0]",
                  "/obj/g/n · r\nrampfloat → float\nLabel: Level\nDefault:  → 0"},
        ValueCase{
            "FloatToRamp", kFloat, R"("f": 3)", R"({"type": "rampfloat"})", "", "",
            "/obj/g/n · f\nfloat → rampfloat\nThis change initializes the new ramp with its default keys."},
        ValueCase{"RampLabelOnly", kRamp, kRampKeys, R"({"label": "Curve"})", "2", "",
                  "/obj/g/n · r\nrampfloat → rampfloat\nLabel: Curve"},
        ValueCase{
            "ValueDoesNotFit", kFloat, "", R"({"type": "int", "value": "abc"})", "", "",
            "/obj/g/n · f\nValue or default does not fit the requested type, component count, or menu."},
        ValueCase{
            "ValueCountDoesNotFit", kVector, "", R"({"value": [1, 2]})", "", "",
            "/obj/g/n · v\nValue or default does not fit the requested type, component count, or menu."},
        ValueCase{
            "IntOutOfRange", kFloat, "", R"({"type": "int", "default": 3e10})", "", "",
            "/obj/g/n · f\nValue or default does not fit the requested type, component count, or menu."},
        ValueCase{"TemplateRuleRefuses", R"({"name": "f", "type": "folder", "label": "F", "folder": "tabs"})",
                  "", R"({"label": 2, "type": "float"})", "", "", "/obj/g/n · f\nThe label must be text."}),
    [](const auto& info) { return std::string(info.param.name); });

// The first edit is valid, yet the result still carries an error, and it names the parameter that
// failed. A missing node gives the same message as a missing parameter.
TEST(SparePrepare, MissingParameterOrNode) {
    const QByteArray graph = documentWith(kFloat, "");
    const QJsonArray missing = parseArray(R"([{"node": "/obj/g/n", "name": "f", "label": "x"},
                                              {"node": "/obj/g/n", "name": "gone", "label": "y"}])");
    EXPECT_EQ(prepareSpareEdit(graph, missing).error,
              QString("/obj/g/n · gone\nThe spare parameter no longer exists."));
    const QJsonArray noNode = parseArray(R"([{"node": "/obj/g/m", "name": "f", "label": "x"}])");
    EXPECT_EQ(prepareSpareEdit(graph, noNode).error,
              QString("/obj/g/m · f\nThe spare parameter no longer exists."));
}

TEST(SparePrepare, RampKeysCollected) {
    const QByteArray graph = documentWith(kRamp, kRampKeys);
    const PreparedSpareEdit prepared =
        prepareSpareEdit(graph, parseArray(R"([{"node": "/obj/g/n", "name": "r", "type": "float"}])"));
    ASSERT_EQ(prepared.error, QString());
    const SpareChange& change = prepared.changes.first();
    // The keys come out in byte order, not document order, and "rx" is not among them.
    EXPECT_EQ(change.beforeValues.keys(), (QList<QByteArray>{"r", "r1interp", "r1pos", "r1value", "r2pos"}));
    EXPECT_EQ(change.beforeValues.value("r1interp"), QByteArray("\"linear\""));
    // Empty bytes mean that the member is not in the node after the edit, so applying the change
    // drops it.
    EXPECT_EQ(change.afterValues.value("r1pos"), QByteArray());
}

// Two float parameters on one node, with a range, a value and an unrelated member.
const QByteArray kTwoFloats = documentWith(
    R"({"name": "amp", "type": "float", "label": "Amp", "default": [1], "range": {"min": 0, "max": 10}}, )"
    R"({"name": "gain", "type": "float", "label": "Gain", "default": [0.5]})",
    R"("amp": 3.25, "other": [1, 2], "gain": 0.75)");

// An error is recorded but does not end the test, so callers still receive whatever changes were
// returned.
QList<SpareChange> prepared(const QByteArray& graph, const QByteArray& edits) {
    const PreparedSpareEdit result = prepareSpareEdit(graph, parseArray(edits));
    EXPECT_EQ(result.error, QString());
    return result.changes;
}

// Finds the node by its decoded path and parses it, so comparisons of the result ignore spacing
// and member order. A missing node gives an empty object.
QJsonObject nodeNamed(const QByteArray& graph, const QString& path) {
    for (const QByteArrayView node : scenejson::elements(scenejson::field(graph, "nodes"))) {
        if (scenejson::pathOf(node) == path) {
            return scenejson::readObject(node);
        }
    }
    return {};
}

// Returns the bytes as written, for tests where spacing and order matter. The copy is needed
// because the views point into the graph, which is often a temporary at the call site.
QByteArray parmsText(const QByteArray& graph) {
    for (const QByteArrayView node : scenejson::elements(scenejson::field(graph, "nodes"))) {
        if (scenejson::pathOf(node) == "/obj/g/n") {
            return scenejson::field(node, "parms").toByteArray();
        }
    }
    return {};
}

TEST(SparePatch, ApplyThenUndoGivesTheDocumentBack) {
    // The stored 3.25 lies above the new strict maximum of 2, so applying must also change the
    // value to 2.
    const QList<SpareChange> changes = prepared(
        kTwoFloats,
        R"([{"node": "/obj/g/n", "name": "amp", "label": "Amplitude", "range": {"max": 2, "maxStrict": true}, "default": 0.5}])");
    const QByteArray applied = patchSpareEdit(kTwoFloats, changes, true);
    ASSERT_FALSE(applied.isEmpty());
    const QJsonObject node = nodeNamed(applied, "/obj/g/n");
    EXPECT_EQ(node.value("spare").toArray()[0].toObject().value("label"), QJsonValue("Amplitude"));
    EXPECT_EQ(node.value("parms").toObject().value("amp"), QJsonValue(2));
    // Text ahead of the edited node and after the node list must come through byte for byte.
    EXPECT_TRUE(applied.startsWith(
        R"({"format": "zorvan.graph", "nodes": [{"path": "/obj/g", "type": "geo", "parms": {}},)"));
    EXPECT_TRUE(applied.endsWith(R"(, "ui": {"positions": {}}})"));

    // The same change list serves both directions; the last argument selects whether the before or
    // the after state is written.
    const QByteArray undone = patchSpareEdit(applied, changes, false);
    ASSERT_FALSE(undone.isEmpty());
    const QJsonObject original = nodeNamed(kTwoFloats, "/obj/g/n");
    const QJsonObject back = nodeNamed(undone, "/obj/g/n");
    EXPECT_EQ(back.value("spare"), original.value("spare"));
    EXPECT_EQ(back.value("parms"), original.value("parms"));
    // Parsed equality would accept another spelling of the number, so the restored text itself is
    // checked, along with the spacing of the unrelated member.
    EXPECT_EQ(scenejson::field(parmsText(undone), "amp").toByteArray(), QByteArray("3.25"));
    EXPECT_EQ(scenejson::field(parmsText(undone), "other").toByteArray(), QByteArray("[1, 2]"));
}

// A change of label alone leaves the value as it was. Rewriting "parms" anyway would show here,
// because a rewrite joins members with bare commas.
TEST(SparePatch, UnchangedValuesLeaveParmsAsWritten) {
    const QList<SpareChange> changes =
        prepared(kTwoFloats, R"([{"node": "/obj/g/n", "name": "gain", "label": "G"}])");
    const QByteArray applied = patchSpareEdit(kTwoFloats, changes, true);
    EXPECT_EQ(parmsText(applied), parmsText(kTwoFloats));
}

// Both edits target one node, so the second must not overwrite the result of the first or
// duplicate the node.
TEST(SparePatch, TwoChangesOfOneNodeInOneRewrite) {
    const QList<SpareChange> changes =
        prepared(kTwoFloats, R"([{"node": "/obj/g/n", "name": "amp", "value": 7},
                                                               {"node": "/obj/g/n", "name": "gain", "type": "int"}])");
    const QByteArray applied = patchSpareEdit(kTwoFloats, changes, true);
    ASSERT_FALSE(applied.isEmpty());
    EXPECT_EQ(scenejson::elements(scenejson::field(applied, "nodes")).size(), 2);
    // As an int, gain's 0.75 truncates to 0 and its default of 0.5 does too. Value and default are
    // then equal, so "gain" is left out.
    EXPECT_EQ(parmsText(applied).toStdString(), R"({"amp":7,"other": [1, 2]})");
    const QJsonArray spare = nodeNamed(applied, "/obj/g/n").value("spare").toArray();
    EXPECT_EQ(spare[1].toObject().value("type"), QJsonValue("int"));
    // Undo adds "gain" back after the kept members. The comparison is on parsed objects, where
    // member order does not count.
    EXPECT_EQ(nodeNamed(patchSpareEdit(applied, changes, false), "/obj/g/n"),
              nodeNamed(kTwoFloats, "/obj/g/n"));
}

// A patch is only valid for a document in the state the change was prepared for. The parameter's
// current type is compared with the before type when applying and with the after type when
// undoing, and an empty result signals refusal.
TEST(SparePatch, RefusesChangedTypesAndMissingParameters) {
    const QList<SpareChange> changes =
        prepared(kTwoFloats, R"([{"node": "/obj/g/n", "name": "gain", "type": "int"}])");
    const QByteArray applied = patchSpareEdit(kTwoFloats, changes, true);
    QByteArray retyped = applied;
    retyped.replace(R"("type":"int")", R"("type":"toggle")");
    // Guards the replacement above: if the patch wrote the type with different spacing, nothing
    // would be replaced and the next check would not test a changed type.
    ASSERT_NE(retyped, applied);
    EXPECT_TRUE(patchSpareEdit(retyped, changes, false).isEmpty());
    EXPECT_TRUE(patchSpareEdit(applied, changes, true).isEmpty()) << "apply expects the before type";

    // One change that cannot be placed refuses the entire list, although the first one fits. No
    // partly patched document is returned.
    QList<SpareChange> withMissing = changes;
    SpareChange missing = changes.first();
    missing.name = "gone";
    withMissing.append(missing);
    EXPECT_TRUE(patchSpareEdit(kTwoFloats, withMissing, true).isEmpty());
    EXPECT_TRUE(patchSpareEdit(R"({"format": "zorvan.graph"})", changes, true).isEmpty());
}

// Undo has to remove ramp members that did not exist when the change was prepared, so it cannot
// rely on the recorded values alone.
TEST(SparePatch, RampKeysDroppedBothWays) {
    const QByteArray floatGraph = documentWith(kFloat, R"("f": 3, "keep": 1)");
    const QList<SpareChange> toRamp =
        prepared(floatGraph, R"([{"node": "/obj/g/n", "name": "f", "type": "rampfloat"}])");
    const QByteArray applied = patchSpareEdit(floatGraph, toRamp, true);
    EXPECT_EQ(parmsText(applied).toStdString(), R"({"keep": 1})");
    // The engine gives the loaded ramp its keys; undo drops them and restores the float's value.
    QByteArray withKeys = applied;
    // Stands in for a saved document after the ramp was loaded. The names are "f" itself and "f"
    // with a key number, while "keep" must stay.
    withKeys.replace(R"({"keep": 1})", R"({"keep": 1, "f": 2, "f1pos": 0, "f1value": 0, "f2pos": 1})");
    EXPECT_EQ(parmsText(patchSpareEdit(withKeys, toRamp, false)).toStdString(), R"({"keep": 1,"f":3})");

    const QByteArray rampGraph = documentWith(kRamp, kRampKeys);
    const QList<SpareChange> toFloat =
        prepared(rampGraph, R"([{"node": "/obj/g/n", "name": "r", "type": "float"}])");
    // The numbered keys go, but "r" keeps its 2 as the float's value. That value did not change,
    // so its original spacing stays too.
    EXPECT_EQ(parmsText(patchSpareEdit(rampGraph, toFloat, true)).toStdString(), R"({"r": 2,"rx": 3})");
}

// Spare parameters made through the C API on /obj/geo1/box1.
class SpareDocument : public AssistantSession {
protected:
    // The base class has to run first, since add() needs its session and box. The two parameters
    // cover free text and a menu, the two places where a proposal can bring in arbitrary strings.
    void SetUp() override {
        AssistantSession::SetUp();
        ZV_SpareParmTemplate note{};
        note.type = ZV_PARMTYPE_STRING;
        note.name = "note";
        note.label = "Note";
        add(note);
        // The template holds only a pointer to this array, so the array must live until add() has
        // run.
        const char* tokens[] = {"one", "two"};
        ZV_SpareParmTemplate mode{};
        mode.type = ZV_PARMTYPE_INT;
        mode.name = "mode";
        mode.label = "Mode";
        mode.menuItemCount = 2;
        mode.menuItems = tokens;
        add(mode);
    }

    void add(const ZV_SpareParmTemplate& spare) {
        int32_t index = -1;
        // A failed assertion leaves only this helper; SetUp() carries on with its next statement.
        ASSERT_EQ(zvAddSpareParm(session(), box, &spare, -1, &index), ZV_RESULT_SUCCESS) << spare.name;
    }
};

// Goes the whole way round: patch the text, load it into the engine, save, undo on the saved text,
// and load again.
TEST_F(SpareDocument, ProposalTextNeverBreaksTheDocument) {
    // Quotes, backslashes, brackets, commas and newlines are what the text-level splitting reacts
    // to. Written without escaping, any of these strings could end a value early or shift the
    // nesting.
    const QString label = "Say \"hi\" \\ {x} [y],\nnext";
    const QString token = "t\"o}k\\en\n";
    const QString text = "a \"quoted\" \\ {value} ]\n";
    QJsonArray edits{
        QJsonObject{{"node", "/obj/geo1/box1"}, {"name", "note"}, {"label", label}, {"value", text}},
        QJsonObject{{"node", "/obj/geo1/box1"},
                    {"name", "mode"},
                    {"menu", QJsonArray{QJsonArray{token, label}, QJsonArray{"two", "Two"}}},
                    {"value", "two"}}};
    const QByteArray before = QByteArray::fromStdString(document());
    const PreparedSpareEdit edit = prepareSpareEdit(before, edits);
    ASSERT_EQ(edit.error, QString());
    const QByteArray applied = patchSpareEdit(before, edit.changes, true);
    ASSERT_FALSE(applied.isEmpty());
    QJsonParseError error{};
    QJsonDocument::fromJson(applied, &error);
    // Checked ahead of loading so that broken JSON is reported with its full text and not just as
    // a failed load.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << applied.toStdString();

    ASSERT_EQ(zvLoadGraphString(session(), applied.constData(), 0), ZV_RESULT_SUCCESS);
    // From here on the text is the engine's own output, so the undo below also shows that patching
    // does not depend on the formatting patchSpareEdit wrote.
    const QByteArray reloaded = QByteArray::fromStdString(document());
    const QJsonObject node = nodeNamed(reloaded, "/obj/geo1/box1");
    const QJsonArray spare = node.value("spare").toArray();
    ASSERT_EQ(spare.size(), 2) << reloaded.toStdString();
    EXPECT_EQ(spare[0].toObject().value("label").toString(), label);
    EXPECT_EQ(spare[1].toObject().value("menu").toArray()[0].toArray(), (QJsonArray{token, label}));
    EXPECT_EQ(node.value("parms").toObject().value("note").toString(), text);
    EXPECT_EQ(node.value("parms").toObject().value("mode").toString(), QString("two"));
    // The menu edit gave only a value, so the default remains the first item, index 0, and "two"
    // has to be stored on the node.
    EXPECT_EQ(spare[1].toObject().value("default"), QJsonValue(QJsonArray{0}));
    const int loaded = nodeAt("/obj/geo1/box1");
    // Asks the loaded node itself, which shows that the engine holds the unescaped text and not
    // merely that the saved document looks right.
    EXPECT_EQ(QString::fromStdString(stringValue(loaded, "note")), text);

    const QByteArray undone = patchSpareEdit(reloaded, edit.changes, false);
    ASSERT_FALSE(undone.isEmpty());
    ASSERT_EQ(zvLoadGraphString(session(), undone.constData(), 0), ZV_RESULT_SUCCESS);
    // Both sides were written by the engine, so every member of the node, and not only the edited
    // ones, must be back to its first state.
    EXPECT_EQ(nodeNamed(QByteArray::fromStdString(document()), "/obj/geo1/box1"),
              nodeNamed(before, "/obj/geo1/box1"));
}

}  // namespace
