// Building proposals into a real session: values, expressions, records, failures and removal.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "app/assistant/assistant_session.h"
#include "assistant/graph_builder.h"
#include "assistant/operator_catalog.h"

namespace {

using graphassistant::BuildResult;

// Built at the first call and shared by the tests of the run, since it does not depend on a
// session. It lists the types the plans use along with those a build adds itself, such as null for
// the controls and output for a subnet.
const QJsonObject& catalog() {
    static const QJsonObject operators = graphassistant::operatorCatalog(
        {"box", "xform", "merge", "switch", "null", "subnet", "output", "grid", "attribcreate"});
    return operators;
}

// Runs the builder against the session of AssistantSession, with /obj/geo1 as the usual target
// network.
class Build : public AssistantSession {
protected:
    BuildResult build(const QString& plan, const QString& network = QStringLiteral("/obj/geo1"),
                      const QList<QString>& names = {}) {
        return graphassistant::build(engine, network, parseObject(plan), catalog(), names);
    }

    // Builds the plan expecting the message, and checks that the session is as before.
    void expectRefused(const QString& plan, const QString& message,
                       const QString& network = QStringLiteral("/obj/geo1")) {
        // The saved text is compared before and after, so a node, connection or parameter left
        // behind by a half-finished build shows up, even when the error message is right.
        const std::string before = document();
        const BuildResult result = build(plan, network);
        EXPECT_EQ(result.error.toStdString(), message.toStdString());
        EXPECT_TRUE(result.nodes.isEmpty());
        EXPECT_EQ(document(), before);
    }

