/*
 * Loads graph documents into a session and checks the nodes, the values, the call-result message
 * and the document saved afterwards. Round trips save one session, load the text into a second one
 * and require the same text from it. Errors in the document's form refuse the load and leave the
 * session as it was, while problems met during building give Success with a list of warnings. A
 * load replaces the nodes, so the tests look ids up by path again after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "nodes/object_node.h"
#include "nodes/params/parm_reads.h"
#include "nodes/sop_node.h"
#include "session/graph_test_support.h"
#include "sops/network/subnet_input.h"

namespace zv::test {
namespace {

// The extra text goes in front of the "nodes" member, so it has to end with its own comma, as in
// "time": 0.5 followed by a comma. The nodes text is the inside of the array, and an empty one
// gives a graph without nodes.
std::string graph(const std::string& nodes, const std::string& extra = "") {
    return R"({"format": "zorvan.graph", "version": 1, )" + extra + R"("nodes": [)" + nodes + "]}";
}

class GraphReaderTest : public GraphTest {
protected:
    Result load(const std::string& text, bool cook = false) { return loadGraph(session, text, cook); }

    int32_t idOf(const char* path) {
        // One lock covers resolving the path and reading the id, so the node can't change between
        // the two steps. A path that leads nowhere gives -1, which the tests use to show that a
        // node was not created.
        std::lock_guard lock(session.nodeTableMutex());
        const NodeBase* node = session.resolveNodePathLocked(session.getNodeLocked(0), path);
        return node ? session.nodeIdLocked(node) : -1;
    }
};

TEST_F(GraphReaderTest, SavedNetworkLoadsBackToTheSameDocument) {
    const int32_t geo1 = geo("geo1");
    parm(geo1, "t").setNumeric(1, 2.5);
    parm(geo1, "xOrd").setNumeric(0, 3);
    parm(geo1, "childcomp").setNumeric(0, 1);
    // The tab and the quotes need JSON escapes and the last character is two bytes of UTF-8, so
    // the round trip covers both escaped and plain bytes.
    parm(geo1, "constraints_path").setString(0, TrackedString("tab\there \"q\" \xc3\xa9"));
    ASSERT_TRUE(
        session.channels().setExpression(session.getNode(geo1), &parm(geo1, "r"), 1, "$T*2", nullptr));
    math::Mat4 pre;
    // A new Mat4 is the identity, and a pretransform that close to it is left out of the document.
    // One changed entry is enough to have it written.
    pre.m[13] = -4.25;
    node<ObjectNode>(geo1).setPreTransform(pre);
    const int32_t geo2 = geo("geo2");
    ASSERT_EQ(session.setNodeFlag(geo2, kFlagDisplay, false), Result::Success);
    ASSERT_TRUE(session.channels().setExpression(session.getNode(geo2), &parm(geo2, "scale"), 0,
                                                 "ch(\"../geo1/tx\") + 1", nullptr));
    const int32_t a = create(geo1, "subnet", "a");
    const int32_t b = create(geo1, "subnet", "b");
    const int32_t inner = create(a, "subnet", "inner");
    ASSERT_EQ(session.connectInput(b, 1, a, 0), Result::Success);
    ASSERT_EQ(session.setNodeFlag(b, kFlagDisplay, true), Result::Success);
    // innerInput() counts from 0 while the input nodes' path names count from 1. The second input,
    // innerInput(1), therefore appears as "/obj/geo1/a/2" in the saved connection.
    const SubnetInput* second = node<SopSubnet>(a).innerInput(1);
    int32_t aInput = -1;
    {
        std::lock_guard lock(session.nodeTableMutex());
        aInput = session.nodeIdLocked(second);
    }
    ASSERT_EQ(session.connectInput(inner, 0, aInput, 0), Result::Success);
    const TimelineOptions timeline{30, 1, 9.5};
    ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
    session.setTime(1.25);
    const std::string saved = document();
    ASSERT_NE(saved.find(R"("inputs": [{"input": 0, "from": "/obj/geo1/a/2", "output": 0}])"),
              std::string::npos)
        << saved;
    ASSERT_NE(saved.find(R"("scale": {"expr": "ch(\"../geo1/tx\") + 1"})"), std::string::npos) << saved;

    Session other(8);
    // The second session starts with a node that is not in the document. It has to be gone
    // afterwards, which shows that a load replaces the network and doesn't merge into it.
    int32_t stale = -1;
    ASSERT_EQ(other.createNode(0, "geo", "stale", false, &stale), Result::Success);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(message(other), "Graph loaded");
    // Equal texts cover whatever the document carries in one comparison: values, expressions,
    // connections, flags, pretransform and timeline. A new member written by the saver is covered
    // here too, once the network above sets it.
    EXPECT_EQ(document(other), saved);
    EXPECT_EQ(other.getNode(stale), nullptr);
    EXPECT_DOUBLE_EQ(other.time(), 1.25);
}

TEST_F(GraphReaderTest, EmptyNodeListClearsTheNetwork) {
    geo("geo1");
    // The same constant is input and expected output, so the loader has to accept exactly what the
    // writer makes of an empty session.
    ASSERT_EQ(load(kEmptyGraph), Result::Success);
    EXPECT_EQ(message(), "Graph loaded");
    EXPECT_EQ(document(), kEmptyGraph);
}

TEST_F(GraphReaderTest, RefusedDocumentsLeaveTheSessionAlone) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The version has to be the integer 1: the text "1" is refused, and so is 1.0, which parses as
    // a floating-point number. Several cases put a good node in front of the bad one, so the
    // reader has to look through the whole list before it changes the session. Geometry errors
    // name the node's path and the failing part, while the other messages are fixed texts.
    const Case cases[] = {
        {"{", "Invalid JSON."},
        {"", "Invalid JSON."},
        {"[1]", "Not a zorvan graph."},
        {R"({"version": 1, "nodes": []})", "Not a zorvan graph."},
        {R"({"format": "zorvan.asset", "version": 1, "nodes": []})", "Not a zorvan graph."},
        {R"({"format": 3, "version": 1, "nodes": []})", "Not a zorvan graph."},
        {R"({"format": "zorvan.graph", "version": 1.0, "nodes": []})", "Unsupported graph version."},
        {R"({"format": "zorvan.graph", "version": "1", "nodes": []})", "Unsupported graph version."},
        {R"({"format": "zorvan.graph", "version": 2, "nodes": []})", "Unsupported graph version."},
        {R"({"format": "zorvan.graph", "nodes": []})", "Unsupported graph version."},
        {R"({"format": "zorvan.graph", "version": 1, "nodes": {}})", "No nodes in the graph."},
        {R"({"format": "zorvan.graph", "version": 1})", "No nodes in the graph."},
        {graph(R"({"path": "/obj/a"})"), "Node without path or type."},
        {graph(R"(5)"), "Node without path or type."},
        {graph(R"({"path": 1, "type": "geo"})"), "Node without path or type."},
        {graph(R"({"path": "/obj", "type": "geo"})"), "Invalid node path."},
        {graph(R"({"path": "/geo1", "type": "geo"})"), "Invalid node path."},
        {graph(R"({"path": "geo1", "type": "geo"})"), "Invalid node path."},
        {graph(R"({"path": "/obj/", "type": "geo"})"), "Invalid node path."},
        {graph(R"({"path": "", "type": "geo"})"), "Invalid node path."},
        // U+0000 in a node's name, in its parent's and in a source's path.
        {graph(R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a/ba\u0000bx", "type": "box"})"),
         "Invalid node path."},
        {graph(R"({"path": "/obj/a\u0000b", "type": "geo"})"), "Invalid node path."},
        {graph(R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a\u0000/b", "type": "box"})"),
         "Invalid node path."},
        {graph(R"({"path": "/obj/a", "type": "geo", "inputs": [{"input": 0, "from": "/obj/b\u0000c"}]})"),
         "Invalid node input."},
        // U+0000 in a parameter's name, and in texts no parameter keeps whole.
        {graph(R"({"path": "/obj/a", "type": "geo", "parms": {"scale\u0000x": 2}})"),
         "Invalid parameter name."},
        {graph(R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "am\u0000p", "type": "float"}]})"),
         "Invalid parameter name."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "f", "type": "folder"}, {"name": "amp", "type": "float", "parent": "f\u0000x"}]})"),
         "Invalid parameter name."},
        {graph(R"({"path": "/obj/a", "type": "geo", "parms": {"scale": {"expr": "1\u0000+2"}}})"),
         "Invalid expression."},
        {graph(R"({"path": "/obj/a", "type": "geo", "parms": {"t": [0, {"expr": "$T\u0000"}]}})"),
         "Invalid expression."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "amp", "type": "float", "label": "A\u0000"}]})"),
         "Invalid spare parameter."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "note", "type": "string", "default": ["x\u0000y"]}]})"),
         "Invalid spare parameter."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "mode", "type": "menu", "menu": [["a\u0000", "A"]]}]})"),
         "Invalid spare parameter."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "mode", "type": "menu", "menu": [["a", "A\u0000"]]}]})"),
         "Invalid spare parameter."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "gate", "type": "toggle", "disableWhen": "{ t\u0000 }"}]})"),
         "Invalid spare parameter."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "spare": [{"name": "gate", "type": "toggle", "hideWhen": "\u0000"}]})"),
         "Invalid spare parameter."},
        {graph(R"({"path": "/obj/a", "type": "geo", "spare": [1]})"), "Invalid spare parameter."},
        {graph(R"({"path": "/obj/a", "type": "geo", "inputs": [{}]})"), "Invalid node input."},
        {graph(R"({"path": "/obj/a", "type": "geo", "inputs": [{"input": 0.5, "from": "/obj/b"}]})"),
         "Invalid node input."},
        {graph(R"({"path": "/obj/a", "type": "geo", "inputs": [{"input": 0}]})"), "Invalid node input."},
        {graph(
             R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/b", "type": "geo", "pretransform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]})"),
         "Invalid pretransform."},
        {graph(
             R"({"path": "/obj/a", "type": "geo", "pretransform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, "1"]})"),
         "Invalid pretransform."},
        {graph(R"({"path": "/obj/a", "type": "geo", "pretransform": []})"), "Invalid pretransform."},
        // U+0000 in the names of attributes and groups.
        {graph(
             R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a/b", "type": "box", "geometry": {"points": 1, "attributes": {"point": [{"name": "w\u0000", "values": [0]}]}}})"),
         "Invalid geometry of /obj/a/b: point attribute 0: no valid name."},
        {graph(
             R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a/b", "type": "box", "geometry": {"points": 1, "groups": {"point": [{"name": "g\u0000h", "elements": [0]}]}}})"),
         "Invalid geometry of /obj/a/b: point group without a valid name."},
        {graph(
             R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a/b", "type": "box", "geometry": {"points": 2, "groups": {"edge": [{"name": "\u0000e", "edges": [0, 1]}]}}})"),
         "Invalid geometry of /obj/a/b: edge group without a valid name."},
        {graph(R"({"path": "/obj/a", "type": "geo"}, {"path": "/obj/a/b", "type": "box", "geometry": 7})"),
         "Invalid geometry of /obj/a/b: geometry must be an object."},
    };
    // The node and the changed timeline give the session something to lose. Without them a refused
    // load that cleared the network or reset the timeline would leave the same document and go
    // unnoticed.
    const int32_t kept = geo("kept");
    const TimelineOptions timeline{25, 0, 2};
    ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
    const std::string before = document();
    // The cases share one session and one earlier document, so each refusal is checked against the
    // state from before the first case.
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.text), Result::Failure) << c.text;
        EXPECT_EQ(message(), c.message) << c.text;
        EXPECT_NE(session.getNode(kept), nullptr);
        EXPECT_EQ(document(), before) << c.text;
    }
}

// Values of string parameters and string attributes keep U+0000 through a
// load, a save and a second load.
TEST_F(GraphReaderTest, StringValuesKeepU0000) {
    const std::string text =
        graph(R"({"path": "/obj/a", "type": "geo", "parms": {"constraints_path": "x\u0000y"}}, )"
              R"({"path": "/obj/a/b", "type": "null", "geometry": {"points": 2, "attributes": {"point": [)"
              R"({"name": "tag", "type": "string", "values": ["p\u0000q", "p\u0000r"]}]}}})");
    ASSERT_EQ(load(text), Result::Success);
    EXPECT_EQ(message(), "Graph loaded");
    const std::string saved = document();
    EXPECT_NE(saved.find(R"("constraints_path": "x\u0000y")"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("values": ["p\u0000q", "p\u0000r"])"), std::string::npos) << saved;

    Session other(2);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(document(other), saved);
    int32_t a = -1;
    int32_t b = -1;
    {
        // The block ends the lock before getNode() is called below. Inside it only the Locked
        // calls are used.
        std::lock_guard lock(other.nodeTableMutex());
        a = other.nodeIdLocked(other.resolveNodePathLocked(other.getNodeLocked(0), "/obj/a"));
        b = other.nodeIdLocked(other.resolveNodePathLocked(other.getNodeLocked(0), "/obj/a/b"));
    }
    // The expected text is built with an explicit length of 3, since a std::string made from the
    // bare literal would end at the zero character and hold just "x".
    EXPECT_EQ(std::string(other.getNode(a)->findParm("constraints_path")->getString(0)),
              std::string("x\0y", 3));
    auto* sop = dynamic_cast<SopNode*>(other.getNode(b));
    ASSERT_NE(sop, nullptr);
    ASSERT_NE(sop->setGeometry(), nullptr);
    const geo::Attribute* tag = sop->setGeometry()->findAttribute(geo::AttributeOwner::Point, "tag");
    ASSERT_NE(tag, nullptr);
    // A string attribute stores integer ids, not texts. They have to be looked up in the string
    // table of the session that loaded the geometry, here that of the second session.
    const auto& ids = std::get<geo::PageAttribute<int>>(tag->values);
    const std::string expected[] = {std::string("p\0q", 3), std::string("p\0r", 3)};
    for (int64_t i = 0; i < 2; ++i) {
        std::string value;
        EXPECT_TRUE(other.strings().get(ids.get(i, 0), value));
        EXPECT_EQ(value, expected[i]);
    }
}

TEST_F(GraphReaderTest, ProblemsWhileBuildingBecomeWarnings) {
    const std::string text = graph(
        R"({"path": "/obj/missing/a", "type": "geo"}, )"
        R"({"path": "/obj/g", "type": "geo", "input": true, "parms": {"r": [{"expr": "nosuchfunction("}, )"
        R"({"keys": [{"t": 0, "v": 1}, {"t": 1}]}, {"keys": [{"t": 0, "v": 1, "fn": "wobble"}]}], "t": {"keys": [7]}}}, )"
        R"({"path": "/obj/nope", "type": "nosuchtype"}, {"path": "/obj/nul", "type": "geo\u0000x"}, )"
        R"({"path": "/obj/g/s", "type": "subnet", "inputs": [{"input": 0, "from": "/obj/elsewhere"}]})");
    ASSERT_EQ(load(text), Result::Success);
    // The order of the warnings shows the order of the work. The bad keys of /obj/g are reported
    // while nodes are being created, then the connection of /obj/g/s, and last the expression,
    // although it stands in the second node. Expressions wait until nodes and connections are in
    // place.
    EXPECT_EQ(
        message(),
        "Graph loaded with warnings: Missing parent for /obj/missing/a. Geometry of /obj/g needs a SOP. "
        "Invalid keys of /obj/g/r: a key needs \"t\" and \"v\". "
        "Invalid keys of /obj/g/r: unknown key function \"wobble\". "
        "Invalid keys of /obj/g/t: a key is not an object. "
        "Cannot create /obj/nope. Cannot create /obj/nul. Cannot connect /obj/g/s. Invalid expression "
        "\"nosuchfunction(\". ");
    EXPECT_GT(idOf("/obj/g/s"), 0);
    EXPECT_EQ(idOf("/obj/nul"), -1);
}

TEST_F(GraphReaderTest, KeysExpressionsAndEditableInputAreApplied) {
    // The expression in /obj/g reads /obj/h, which comes later in the document. It can only be
    // resolved if expressions are applied after the nodes have been created.
    const std::string text = graph(
        R"({"path": "/obj/g", "type": "geo", "parms": {"t": [{"keys": [{"t": 0, "v": 0, "fn": "linear"}, )"
        R"({"t": 1, "v": 10, "fn": "linear"}]}, {"expr": "ch(\"../h/tz\") * 2"}]}}, )"
        R"({"path": "/obj/h", "type": "geo", "parms": {"t": [0, 0, 1.5]}}, )"
        R"({"path": "/obj/g/box1", "type": "box", "input": true})");
    ASSERT_EQ(load(text), Result::Success);
    EXPECT_EQ(message(), "Graph loaded");
    EXPECT_FALSE(session.graphLoading());
    const int32_t g = idOf("/obj/g");
    session.setTime(0.25);
    const params::Parm* t = session.getNode(g)->parms().findParm("t");
    // At time 0.25 the linear keys from 0 at 0 to 10 at 1 give 2.5. The second component doubles
    // the 1.5 of /obj/h and gives 3.
    EXPECT_DOUBLE_EQ(params::readFloat(t), 2.5);
    EXPECT_DOUBLE_EQ(params::readFloat(t, 1), 3.0);
    // The "input" member marks the node as an editable input but brings no geometry, so the node
    // must not switch to set geometry.
    EXPECT_TRUE(node<SopNode>(idOf("/obj/g/box1")).editableInput());
    EXPECT_FALSE(node<SopNode>(idOf("/obj/g/box1")).useSetGeometry());

    const std::string saved = document();
    ASSERT_NE(saved.find("{\"keys\": ["), std::string::npos) << saved;
    Session other(2);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(document(other), saved);
}

TEST_F(GraphReaderTest, SetGeometryRoundTripsAndCooksAsTheNodeOutput) {
    const int32_t g = geo("g");
    const int32_t box = create(g, "box", "box1");
    // The box has to cook first, because its output is what gets copied.
    session.cookChain(box, defaultCookOptions());
    auto& sop = node<SopNode>(box);
    ASSERT_NE(sop.output(), nullptr);
    // The set geometry is a Detail of its own, built on the session's string table and then filled
    // from the output, so it doesn't share the object that the node cooked.
    auto copy = std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), &session.strings());
    *copy = *sop.output();
    sop.setGeometry() = copy;
    sop.setUseSetGeometry(true);
    const std::string saved = document();
    ASSERT_NE(saved.find("\"geometry\": {"), std::string::npos);

    Session other(2);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(message(other), "Graph loaded");
    EXPECT_EQ(document(other), saved);
    int32_t loaded = -1;
    {
        std::lock_guard lock(other.nodeTableMutex());
        loaded = other.nodeIdLocked(other.resolveNodePathLocked(other.getNodeLocked(0), "/obj/g/box1"));
    }
    auto* loadedSop = dynamic_cast<SopNode*>(other.getNode(loaded));
    ASSERT_NE(loadedSop, nullptr);
    EXPECT_TRUE(loadedSop->useSetGeometry());
    // The graph was loaded without cooking, so the output has to be cooked here. Its counts and
    // bounds are compared with the copy, which shows that the stored geometry came through the
    // text.
    other.cookChain(loaded, defaultCookOptions());
    ASSERT_NE(loadedSop->output(), nullptr);
    EXPECT_EQ(loadedSop->output()->pointCount(), copy->pointCount());
    EXPECT_EQ(loadedSop->output()->primitiveCount(), copy->primitiveCount());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(loadedSop->output()->boundingBox().max[c], copy->boundingBox().max[c]);
    }
}

TEST_F(GraphReaderTest, GeometryOnAnObjectIsDroppedWithAWarning) {
    // Even an empty geometry object gives the warning, and the object node is created all the
    // same.
    ASSERT_EQ(load(graph(R"({"path": "/obj/g", "type": "geo", "geometry": {}})")), Result::Success);
    EXPECT_EQ(message(), "Graph loaded with warnings: Geometry of /obj/g needs a SOP. ");
    EXPECT_GT(idOf("/obj/g"), 0);
}

TEST_F(GraphReaderTest, SpareParametersAreAddedBeforeTheirValues) {
    const int32_t g = geo("g");
    SpareParmTemplate spare{};
    spare.type = kSpareFloat;
    spare.name = "amount";
    spare.size = 2;
    spare.defaults[0] = 0.5;
    int32_t index = -1;
    ASSERT_EQ(session.addSpareParm(g, spare, -1, &index), Result::Success);
    // Only the second component is changed, so the document has to carry both the definition with
    // its default of 0.5 and a value. The loader needs the definition first, since "amount" exists
    // on the node only once it has been added.
    session.getNode(g)->parms().parmAt(index)->setNumeric(1, 4.25);
    const std::string saved = document();
    ASSERT_NE(saved.find("\"amount\""), std::string::npos) << saved;

    Session other(2);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(message(other), "Graph loaded");
    EXPECT_EQ(document(other), saved);

    // The space makes "bad name" invalid, which costs that one parameter and gives a warning. The
    // next definition is still added, and its value 3 finds the new parameter. Its "type" stands
    // before "name", so the order of the members doesn't matter.
    ASSERT_EQ(
        load(graph(R"({"path": "/obj/h", "type": "geo", "spare": [{"type": "float", "name": "bad name"}, )"
                   R"({"type": "int", "name": "count"}], "parms": {"count": 3}})")),
        Result::Success);
    EXPECT_EQ(message(),
              "Graph loaded with warnings: Cannot add spare parameter bad name to /obj/h: "
              "Invalid parameter name. ");
    EXPECT_EQ(params::readInt(session.getNode(idOf("/obj/h"))->parms(), "count"), 3);
}

TEST_F(GraphReaderTest, ValuesAreConvertedByParameterType) {
    struct Case {
        const char* parm;
        const char* value;
        int component;
        double expected;
    };
    // Float parameters round to single precision, so 0.1 comes back as 0.1f. A fourth element for
    // "t" is dropped and a missing one stays 0. The menu "xOrd" cuts fractions toward zero, 2.9 to
    // 2 and -2.9 to -2, and takes a token such as "trs" as its number 5, while an unknown token
    // leaves 0. The toggle turns 5 into 1, and a text or null leaves it at 0.
    const Case cases[] = {
        {"scale", "0.1", 0, static_cast<double>(0.1f)},
        {"t", "[1, 2, 3, 4]", 2, static_cast<double>(3.0f)},
        {"t", "[7]", 1, 0.0},
        {"t", "true", 0, 1.0},
        {"xOrd", "2.9", 0, 2.0},
        {"xOrd", "-2.9", 0, -2.0},
        {"xOrd", "\"trs\"", 0, 5.0},
        {"xOrd", "\"nosuchtoken\"", 0, 0.0},
        {"xOrd", "7", 0, 7.0},
        {"keeppos", "5", 0, 1.0},
        {"keeppos", "false", 0, 0.0},
        {"keeppos", "\"on\"", 0, 0.0},
        {"keeppos", "null", 0, 0.0},
    };
    for (const Case& c : cases) {
        // The value is pasted in as JSON, so texts in the table bring their own quotes.
        const std::string text = graph(std::string(R"({"path": "/obj/g", "type": "geo", "parms": {")") +
                                       c.parm + "\": " + c.value + "}}");
        ASSERT_EQ(load(text), Result::Success) << text;
        // Each pass loads a new /obj/g, so its id is looked up again and its parameters start from
        // their defaults.
        const int32_t g = idOf("/obj/g");
        ASSERT_GT(g, 0);
        EXPECT_EQ(parm(g, c.parm).values[static_cast<size_t>(c.component)], c.expected)
            << c.parm << " " << c.value;
    }
    // A text given to the numeric "t" doesn't fail the load. The \t in the raw string is a JSON
    // escape and the one in the expected text a C++ escape, and both mean one tab.
    ASSERT_EQ(
        load(graph(R"({"path": "/obj/g", "type": "geo", "parms": {"constraints_path": "x\ty", "t": "s"}})")),
        Result::Success);
    EXPECT_EQ(parm(idOf("/obj/g"), "constraints_path").getString(0), "x\ty");
}

TEST_F(GraphReaderTest, TimelineMembersAreOptional) {
    // The timeline differs from the defaults, so the test can tell a kept value from a reset one.
    // The document sets only the rate: "start" is no number and "end" is absent, so 1 and 2 stay.
    // The "ui" member is passed over.
    const TimelineOptions timeline{25, 1, 2};
    ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
    ASSERT_EQ(load(graph("", R"("timeline": {"fps": 30, "start": "x"}, "time": 0.5, "ui": {"camera": 1}, )")),
              Result::Success);
    TimelineOptions now{};
    session.getTimelineOptions(&now);
    EXPECT_EQ(now.fps, 30);
    EXPECT_EQ(now.startTime, 1);
    EXPECT_EQ(now.endTime, 2);
    EXPECT_DOUBLE_EQ(session.time(), 0.5);
}

TEST_F(GraphReaderTest, EveryFiniteTimelineIsStoredAsTheDocumentGivesIt) {
    const TimelineOptions before{25, 1, 2};
    const struct {
        const char* timeline;
        // Members that a case leaves out come from the timeline set before the load, so a lone
        // "start" of 5 gives 25, 5, 2. A rate of zero or below and an end before the start are
        // stored as they are, not corrected.
        TimelineOptions expected;
    } cases[] = {
        {R"({"start": 5})", {25, 5, 2}},
        {R"({"fps": -24})", {-24, 1, 2}},
        {R"({"start": 3, "end": -1})", {25, 3, -1}},
        {R"({"fps": 0, "start": 4, "end": 4})", {0, 4, 4}},
        {R"({"fps": -0.5, "start": 10, "end": -10})", {-0.5, 10, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeline);
        // Absent members keep the session's values, so each case has to start from the same
        // timeline, or the one before would show through.
        ASSERT_EQ(session.setTimelineOptions(&before), Result::Success);
        ASSERT_EQ(load(graph("", std::string(R"("timeline": )") + c.timeline + ", ")), Result::Success);
        EXPECT_EQ(message(), "Graph loaded");
        TimelineOptions now{};
        session.getTimelineOptions(&now);
        EXPECT_EQ(now.fps, c.expected.fps);
        EXPECT_EQ(now.startTime, c.expected.startTime);
        EXPECT_EQ(now.endTime, c.expected.endTime);
        // The time conversions keep the last positive rate.
        EXPECT_EQ(session.channels().fps(), c.expected.fps > 0 ? c.expected.fps : before.fps);
    }
}

TEST_F(GraphReaderTest, FirstMemberWinsAndByteOrderMarkIsSkipped) {
    // The three bytes in front are the UTF-8 byte order mark, which has to be skipped before
    // parsing. With "path" given twice, the first one names the node.
    const std::string text =
        "\xEF\xBB\xBF" + graph(R"({"path": "/obj/first", "path": "/obj/second", "type": "geo"})");
    ASSERT_EQ(load(text), Result::Success);
    EXPECT_GT(idOf("/obj/first"), 0);
    EXPECT_EQ(idOf("/obj/second"), -1);
}

TEST_F(GraphReaderTest, SubnetInputsResolveAndDuplicatePathsTakeTheLastNode) {
    // The second /obj/g/s finds its name taken and becomes s1. Later paths in the document that
    // say /obj/g/s mean this last node, so the child lands in /obj/g/s1 and its source /obj/g/s/1
    // is saved as /obj/g/s1/1. The loader therefore has to map document paths to created nodes and
    // not look up names in the session.
    const std::string text =
        graph(R"({"path": "/obj/g", "type": "geo"}, {"path": "/obj/g/s", "type": "subnet"}, )"
              R"({"path": "/obj/g/s", "type": "subnet"}, {"path": "/obj/g/s/in", "type": "subnet", )"
              R"("inputs": [{"input": 0, "from": "/obj/g/s/1"}]})");
    ASSERT_EQ(load(text), Result::Success);
    const std::string saved = document();
    EXPECT_NE(
        saved.find(
            R"({"path": "/obj/g/s1/in", "type": "subnet", "parms": {}, "inputs": [{"input": 0, "from": "/obj/g/s1/1", "output": 0}])"),
        std::string::npos)
        << saved << message();
}

TEST_F(GraphReaderTest, CookFlagQueuesEveryCreatedNode) {
    const std::string text =
        graph(R"({"path": "/obj/g", "type": "geo"}, {"path": "/obj/g/s", "type": "subnet"})");
    // Without the flag the node keeps state 0, which shows that the later state comes from the
    // cook flag and not from loading as such.
    ASSERT_EQ(load(text, false), Result::Success);
    EXPECT_EQ(session.cookState(idOf("/obj/g/s")), 0);
    ASSERT_EQ(load(text, true), Result::Success);
    const int32_t s = idOf("/obj/g/s");
    // The load only queues the cooks, so the test has to wait before it reads the state.
    EXPECT_EQ(session.waitCook(s, 20000), Result::Success);
    EXPECT_EQ(session.cookState(s), 3);
}

TEST_F(GraphReaderTest, FilesLoadLikeTexts) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zv_graph_read_" + std::to_string(::getpid()) + ".zvg");
    std::string nodes;
    // A node takes at least 63 bytes with its separator, so 1100 of them give more than 69,000 and
    // pass the size asserted below.
    for (int i = 0; i < 1100; ++i) {
        if (i) {
            nodes += ", ";
        }
        nodes +=
            R"({"path": "/obj/g)" + std::to_string(i) + R"(", "type": "geo", "parms": {"t": [1, 2, 3]}})";
    }
    const std::string text = graph(nodes);
    ASSERT_GT(text.size(), 65536u);
    { std::ofstream(path, std::ios::binary) << text; }
    geo("before");
    // The message and the node are set up first to show that a file that can't be opened changes
    // neither. The failure is told by the result alone, unlike a refused document, which sets a
    // message. An empty or null path is InvalidArgument, not Failure.
    session.setLastApiMessage("untouched");
    EXPECT_EQ(loadGraphFile(session, (path.string() + ".missing").c_str(), false), Result::Failure);
    EXPECT_EQ(message(), "untouched");
    EXPECT_GT(idOf("/obj/before"), 0);
    EXPECT_EQ(loadGraphFile(session, "", false), Result::InvalidArgument);
    EXPECT_EQ(loadGraphFile(session, nullptr, false), Result::InvalidArgument);
    ASSERT_EQ(loadGraphFile(session, path.c_str(), false), Result::Success);
    // The same text is loaded once from the file and once from memory, and the saved documents
    // have to agree. The last node, g1099, shows that the end of the long text was read too.
    const std::string fromFile = document();
    ASSERT_EQ(load(text), Result::Success);
    EXPECT_EQ(document(), fromFile);
    EXPECT_GT(idOf("/obj/g1099"), 0);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zv::test
