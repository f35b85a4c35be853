// Build proposal checks against a small catalogue: one row per message and per edge case.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <ostream>

#include "assistant/validate_plan.h"

namespace {

using graphassistant::validatePlan;

// Bad JSON is reported as a failure together with its text, but the test goes on with an empty
// object. The check can't be an ASSERT, because those return without a value and this function
// returns one.
QJsonObject parsePlanObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

// Small on purpose, with each entry there for certain rows: box has one output and vector, integer
// and float parameters, merge has two inputs, sink has no output, and `empty` is a known name
// without any details. Changing a count here moves the limits that the connection rows test.
QJsonObject catalog(bool withOutput = true) {
    QJsonObject result = parsePlanObject(R"({
        "box": {"inputs": ["Bounding Source"], "outputs": ["Output 1"],
                "params": {"size": ["float", "Size", 3], "divrate": ["int", "Axis Divisions", 3],
                           "scale": ["float", "Uniform Scale"], "type": [["polymesh", "Polygon Mesh"]]}},
        "xform": {"inputs": ["Input 1"], "outputs": ["Output 1"],
                  "params": {"t": ["float", "Translate", 3], "steps": ["int", "Steps"]}},
        "merge": {"inputs": ["Input 1", "Input 2"], "outputs": ["Output 1"], "params": {}},
        "sink": {"inputs": ["Input 1"], "outputs": [], "params": {}},
        "empty": {},
        "subnet": {"inputs": ["Input 1"], "outputs": ["Output 1"], "params": {}},
        "output": {"inputs": ["Input 1"], "outputs": ["Output 1"], "params": {}}
    })");
    // Leaves every other operator in place, so SubnetWithoutOutputOperator fails for the absent
    // output operator and for nothing else.
    if (!withOutput) {
        result.remove(QStringLiteral("output"));
    }
    return result;
}

// Nodes that already exist, which connections may name by path. The entries carry no output count,
// and the rows show the effect: output 1 of the existing box1 is accepted, while output 1 of a
// proposed box is refused.
const QJsonArray kNetwork{QJsonObject{{"path", "/obj/geo1/box1"}, {"type", "box"}},
                          QJsonObject{{"path", "/obj/geo1/subnet1/Input1"}, {"type", "subnet input"}}};

// A proposal of n boxes, each its own source, showing the first.
QString boxes(int n) {
    // Ids run from b0 to b(n-1), so b0 is there to be displayed for any n of at least 1. With 48
    // the last id is b47 and the proposal passes; 49 is one too many.
    QJsonArray nodes;
    for (int i = 0; i < n; ++i) {
        nodes.append(QJsonObject{{"id", QStringLiteral("b%1").arg(i)}, {"type", "box"}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"nodes", nodes}, {"display", "b0"}}).toJson(QJsonDocument::Compact));
}

// Rows are filled by position and the two flags come last with defaults, so a row that only needs
// `withOutput` off has to spell out `atRoot` first, as in "false, false".
struct PlanCase {
    const char* name;
    QString plan;
    QString expected;
    bool atRoot = false;  // no existing nodes, as at "/obj"
    bool withOutput = true;
};

// Keeps failure output to the row's name rather than the bytes of the struct.
void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidatePlanTable : public ::testing::TestWithParam<PlanCase> {};

// A single message comes back, so the order of the checks matters too. UnlistedParameter has both
// zz and yy unlisted and expects yy, because QJsonObject keeps its keys sorted, whatever their
// order in the text.
TEST_P(ValidatePlanTable, GivesTheFirstProblem) {
    const PlanCase& c = GetParam();
    const QJsonArray network = c.atRoot ? QJsonArray{} : kNetwork;
    // Both sides become std::string so that gtest prints them as readable text. A row with {} as
    // its expected value holds a null QString, which turns into the same "" as an accepted plan.
    EXPECT_EQ(validatePlan(parsePlanObject(c.plan), catalog(c.withOutput), network).toStdString(),
              c.expected.toStdString());
}