    std::string pathOf(int node) { return engine.getNodePath(node); }
};

// One proposed node "n" of a type with one parameter value.
QString single(const char* type, const char* parm, const QString& value, const QString& extra = {}) {
    // The value is pasted in as raw JSON, so a string must bring its own quotes, as in
    // R"("rowcol")". The extra text lands after the display entry and therefore has to start with
    // a comma.
    return QStringLiteral(R"({"nodes": [{"id": "n", "type": "%1", "params": {"%2": %3}}], "display": "n"%4})")
        .arg(QLatin1String(type), QLatin1String(parm), value, extra);
}

// A box cannot sit directly in /obj, so the builder wraps the plan in a geometry object. geo1 is
// taken by the fixture, hence geo2. The wrapper comes first in the records and has no id, because
// no proposed node stands behind it; display still names the box.
TEST_F(Build, AtObjMakesAGeometryObjectFirst) {
    const BuildResult result = build(
        QStringLiteral(R"({"nodes": [{"id": "b", "type": "box"}], "display": "b"})"), QStringLiteral("/obj"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.nodes.size(), 2);
    EXPECT_EQ(result.nodes[0].type, QStringLiteral("geo"));
    EXPECT_EQ(result.nodes[0].depth, 0);
    EXPECT_TRUE(result.nodes[0].id.isEmpty());
    EXPECT_EQ(pathOf(result.nodes[0].node), "/obj/geo2");
    EXPECT_EQ(result.nodes[1].type, QStringLiteral("box"));
    EXPECT_EQ(result.nodes[1].id, QStringLiteral("b"));
    EXPECT_EQ(pathOf(result.nodes[1].node), "/obj/geo2/b");
    EXPECT_EQ(result.display, result.nodes[1].node);
    EXPECT_TRUE(result.connections.isEmpty());
}

// The list is matched against the records and not against the proposed nodes: "shape" goes to the
// wrapper at position 0 and "first" to b. The list ends before c, which falls back to its id.
TEST_F(Build, NamesComeFromTheListByPosition) {
    const BuildResult result =
        build(QStringLiteral(
                  R"({"nodes": [{"id": "b", "type": "box"}, {"id": "c", "type": "box"}], "display": "b"})"),
              QStringLiteral("/obj"), {"shape", "first"});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.nodes.size(), 3);
    EXPECT_EQ(pathOf(result.nodes[0].node), "/obj/shape");
    EXPECT_EQ(pathOf(result.nodes[1].node), "/obj/shape/first");
    EXPECT_EQ(pathOf(result.nodes[2].node), "/obj/shape/c");
}

// The proposal's id equals the name of the fixture's box. The new node becomes box2, while inside
// the plan "box1" still means the proposed node.
TEST_F(Build, TakenNamesAreNumberedByTheEngine) {
    const BuildResult result =
        build(QStringLiteral(R"({"nodes": [{"id": "box1", "type": "box"}], "display": "box1"})"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(pathOf(result.nodes[0].node), "/obj/geo1/box2");
}

// Depth counts steps among the proposed nodes. m has an existing box at depth nothing and x at
// depth 1 as inputs, so it gets 2; e is fed by the existing box alone and stays at 0.
TEST_F(Build, RecordsDepthsAndConnections) {
    const BuildResult result = build(QStringLiteral(R"({"nodes": [
        {"id": "a", "type": "box"},
        {"id": "x", "type": "xform", "inputs": [{"from": "a", "output": 0, "input": 0}]},
        {"id": "m", "type": "merge", "inputs": [{"from": "/obj/geo1/box1", "output": 0, "input": 0},
                                                {"from": "x", "output": 0, "input": 1}]},
        {"id": "e", "type": "xform", "inputs": [{"from": "/obj/geo1/box1", "input": 0}]}],
        "display": "m"})"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.nodes.size(), 4);
    const int depths[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(result.nodes[i].depth, depths[i]) << i;
    }
    const int a = result.nodes[0].node;
    const int x = result.nodes[1].node;
    const int m = result.nodes[2].node;
    const int e = result.nodes[3].node;
    ASSERT_EQ(result.connections.size(), 4);
    // Rows of source, output, target and input, in the order the plan lists its nodes and their
    // inputs. The connection to e leaves out "output" and must be recorded as output 0.
    const int expected[4][4] = {{a, 0, x, 0}, {box, 0, m, 0}, {x, 0, m, 1}, {box, 0, e, 0}};
    for (int i = 0; i < 4; ++i) {
        const BuildResult::Connection& c = result.connections[i];
        EXPECT_EQ((std::vector<int>{c.source, c.output, c.target, c.input}),
                  (std::vector<int>(expected[i], expected[i] + 4)))
            << i;
    }
    EXPECT_EQ(result.display, m);
}

// One parameter value and what must become of it. The value is raw JSON text for single();
// readBack is left empty for refused values and not looked at then.
struct ValueCase {
    const char* name;
    const char* type;
    const char* parm;
    QString value;
    bool accepted;
    std::vector<double> readBack;  // floats or ints as the parameter stores them
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildValue : public Build, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BuildValue, IsWrittenOrRefused) {
    const ValueCase& c = GetParam();
    QString plan = single(c.type, c.parm, c.value);
    // The display node must cook to some points, and the plan from single() has no inputs, so a
    // switch is given the fixture's box to pass on. Without it an accepted value could still end
    // in a refused build.
    if (QLatin1String(c.type) == QLatin1String("switch")) {
        plan.replace(
            QStringLiteral(R"("type": "switch",)"),
            QStringLiteral(R"("type": "switch", "inputs": [{"from": "/obj/geo1/box1", "input": 0}],)"));
    }
    if (!c.accepted) {
        // The message names the proposed id and the parameter, so the size of node n is reported
        // as n.size.
        expectRefused(plan, QStringLiteral("Invalid value for n.%1.").arg(QLatin1String(c.parm)));
        return;
    }
    const BuildResult result = build(plan);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const int node = result.nodes[0].node;
    const ZV_ParmInfo parm = parmNamed(node, c.parm);
    std::vector<double> stored;
    // Toggles and integers are taken from the integer run even if floatValueStart is not negative.
    // For other kinds the sign of that index decides, which leaves a menu without float values to
    // the integer run, where its index is kept.
    if (parm.floatValueStart >= 0 && parm.type != ZV_PARMTYPE_TOGGLE && parm.type != ZV_PARMTYPE_INT) {
        for (const float v : floats(node, c.parm)) {
            stored.push_back(v);
        }
    } else {
        for (const int v : ints(node, c.parm)) {
            stored.push_back(v);
        }
    }
    EXPECT_EQ(stored, c.readBack);
}

// Values are not converted to fit. A tuple needs its full number of components; 2.0 passes as an
// integer but 2.5 and true do not; 2147483648 is one above the largest 32-bit integer, and 1e39 is
// beyond the largest float of about 3.4e38. A menu takes its token and stores the position, so the
// third token reads back as 2, while an index or a label is refused. Strict limits refuse a value,
// as with -1 for the switch; loose ones let it through unchanged, as with 20.
const ValueCase kValues[] = {
    {"FloatTupleFromScalar", "box", "size", "3", false, {}},
    {"FloatTuple", "box", "size", "[1, 2, 3]", true, {1, 2, 3}},
    {"FloatTupleTooShort", "box", "size", "[1, 2]", false, {}},
    {"FloatTupleOfText", "box", "size", R"(["1", 2, 3])", false, {}},
    {"FloatBeyondSingle", "box", "scale", "1e39", false, {}},
    {"FloatOutsideLooseRange", "box", "scale", "-4", true, {-4}},
    {"IntFractional", "box", "divrate", "[2.5, 3, 3]", false, {}},
    {"IntWholeFloat", "box", "divrate", "[2.0, 3, 4]", true, {2, 3, 4}},
    {"IntFromBoolean", "box", "divrate", "[true, 3, 3]", false, {}},
    {"IntBeyondInt32", "box", "divrate", "[2147483648, 3, 3]", false, {}},
    {"ToggleFromNumber", "box", "vertexnormals", "1", false, {}},
    {"ToggleTrue", "box", "vertexnormals", "true", true, {1}},
    {"ToggleFalse", "box", "consolidatepts", "false", true, {0}},
    {"MenuThirdToken", "box", "surftype", R"("rowcol")", true, {2}},
    {"MenuIndex", "box", "surftype", "2", false, {}},
    {"MenuLabel", "box", "surftype", R"("Quadrilaterals")", false, {}},
    {"FloatBelowStrictMin", "grid", "size", "[-1, 1]", false, {}},
    {"FloatAboveLooseMax", "grid", "size", "[200, 1]", true, {200, 1}},
    {"BelowStrictMin", "switch", "input", "-1", false, {}},
    {"AboveLooseMax", "switch", "input", "20", true, {20}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BuildValue, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             // GoogleTest accepts letters, digits and underscores here and needs
                             // each name once per suite, so the case names must keep to that.
                             return std::string(info.param.name);
                         });

// Tries both sides of the limit: 1024 characters are stored whole and 1025 are refused, not cut.
// An embedded zero character and a bare number are refused with the same message.
TEST_F(Build, StringsUpTo1024Characters) {
    // The text is raw JSON, quotes included. The node is fed by the fixture's box so that it has
    // geometry to work on when it cooks.
    const auto plan = [](const QString& text) {
        return QStringLiteral(R"({"nodes": [{"id": "n", "type": "attribcreate", "params": {"string1": %1},
                                  "inputs": [{"from": "/obj/geo1/box1", "input": 0}]}], "display": "n"})")
            .arg(text);
    };
    const QString longest(1024, QLatin1Char('g'));
    const BuildResult result = build(plan(QStringLiteral("\"%1\"").arg(longest)));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(stringValue(result.nodes[0].node, "string1"), longest.toStdString());
    const QString refused = QStringLiteral("Invalid value for n.string1.");
    expectRefused(plan(QStringLiteral("\"%1\"").arg(QString(1025, QLatin1Char('g')))), refused);
    expectRefused(plan(QStringLiteral(R"("a\u0000b")")), refused);
    expectRefused(plan(QStringLiteral("7")), refused);
}

