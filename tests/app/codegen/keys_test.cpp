// Keyframe calls, expression calls and connection sources.
#include <gtest/gtest.h>

#include <string>

#include "codegen/keys.h"

namespace codegen {
namespace {

// Sets just the two positional arguments of a key; the remaining fields keep their defaults, and
// tests fill in those they need.
ModelKey key(const char* time, const char* value) {
    ModelKey k;
    k.time = time;
    k.value = value;
    return k;
}

// The fields are assigned in another order than they appear in the output, which shows that the
// order comes from keyListText. Unset fields leave no call behind: the linear key has no
// functionParm, so its fn takes one argument. C# differs in the constructor, the capitalized calls
// and the spelling of the function constant.
TEST(KeyListText, FieldsInTheirFixedOrder) {
    SceneModel model;
    CppSwiftEmitter cpp(&model, Language::Cpp);
    CppSwiftEmitter cs(&model, Language::CSharp);
    ModelKey full = key("2", "0.5");
    full.inAccel = "5";
    full.inSlope = "0.25";
    full.slope = "1";
    full.autoSlope = true;
    full.function = "EASEINP";
    full.functionParm = "3";
    EXPECT_EQ(keyListText(cpp, "", "", {full}, "", ""),
              "Key(2, 0.5).slope(1).inSlope(0.25).inAccel(5).autoSlope().fn(ZV_KEYFRAME_EASEINP, 3)");
    EXPECT_EQ(
        keyListText(cs, "", "", {full}, "", ""),
        "new ZvKey(2, 0.5).Slope(1).InSlope(0.25).InAccel(5).AutoSlope().Fn(ZV_KeyframeFunction.EASEINP, 3)");
    ModelKey linear = key("0", "1");
    linear.function = "LINEAR";
    linear.accel = "2";
    linear.inValue = "3";
    EXPECT_EQ(keyListText(cpp, "", "", {linear}, "", ""),
              "Key(0, 1).accel(2).inValue(3).fn(ZV_KEYFRAME_LINEAR)");
    EXPECT_EQ(keyListText(cpp, ".keys(\"t\", ", "{", {key("0", "1"), key("1", "3")}, "})", "    "),
              ".keys(\"t\", {Key(0, 1), Key(1, 3)})");
    // An empty key list still yields the head and both brackets, so the call remains complete.
    EXPECT_EQ(keyListText(cpp, ".keys(\"t\", ", "{", {}, "})", "    "), ".keys(\"t\", {})");
}

TEST(KeyListText, LongListsTakeOneKeyPerLine) {
    SceneModel model;
    CppSwiftEmitter cpp(&model, Language::Cpp);
    CppSwiftEmitter cs(&model, Language::CSharp);
    // head 10 + opening 1 + closing 2 + indent 4 + 4 = 21; each "Key(0, 1)" adds 11, seven of them 98.
    const std::string head = ".keys(\"t\",";
    const std::vector<ModelKey> fits(7, key("0", "1"));
    const std::string one = keyListText(cpp, head, "{", fits, "})", "    ");
    EXPECT_EQ(one.find('\n'), std::string::npos);
    std::vector<ModelKey> exact = fits;
    exact.push_back(key("12345678", "1"));  // the estimate reaches 116 exactly
    EXPECT_EQ(keyListText(cpp, head, "{", exact, "})", "    ").find('\n'), std::string::npos);
    // One more digit lifts the estimate from 116 to 117, the first length that is split.
    exact.back().time += "9";
    // The two extra blanks at the end of the head must vanish before the line break, as the next
    // check shows. The opening is empty here, so nothing stands between the head and the first
    // key.
    const std::string lines = keyListText(cpp, head + "  ", "", exact, "})", "    ");
    EXPECT_EQ(lines.substr(0, 11), ".keys(\"t\",\n");
    EXPECT_EQ(lines.substr(lines.size() - 2), "})");
    EXPECT_EQ(lines.find(", \n"), std::string::npos);
    // Keys are indented eight columns beyond the statement: 12 for the indent of 4 here, 16 for
    // the C# indent of 8 below.
    EXPECT_NE(lines.find("\n            Key(0, 1),\n"), std::string::npos);
    // The closing text follows the last key directly, without a comma or a line of its own.
    EXPECT_NE(lines.find("\n            Key(123456789, 1)})"), std::string::npos);
    const std::string csLines = keyListText(cs, ".Keys(\"t\", 0, ", "", exact, ")", "        ");
    EXPECT_EQ(csLines.substr(0, 40), ".Keys(\"t\", 0,\n                new ZvKey(");
}

// Builds a parameter whose values have the given kinds and the texts x0, x1 and so on by position,
// so an expected call shows which component each text came from.
ModelParm parmWith(std::initializer_list<ModelValue::Kind> kinds) {
    ModelParm parm;
    parm.name = "p";
    int i = 0;
    for (ModelValue::Kind kind : kinds) {
        ModelValue value;
        value.kind = kind;
        value.text = "x" + std::to_string(i++);
        parm.values.push_back(value);
    }
    return parm;
}

// The form depends on where the expressions stand. A single one in component 0 needs no index; in
// a later component the index is passed, which in C# goes through a separate method name. Several
// become a list that ends at the last expression, with the language's null for gaps: kinds
// expression, number, expression give x0, null, x2, while a number after the last expression is
// dropped. A parameter without expressions gives an empty text.
TEST(ExpressionCall, PerLanguage) {
    SceneModel model;
    const CppSwiftEmitter cpp(&model, Language::Cpp);
    const CppSwiftEmitter swift(&model, Language::Swift);
    const CppSwiftEmitter cs(&model, Language::CSharp);
    using K = ModelValue::Kind;
    const ModelParm first = parmWith({K::Expression, K::Number});
    EXPECT_EQ(expressionCall(cpp, first), ".expr(\"p\", \"x0\")");
    EXPECT_EQ(expressionCall(cs, first), ".Expr(\"p\", \"x0\")");
    const ModelParm second = parmWith({K::Number, K::Expression});
    EXPECT_EQ(expressionCall(swift, second), ".expr(\"p\", 1, \"x1\")");
    EXPECT_EQ(expressionCall(cs, second), ".ExprComponent(\"p\", 1, \"x1\")");
    const ModelParm outer = parmWith({K::Expression, K::Number, K::Expression});
    EXPECT_EQ(expressionCall(cpp, outer), ".expr(\"p\", {\"x0\", nullptr, \"x2\"})");
    EXPECT_EQ(expressionCall(swift, outer), ".expr(\"p\", [\"x0\", nil, \"x2\"])");
    EXPECT_EQ(expressionCall(cs, outer), ".Expr(\"p\", \"x0\", null, \"x2\")");
    const ModelParm leading = parmWith({K::Expression, K::Expression, K::Number});
    EXPECT_EQ(expressionCall(cpp, leading), ".expr(\"p\", {\"x0\", \"x1\"})");
    EXPECT_EQ(expressionCall(cpp, parmWith({K::Number, K::Keys})), "");
}

// A path found in nodeIndex gives that node's variable and input 0, and "/obj" resolves without an
// entry. Otherwise a last segment of one digit from 1 to 9 names an input of the indexed parent,
// so "/obj/subnet1/3" gives subnet1 and 3. The segments 0, 12 and x do not resolve, nor does a
// digit under an unknown parent.
TEST(ResolveConnectionSource, VariablesAndSubnetInputs) {
    SceneModel model;
    model.nodes.resize(2);
    model.nodes[0].identifier = "subnet1";
    model.nodes[1].identifier = "box1";
    model.nodeIndex["/obj/subnet1"] = 0;
    model.nodeIndex["/obj/subnet1/box1"] = 1;
    const CppSwiftEmitter cpp(&model, Language::Cpp);
    const struct {
        const char* from;
        bool resolves;
        const char* variable;
        int input;
    } cases[] = {
        {"/obj", true, "obj", 0},
        {"/obj/subnet1/box1", true, "box1", 0},
        {"/obj/subnet1/3", true, "subnet1", 3},
        {"/obj/subnet1/9", true, "subnet1", 9},
        {"/obj/subnet1/0", false, "", 0},
        {"/obj/subnet1/12", false, "", 0},
        {"/obj/other/1", false, "", 0},
        {"/obj/subnet1/x", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string variable;
        // Starting from -1 proves that input 0 is really written for plain node paths.
        int input = -1;
        EXPECT_EQ(resolveConnectionSource(cpp, c.from, variable, input), c.resolves) << c.from;
        // The outputs are compared only after success; for a path that fails to resolve the test
        // asks nothing of them.
        if (c.resolves) {
            EXPECT_EQ(variable, c.variable) << c.from;
            EXPECT_EQ(input, c.input) << c.from;
        }
    }
}

// The result carries the position of the node whose variable is used, which is the parent for a
// subnet input: "/obj/subnet1/4" gives node 0. "/obj" and "/obj/2" use the name obj, which belongs
// to no node, hence npos. The third node is indexed but has an empty identifier, so neither its
// path nor an input below it yields a variable.
TEST(FindConnectionSource, NamesTheNodeWhoseDeclarationItNeeds) {
    SceneModel model;
    model.nodes.resize(3);
    model.nodes[0].identifier = "subnet1";
    model.nodes[1].identifier = "box1";
    model.nodeIndex["/obj/subnet1"] = 0;
    model.nodeIndex["/obj/subnet1/box1"] = 1;
    model.nodeIndex["/obj/nameless"] = 2;
    const CsEmitter cs(&model);
    constexpr std::size_t none = ConnectionSource::npos;
    const struct {
        const char* from;
        const char* variable;  // nullptr: no name
        std::size_t node;
        int input;
    } cases[] = {
        {"/obj", "obj", none, 0},
        {"/obj/subnet1/box1", "box1", 1, 0},
        {"/obj/subnet1/4", "subnet1", 0, 4},
        {"/obj/2", "obj", none, 2},
        {"/obj/nameless", nullptr, none, 0},
        {"/obj/nameless/1", nullptr, none, 0},
        {"/obj/subnet1/10", nullptr, none, 0},
    };
    for (const auto& c : cases) {
        const ConnectionSource source = findConnectionSource(cs, c.from);
        if (!c.variable) {
            EXPECT_EQ(source.variable, nullptr) << c.from;
            continue;
        }
        ASSERT_NE(source.variable, nullptr) << c.from;
        EXPECT_EQ(*source.variable, c.variable) << c.from;
        if (c.node != none) {
            // The addresses are compared, not the texts: the result points at the identifier
            // inside the model. Resizing model.nodes while a result is held would leave that
            // pointer dangling.
            EXPECT_EQ(source.variable, &model.nodes[c.node].identifier) << c.from;
        }
        EXPECT_EQ(source.node, c.node) << c.from;
        EXPECT_EQ(source.subnetInput, c.input) << c.from;
    }
}

// The hint is a node position to try first and must never change the answer. It may point at
// another node, or lie outside the model like 7 with three nodes, and the index still decides.
TEST(FindConnectionSource, HintGivesWhatTheIndexGives) {
    SceneModel model;
    model.nodes.resize(3);
    const char* paths[] = {"/obj/a", "/obj/a", "/obj/b"};
    for (std::size_t i = 0; i < 3; ++i) {
        model.nodes[i].path = paths[i];
        model.nodes[i].identifier = "v" + std::to_string(i);
        // Both of the first two nodes use the path "/obj/a", so the second assignment overwrites
        // the first and the index ends up at 1.
        model.nodeIndex[paths[i]] = i;
    }
    const CsEmitter cs(&model);
    // "/obj/a" names its last node: a hint at the first one is not taken.
    const struct {
        const char* from;
        std::size_t hint;
        std::size_t node;
    } cases[] = {
        {"/obj/a", 0, 1}, {"/obj/a", 1, 1}, {"/obj/b", 2, 2}, {"/obj/b", 0, 2}, {"/obj/a", 7, 1},
    };
    for (const auto& c : cases) {
        const ConnectionSource source = findConnectionSource(cs, c.from, c.hint);
        EXPECT_EQ(source.node, c.node) << c.from << " " << c.hint;
    }
    // Moving node 1 to its own path and pointing "/obj/a" back at node 0 makes the hint 0 correct,
    // where it was wrong before. The same emitter is used again, so it has to see the changed
    // model.
    model.nodes[1].path = "/obj/c";
    model.nodeIndex["/obj/c"] = 1;
    model.nodeIndex["/obj/a"] = 0;
    EXPECT_EQ(findConnectionSource(cs, "/obj/a", 0).node, 0u);
    EXPECT_EQ(findConnectionSource(cs, "/obj/c", 0).node, 1u);
    EXPECT_EQ(findConnectionSource(cs, "/obj/c", 1).variable, &model.nodes[1].identifier);
}

}  // namespace
}  // namespace codegen