// Holds members without the outer braces, so that withBox can add more members behind it. It must
// not end in a comma.
const QString kOneBox = QStringLiteral(R"("nodes": [{"id": "b", "type": "box"}], "display": "b")");
// Shared by several causes: no nodes, an empty list, more than 48, and a display that is not a
// string. A display that is text but names no suitable node gets kDisplayMessage instead.
const QString kCountMessage = QStringLiteral("The proposal must contain 1–48 nodes and a display node.");
// Also the answer when `controls` is present but is null or an object, so null does not count as
// leaving it out.
const QString kControlsMessage = QStringLiteral("Use up to 16 shared controls per proposal.");
const QString kSubnetMessage =
    QStringLiteral("The subnet requires a valid name and available subnet and output operators.");
// Covers a missing bound, a range that is not an object, bounds in the wrong order, and a
// fractional bound on an integer control. A flag that is not a boolean has its own message.
const QString kRangeMessage = QStringLiteral(
    "Shared control c. Provide min and max in order, with the same numeric type as the control.");
const QString kDisplayMessage = QStringLiteral("The display node must be a new node with an output.");

// Passing both texts to one arg call fills the two places in a single pass, so a percent sign
// followed by a digit inside `members` would not be taken for a place marker.
QString withBox(const QString& members) {
    return QStringLiteral("{%1, %2}").arg(kOneBox, members);
}

// Node a comes before its consumer m and offers one output, while m takes two inputs. Valid links
// from a therefore use output 0 with input 0 or 1; input 2 and output 1 are the first values out
// of range.
QString connection(const QString& inputs) {
    return QStringLiteral(
               R"({"nodes": [{"id": "a", "type": "box"}, {"id": "m", "type": "merge", "inputs": %1}],
                              "display": "m"})")
        .arg(inputs);
}

// The same text answers a wrong index, an unknown source, a wrong order and an input used twice,
// so the row's name is what tells these causes apart.
QString invalidConnection(const QString& from, const QString& to) {
    return QStringLiteral("Invalid connection from %1 to %2. List source nodes before their consumers.")
        .arg(from, to);
}

// The box's parameters don't refer to any control, so these rows test the controls by themselves.
// Without a type, and without a link that makes it an integer, a control is checked as a float.
QString controls(const QString& list) {
    return withBox(QStringLiteral(R"("controls": %1)").arg(list));
}

// `steps` is an integer parameter, and the form of the link decides the control's type. A direct
// {"control": "steps"} makes it an integer, so a default of 2.5 is refused; the same control
// inside `terms` stays a float and 2.5 passes. The markers are filled by number, so %2 may come
// first in the text.
QString controlOnSteps(const QString& control, const QString& link) {
    return QStringLiteral(
               R"({"nodes": [{"id": "x", "type": "xform", "params": {"steps": %2}}], "display": "x",
                              "controls": [%1]})")
        .arg(control, link);
}