// Added after the display entry by single(), hence the leading comma. The links below calculate
// with these defaults: radius 2, steps 3, hours 1 and minutes 30.
const QString kControls = QStringLiteral(
    R"(, "controls": [{"name": "radius", "value": 2}, {"name": "steps", "type": "int", "value": 3},
                      {"name": "hours", "value": 1}, {"name": "minutes", "value": 30}])");

// A link object put in place of a number, the channel expression it must turn into, and the result
// of that expression.
struct LinkCase {
    const char* name;
    QString link;
    const char* expression;
    float value;  // the component once cooked
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildLink : public Build, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(BuildLink, BecomesAChannelExpression) {
    const LinkCase& c = GetParam();
    // The link stands in the middle component between two plain numbers, so the checks below can
    // tell that it affects that component and leaves its neighbours without an expression.
    const BuildResult result =
        build(single("box", "size", QStringLiteral("[1, %1, 3]").arg(c.link), kControls));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // One proposed node gives two records: the controls node is made first, since the expression
    // on the box refers to it.
    ASSERT_EQ(result.nodes.size(), 2);
    EXPECT_EQ(result.nodes[0].type, QStringLiteral("null"));
    EXPECT_EQ(pathOf(result.nodes[0].node), "/obj/geo1/controls");
    const int node = result.nodes[1].node;
    EXPECT_EQ(expression(node, "size", 1), c.expression);
    EXPECT_EQ(expression(node, "size", 0), "");
    EXPECT_EQ(floats(node, "size"), (std::vector<float>{1, c.value, 3}));
}

const LinkCase kLinks[] = {
    {"Reference", R"({"control": "steps"})", R"(ch("../controls/steps"))", 3},
    {"Scaled", R"({"control": "steps", "scale": 2})", R"((ch("../controls/steps"))*2)", 6},
    {"ScaledWithOffset", R"({"control": "steps", "scale": 2, "offset": 1})",
     R"((ch("../controls/steps"))*2 + (1))", 7},
    {"Terms", R"({"terms": [{"control": "hours", "scale": -30}, {"control": "minutes", "scale": -0.5}]})",
     R"((ch("../controls/hours"))*-30 + (ch("../controls/minutes"))*-0.5)", -45},
    {"TermsWithOffset", R"({"terms": [{"control": "radius"}], "offset": 0.1})",
     R"(ch("../controls/radius") + (0.1))", 2.1f},
    {"LargeScale", R"({"control": "radius", "scale": 1e20})", R"((ch("../controls/radius"))*1e+20)", 2e20f},
};

INSTANTIATE_TEST_SUITE_P(Forms, BuildLink, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             // Makes the case name the last part of the test name, so a single
                             // link form can be picked with a filter.
                             return std::string(info.param.name);
                         });