// The names c0, c1 and so on are distinct and valid, so that only the number of controls can be at
// fault: 16 pass and 17 do not.
QString manyControls(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{"name", QStringLiteral("c%1").arg(i)}, {"value", 1}});
    }
    return controls(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// Built during static initialisation from the constants and helpers above, so those constants must
// stay defined before it in this file. Limits are tested on both sides where possible, such as ids
// of 48 and 49 characters. 2147483648 is one past the largest 32-bit integer, and 1e39 is finite
// as a double but too large for a single float. Bounds are strict unless a flag says otherwise:
// with "minStrict": false a default of 0 passes under a minimum of 1, yet 31 still fails against a
// maximum of 30.
const PlanCase kCases[] = {
    {"OneBoxAccepted", QStringLiteral("{%1}").arg(kOneBox), {}},
    {"FortyEightNodesAccepted", boxes(48), {}},
    {"FortyNineNodes", boxes(49), kCountMessage},
    {"EmptyNodes", QStringLiteral(R"({"nodes": [], "display": "b"})"), kCountMessage},
    {"MissingNodes", QStringLiteral(R"({"display": "b"})"), kCountMessage},
    {"NumericDisplay", QStringLiteral(R"({"nodes": [{"id": "b", "type": "box"}], "display": 1})"),
     kCountMessage},
    {"NullControls", controls(QStringLiteral("null")), kControlsMessage},
    {"ObjectControls", controls(QStringLiteral("{}")), kControlsMessage},
    {"SixteenControls", manyControls(16), {}},
    {"SeventeenControls", manyControls(17), kControlsMessage},
    {"NullSubnet", withBox(QStringLiteral(R"("subnet": null)")), kSubnetMessage},
    {"SubnetNameWithDigitFirst", withBox(QStringLiteral(R"("subnet": {"name": "1net"})")), kSubnetMessage},
    {"SubnetWithoutOutputOperator", withBox(QStringLiteral(R"("subnet": {"name": "net"})")), kSubnetMessage,
     false, false},
    {"SubnetAccepted", withBox(QStringLiteral(R"("subnet": {"name": "net"})")), {}},
    {"ControlNameWithHyphen", controls(QStringLiteral(R"([{"name": "a-b", "value": 1}])")),
     QStringLiteral("Invalid or duplicate shared control: a-b.")},
    {"DuplicateControl",
     controls(QStringLiteral(R"([{"name": "c", "value": 1}, {"name": "c", "value": 2}])")),
     QStringLiteral("Invalid or duplicate shared control: c.")},
    {"ControlTypeDouble", controls(QStringLiteral(R"([{"name": "c", "type": "double", "value": 1}])")),
     QStringLiteral("Shared control c. Use type int or float.")},
    {"IntControlFractionalDefault",
     controls(QStringLiteral(R"([{"name": "c", "type": "int", "value": 2.5}])")),
     QStringLiteral("Shared control c. An integer control requires a whole-number default.")},
    {"IntControlBeyondInt32",
     controls(QStringLiteral(R"([{"name": "c", "type": "int", "value": 2147483648}])")),
     QStringLiteral("Shared control c. An integer control requires a whole-number default.")},
    {"FloatControlBeyondSingle", controls(QStringLiteral(R"([{"name": "c", "value": 1e39}])")),
     QStringLiteral("Shared control c. A float control requires a finite numeric default.")},
    {"FloatControlTextDefault", controls(QStringLiteral(R"([{"name": "c", "value": "1"}])")),
     QStringLiteral("Shared control c. A float control requires a finite numeric default.")},
    {"DirectIntLinkMakesIntControl",
     controlOnSteps(QStringLiteral(R"({"name": "steps", "value": 2.5})"),
                    QStringLiteral(R"({"control": "steps"})")),
     QStringLiteral("Shared control steps. An integer control requires a whole-number default.")},
    {"DirectIntLinkInTupleMakesIntControl",
     QStringLiteral(
         R"({"nodes": [{"id": "b", "type": "box", "params": {"divrate": [1, {"control": "n"}, 1]}}],
                       "display": "b", "controls": [{"name": "n", "value": 0.5}]})"),
     QStringLiteral("Shared control n. An integer control requires a whole-number default.")},
    {"TermsLinkKeepsFloatControl",
     controlOnSteps(QStringLiteral(R"({"name": "steps", "value": 2.5})"),
                    QStringLiteral(R"({"terms": [{"control": "steps"}]})")),
     {}},
    {"FloatLinkKeepsFloatControl",
     QStringLiteral(R"({"nodes": [{"id": "b", "type": "box", "params": {"scale": {"control": "s"}}}],
                       "display": "b", "controls": [{"name": "s", "value": 0.5}]})"),
     {}},
    {"RangeWithoutMax", controls(QStringLiteral(R"([{"name": "c", "value": 1, "range": {"min": 0}}])")),
     kRangeMessage},
    {"RangeNotObject", controls(QStringLiteral(R"([{"name": "c", "value": 1, "range": null}])")),
     kRangeMessage},
    {"RangeOutOfOrder",
     controls(QStringLiteral(R"([{"name": "c", "value": 1, "range": {"min": 2, "max": 1}}])")),
     kRangeMessage},
    {"IntRangeFractionalMin",
     controls(
         QStringLiteral(R"([{"name": "c", "type": "int", "value": 1, "range": {"min": 0.5, "max": 2}}])")),
     kRangeMessage},
    {"StrictFlagAsText",
     controls(
         QStringLiteral(R"([{"name": "c", "value": 1, "range": {"min": 0, "max": 2, "minStrict": "no"}}])")),
     QStringLiteral("Shared control c. Strict bound flags must be booleans.")},
    {"DefaultBelowStrictMin",
     controls(QStringLiteral(R"([{"name": "c", "value": 0, "range": {"min": 1, "max": 30}}])")),
     QStringLiteral("Shared control c. The default falls outside the strict range.")},
    {"DefaultAboveStrictMax",
     controls(QStringLiteral(
         R"([{"name": "c", "value": 31, "range": {"min": 1, "max": 30, "minStrict": false}}])")),
     QStringLiteral("Shared control c. The default falls outside the strict range.")},
    {"DefaultBelowLooseMin",
     controls(QStringLiteral(
         R"([{"name": "c", "value": 0, "range": {"min": 1, "max": 30, "minStrict": false}}])")),
     {}},
    {"SubnetNode", QStringLiteral(R"({"nodes": [{"id": "s", "type": "subnet"}], "display": "s"})"),
     QStringLiteral("Use the top-level subnet field. Builder creates the subnet and its Output SOP.")},
    {"OutputNode", QStringLiteral(R"({"nodes": [{"id": "o", "type": "output"}], "display": "o"})"),
     QStringLiteral("Use the top-level subnet field. Builder creates the subnet and its Output SOP.")},
    {"IdOfFortyEightCharacters",
     QStringLiteral(R"({"nodes": [{"id": "%1", "type": "box"}], "display": "%1"})").arg(QString(48, 'a')),
     {}},
    {"IdOfFortyNineCharacters",
     QStringLiteral(R"({"nodes": [{"id": "%1", "type": "box"}], "display": "%1"})").arg(QString(49, 'a')),
     QStringLiteral("Invalid node ID or unavailable operator: %1 (box).").arg(QString(49, 'a'))},
    {"IdWithDigitFirst", QStringLiteral(R"({"nodes": [{"id": "1b", "type": "box"}], "display": "1b"})"),
     QStringLiteral("Invalid node ID or unavailable operator: 1b (box).")},
    {"IdWithHyphen", QStringLiteral(R"({"nodes": [{"id": "b-1", "type": "box"}], "display": "b-1"})"),
     QStringLiteral("Invalid node ID or unavailable operator: b-1 (box).")},
    {"DuplicateId",
     QStringLiteral(
         R"({"nodes": [{"id": "b", "type": "box"}, {"id": "b", "type": "xform"}], "display": "b"})"),
     QStringLiteral("Invalid node ID or unavailable operator: b (xform).")},
    {"UnknownType", QStringLiteral(R"({"nodes": [{"id": "b", "type": "sphere"}], "display": "b"})"),
     QStringLiteral("Invalid node ID or unavailable operator: b (sphere).")},
    {"EmptyCatalogueEntry", QStringLiteral(R"({"nodes": [{"id": "b", "type": "empty"}], "display": "b"})"),
     QStringLiteral("Invalid node ID or unavailable operator: b (empty).")},
    {"ParamsAsArray",
     QStringLiteral(R"({"nodes": [{"id": "b", "type": "box", "params": []}], "display": "b"})"),
     QStringLiteral("b must provide a parameter object and an array of connections.")},
    {"InputsAsObject",
     QStringLiteral(R"({"nodes": [{"id": "b", "type": "box", "inputs": {}}], "display": "b"})"),
     QStringLiteral("b must provide a parameter object and an array of connections.")},
    {"UnlistedParameter",
     QStringLiteral(R"({"nodes": [{"id": "b", "type": "box", "params": {"size": 1, "zz": 1, "yy": 2}}],
                       "display": "b"})"),
     QStringLiteral("b has no supported parameter named yy.")},
    {"ConnectionFromEarlierNode",
     connection(QStringLiteral(R"([{"from": "a", "output": 0, "input": 1}])")),
     {}},
    {"ConnectionFromOwnId", connection(QStringLiteral(R"([{"from": "m", "output": 0, "input": 0}])")),
     invalidConnection("m", "m")},
    {"ConnectionFromLaterNode",
     QStringLiteral(
         R"({"nodes": [{"id": "m", "type": "merge", "inputs": [{"from": "a", "output": 0, "input": 0}]},
                                  {"id": "a", "type": "box"}], "display": "m"})"),
     invalidConnection("a", "m")},
    {"ConnectionFromExistingPath",
     connection(QStringLiteral(R"([{"from": "/obj/geo1/box1", "output": 0, "input": 0}])")),
     {}},
    {"ConnectionFromSubnetInput",
     connection(QStringLiteral(R"([{"from": "/obj/geo1/subnet1/Input1", "output": 0, "input": 0}])")),
     {}},
    {"ExistingOutputIndexLeftToTheEngine",
     connection(QStringLiteral(R"([{"from": "/obj/geo1/box1", "output": 1, "input": 0}])")),
     {}},
    {"ConnectionFromPathAtRoot",
     connection(QStringLiteral(R"([{"from": "/obj/geo1/box1", "output": 0, "input": 0}])")),
     invalidConnection("/obj/geo1/box1", "m"), true},
    {"ConnectionFromPathIntoSubnet",
     QStringLiteral(
         R"({"nodes": [{"id": "m", "type": "merge", "inputs": [{"from": "/obj/geo1/box1", "input": 0,
                       "output": 0}]}], "display": "m", "subnet": {"name": "net"}})"),
     invalidConnection("/obj/geo1/box1", "m")},
    {"SecondConnectionToSameInput",
     connection(QStringLiteral(
         R"([{"from": "a", "output": 0, "input": 0}, {"from": "a", "output": 0, "input": 0}])")),
     invalidConnection("a", "m")},
    {"InputIndexEqualToCount", connection(QStringLiteral(R"([{"from": "a", "output": 0, "input": 2}])")),
     invalidConnection("a", "m")},
    {"MissingInputIndex", connection(QStringLiteral(R"([{"from": "a", "output": 0}])")),
     invalidConnection("a", "m")},
    {"FractionalOutputIndex", connection(QStringLiteral(R"([{"from": "a", "output": 0.5, "input": 0}])")),
     invalidConnection("a", "m")},
    {"ProposedOutputBeyondCount", connection(QStringLiteral(R"([{"from": "a", "output": 1, "input": 0}])")),
     invalidConnection("a", "m")},
    {"DisplayWithoutOutputs",
     QStringLiteral(
         R"({"nodes": [{"id": "a", "type": "box"}, {"id": "s", "type": "sink"}], "display": "s"})"),
     kDisplayMessage},
    {"DisplayNotProposed", QStringLiteral(R"({"nodes": [{"id": "a", "type": "box"}], "display": "b"})"),
     kDisplayMessage},
};

INSTANTIATE_TEST_SUITE_P(Messages, ValidatePlanTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             // gtest needs names that are unique in the suite and made of letters,
                             // digits and underscores, so a new row's name must keep to that.
                             return std::string(info.param.name);
                         });

}  // namespace