// In order: a control the plan does not define, a plan without controls, an empty list of terms,
// and a scale and an offset given as text. The last case is a valid link on a toggle, which does
// not take one. Each is refused as a bad value of the parameter that holds it.
TEST_F(Build, RefusesLinksItCannotResolve) {
    const QString refused = QStringLiteral("Invalid value for n.size.");
    expectRefused(single("box", "size", R"([1, {"control": "nothing"}, 3])", kControls), refused);
    expectRefused(single("box", "size", R"([1, {"control": "radius"}, 3])"), refused);
    expectRefused(single("box", "size", R"([1, {"terms": []}, 3])", kControls), refused);
    expectRefused(single("box", "size", R"([1, {"control": "radius", "scale": "2"}, 3])", kControls),
                  refused);
    expectRefused(single("box", "size", R"([1, {"control": "radius", "offset": "1"}, 3])", kControls),
                  refused);
    expectRefused(single("box", "vertexnormals", R"({"control": "radius"})", kControls),
                  QStringLiteral("Invalid value for n.vertexnormals."));
}

// The control is followed from the plan to the geometry: it becomes a parameter on the controls
// node with its default of 4, and the transform's first component, linked to it, must cook to 4 as
// well.
TEST_F(Build, ControlsBecomeSpareParametersOfTheControlsNode) {
    const BuildResult result = build(QStringLiteral(R"({"nodes": [{"id": "x", "type": "xform",
        "inputs": [{"from": "/obj/geo1/box1", "input": 0}], "params": {"t": [{"control": "steps"}, 0, 0]}}],
        "display": "x", "controls": [{"name": "steps", "label": "Step Count", "value": 4,
                                      "range": {"min": 1, "max": 9, "maxStrict": false}}]})"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const int controls = result.nodes[0].node;
    const ZV_ParmInfo steps = parmNamed(controls, "steps");
    EXPECT_EQ(steps.spare, 1);
    // The plan gives no type for this control, so it becomes a float although its default is a
    // whole number.
    EXPECT_EQ(steps.type, ZV_PARMTYPE_FLOAT);
    EXPECT_EQ(engine.getStr(steps.labelHandle), "Step Count");
    // The range says nothing about the minimum being strict, and it comes out strict; the maximum
    // is loose because the plan says so.
    EXPECT_EQ(steps.minIsStrict, 1);
    EXPECT_EQ(steps.maxIsStrict, 0);
    EXPECT_EQ(floats(controls, "steps"), (std::vector<float>{4}));
    EXPECT_EQ(floats(result.nodes[1].node, "t"), (std::vector<float>{4, 0, 0}));
}

// The first plan fails on the control's default, the second on a repeated name. In the second the
// first c has already been accepted when the other is refused, so the controls node itself has to
// be taken away again.
TEST_F(Build, RefusedControlsRollBack) {
    expectRefused(
        single("box", "scale", "1", R"(, "controls": [{"name": "c", "type": "int", "value": 0.5}])"),
        QStringLiteral("Shared control c. An integer control requires a whole-number default."));
    expectRefused(single("box", "scale", "1",
                         R"(, "controls": [{"name": "c", "value": 1}, {"name": "c", "value": 2}])"),
                  QStringLiteral("Zorvan could not create the shared control c."));
}

// With a subnet the controls sit on the subnet itself and no controls node is made, so the box
// inside reaches them with ../amount. The control's 0.5 times the scale of 2 gives the 1 read back
// below.
TEST_F(Build, SubnetCarriesControlsInputsAndOutput) {
    const BuildResult result = build(QStringLiteral(R"({"subnet": {"name": "wrap"},
        "controls": [{"name": "amount", "value": 0.5}],
        "nodes": [{"id": "b", "type": "box", "params": {"scale": {"control": "amount", "scale": 2}}},
                  {"id": "x", "type": "xform", "inputs": [{"from": "b", "input": 0}]}],
        "display": "x"})"));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const std::vector<int> inputs = engine.subnetInputs(result.nodes[0].node);
    // The subnet, then the input nodes it came with, then b, x and the output node the builder
    // adds. The number of inputs is asked from the engine and not assumed.
    ASSERT_EQ(result.nodes.size(), 1 + inputs.size() + 3);
    EXPECT_EQ(result.nodes[0].type, QStringLiteral("subnet"));
    EXPECT_EQ(pathOf(result.nodes[0].node), "/obj/geo1/wrap");
    for (size_t i = 0; i < inputs.size(); ++i) {
        const BuildResult::CreatedNode& record = result.nodes[1 + static_cast<qsizetype>(i)];
        EXPECT_EQ(record.type, QStringLiteral("subnetinput"));
        EXPECT_EQ(record.node, inputs[i]);
        // Input nodes stand in front of the proposed ones, which begin at depth 0. They have no id
        // because the plan does not mention them.
        EXPECT_EQ(record.depth, -1);
        EXPECT_TRUE(record.id.isEmpty());
    }
    const BuildResult::CreatedNode& output = result.nodes.back();
    EXPECT_EQ(output.type, QStringLiteral("output"));
    EXPECT_EQ(output.id, QStringLiteral("output"));
    // One step past x, which is at depth 1 behind b.
    EXPECT_EQ(output.depth, 2);
    // Two levels of display: inside the subnet the output node carries the flag, while the result
    // names the subnet, the node to show in the target network.
    EXPECT_TRUE(engine.hasDisplayFlag(output.node));
    EXPECT_EQ(result.display, result.nodes[0].node);
    // Counted from the end, since the number of input records in front can vary: b, x and output
    // are the last three.
    const int b = result.nodes[result.nodes.size() - 3].node;
    EXPECT_EQ(pathOf(b), "/obj/geo1/wrap/b");
    EXPECT_EQ(expression(b, "scale", 0), R"((ch("../amount"))*2)");
    EXPECT_EQ(floats(b, "scale"), (std::vector<float>{1}));
    EXPECT_EQ(parmNamed(result.nodes[0].node, "amount").spare, 1);
    // The builder adds this connection itself, from the plan's display node x to the output node,
    // after those the plan asks for.
    EXPECT_EQ(result.connections.back().target, output.node);
    EXPECT_EQ(result.connections.back().source, result.nodes[result.nodes.size() - 2].node);
}

// Walks through the points at which a build can stop, from a missing network to a display node
// without points. Most plans begin with a valid box, so there is usually something to roll back by
// the time the error comes.
TEST_F(Build, FailuresLeaveTheSessionAsItWas) {
    const QString box = QStringLiteral(R"({"id": "a", "type": "box"})");
    struct Failure {
        QString plan;
        QString message;
        // Applies to the rows that leave the network out; the others aim at /obj, at a missing
        // path, or at the box, which cannot hold nodes.
        QString network = QStringLiteral("/obj/geo1");
    };
    // Some rows show more than their message. Unknown parameters are listed together and sorted,
    // yy before zz, with the valid scale left out. The unconnected transform is reported although
    // the display node is a box that does not depend on it. A merge without inputs cooks without
    // an error and is refused for having no points; its second row runs at /obj, where the
    // geometry object made around the plan has to go too.
    const Failure failures[] = {
        {QStringLiteral(R"({"nodes": [%1], "display": "a"})").arg(box), "The target network is unavailable.",
         "/obj/nowhere"},
        {QStringLiteral(R"({"nodes": [%1, {"id": "z", "type": "bogus"}], "display": "a"})").arg(box),
         "Zorvan could not create bogus."},
        {QStringLiteral(R"({"nodes": [{"id": "a", "type": "box", "params": {"zz": 1, "yy": 2, "scale": 1}}],
                            "display": "a"})"),
         "Unknown parameter on a: yy, zz."},
        {QStringLiteral(R"({"nodes": [%1, {"id": "b", "type": "box", "inputs": [{"from": "a", "input": 5}]}],
                            "display": "b"})")
             .arg(box),
         "Zorvan rejected the connection from a to b."},
        {QStringLiteral(R"({"nodes": [%1, {"id": "b", "type": "box", "inputs": [{"from": "q", "input": 0}]}],
                            "display": "b"})")
             .arg(box),
         "Zorvan rejected the connection from q to b."},
        {QStringLiteral(R"({"nodes": [%1], "display": "nothing"})").arg(box),
         "The proposal has no display node."},
        {QStringLiteral(R"({"nodes": [%1, {"id": "x", "type": "xform"}], "display": "a"})").arg(box),
         "/obj/geo1/x\nError: Not enough sources specified."},
        {QStringLiteral(R"({"nodes": [%1, {"id": "m", "type": "merge"}], "display": "m"})").arg(box),
         "The display node cooked without producing any points."},
        {QStringLiteral(
             R"({"nodes": [%1], "display": "a", "subnet": {"name": "net"}, "controls": [{"name": "c",
                            "value": 1}, {"name": "c", "value": 1}]})")
             .arg(box),
         "Zorvan could not create the shared control c."},
        {QStringLiteral(R"({"nodes": [%1, {"id": "m", "type": "merge"}], "display": "m"})").arg(box),
         "The display node cooked without producing any points.", "/obj"},
        {QStringLiteral(R"({"nodes": [%1], "display": "a", "subnet": {"name": "net"}})").arg(box),
         "Zorvan could not create the subnet.", "/obj/geo1/box1"},
        {QStringLiteral(R"({"nodes": [%1], "display": "a", "controls": [{"name": "c", "value": 1}]})")
             .arg(box),
         "Zorvan could not create the controls node.", "/obj/geo1/box1"},
        {QStringLiteral(R"({"nodes": [%1], "display": "a"})").arg(box), "Zorvan could not create box.",
         "/obj/geo1/box1"},
    };
    for (const Failure& f : failures) {
        // Adds the plan to a failure message, since the rows share the same checks and would
        // otherwise look alike.
        SCOPED_TRACE(f.plan.toStdString());
        expectRefused(f.plan, f.message, f.network);
    }
}

// remove() works from the build's result alone and must restore the saved text exactly. The plans
// cover a separate controls node, controls on a subnet, and at /obj the geometry object around the
// plan.
TEST_F(Build, RemoveDeletesWhatABuildMade) {
    const std::string before = document();
    const QString plans[] = {
        QStringLiteral(R"({"nodes": [{"id": "a", "type": "box"}], "display": "a",
                           "controls": [{"name": "c", "value": 1}]})"),
        QStringLiteral(R"({"nodes": [{"id": "a", "type": "box"}], "display": "a", "subnet": {"name": "net"},
                           "controls": [{"name": "c", "value": 1}]})"),
    };
    for (const QString& plan : plans) {
        const BuildResult result = build(plan);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        // Without this check a build that made nothing would pass the comparison after the
        // removal.
        EXPECT_NE(document(), before);
        graphassistant::remove(engine, result);
        EXPECT_EQ(document(), before);
    }
    const BuildResult atRoot = build(
        QStringLiteral(R"({"nodes": [{"id": "a", "type": "box"}], "display": "a"})"), QStringLiteral("/obj"));
    ASSERT_TRUE(atRoot.error.isEmpty()) << atRoot.error.toStdString();
    graphassistant::remove(engine, atRoot);
    EXPECT_EQ(document(), before);
}

// Building again with the names of the first run must give the same paths, including those of the
// subnet's own input and output nodes. This works because names go by record position and the same
// plan gives the records in the same order.
TEST_F(Build, RebuildWithRecordedNamesRecreatesTheStructure) {
    const QString plan = QStringLiteral(R"({"nodes": [{"id": "a", "type": "box"}], "display": "a",
                                            "subnet": {"name": "net"}, "controls": [{"name": "c", "value": 1}]})");
    const BuildResult first = build(plan);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    QList<QString> names;
    std::vector<std::string> paths;
    for (const BuildResult::CreatedNode& record : first.nodes) {
        paths.push_back(pathOf(record.node));
        // Keeps the last part of the path: /obj/geo1/net/a becomes "a". The paths have to be
        // collected before the removal, while the nodes still exist.
        names.append(QString::fromStdString(paths.back()).section(QLatin1Char('/'), -1));
    }
    // The first build must be gone by now; otherwise its names would be taken and the engine would
    // number the new nodes.
    graphassistant::remove(engine, first);
    const BuildResult second = build(plan, QStringLiteral("/obj/geo1"), names);
    ASSERT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    ASSERT_EQ(second.nodes.size(), first.nodes.size());
    for (qsizetype i = 0; i < second.nodes.size(); ++i) {
        EXPECT_EQ(pathOf(second.nodes[i].node), paths[static_cast<size_t>(i)]);
        // The paths return but the ids do not, so anything that has to last across a removal must
        // be kept by path or position and not by node id.
        EXPECT_NE(second.nodes[i].node, first.nodes[i].node);
    }
}

}  // namespace
