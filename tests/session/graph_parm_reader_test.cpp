/*
 * Checks how JSON key lists and parameter value objects become channel keys, queued work and
 * warnings. The first fixture parses a JSON text into an element. The second derives from it and
 * adds a context whose warnings and pending pointers lead to its own members, so a test reads
 * there what applyGraphParmValue left behind. A parameter has to be handed to use() before a value
 * is applied.
 */
#include <gtest/gtest.h>

#include <string>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "nodes/params/template.h"
#include "session/graph_parm_reader.h"

namespace zv::test {
namespace {

class GraphKeysTest : public ::testing::Test {
protected:
    simdjson::dom::element parse(const std::string& text) {
        // The returned element refers to storage owned by the member parser, so it stays valid
        // only until the next parse() on this fixture. Finish with one element before parsing
        // another.
        json = simdjson::padded_string(text);
        simdjson::dom::element element;
        EXPECT_EQ(parser.parse(json).get(element), simdjson::SUCCESS) << text;
        return element;
    }

    simdjson::dom::parser parser;
    simdjson::padded_string json;
};

TEST_F(GraphKeysTest, MissingMembersTakeTheStartingKey) {
    ch::KeyList keys;
    TrackedString reason;
    ASSERT_TRUE(readGraphKeys(
        parse(
            R"j([{"t": 1, "v": 2, "s": 3}, {"t": 2, "v": 5, "is": 0, "iv": 4, "a": 0.5, "auto": true, "fn": "easep(2.5)"}])j"),
        keys, reason));
    ASSERT_EQ(keys.size(), 2u);
    const ch::Key& a = keys[0];
    // The first key names only "t", "v" and "s". Its incoming side copies the outgoing one, so
    // inValue is 2 and inSlope is 3, and the ties hold.
    EXPECT_EQ(a.time, 1);
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(a.inValue, 2);
    EXPECT_EQ(a.slope, 3);
    EXPECT_EQ(a.inSlope, 3);
    EXPECT_EQ(a.accel, 0);
    EXPECT_EQ(a.inAccel, 0);
    EXPECT_TRUE(a.valueTied && a.slopeTied && a.accelTied);
    EXPECT_FALSE(a.autoSlope);
    EXPECT_EQ(a.function, ch::kBezier);
    EXPECT_EQ(a.functionParm, 1.0);
    const ch::Key& b = keys[1];
    // Naming "is" unties the slopes even though both sides end up 0, so the tie follows from the
    // member being present and not from equal values. The slope of 3 in the key before is not
    // carried over.
    EXPECT_EQ(b.inSlope, 0);
    EXPECT_EQ(b.slope, 0);
    EXPECT_FALSE(b.slopeTied);
    EXPECT_EQ(b.inValue, 4);
    EXPECT_FALSE(b.valueTied);
    EXPECT_EQ(b.inAccel, 0.5);
    EXPECT_TRUE(b.accelTied);
    EXPECT_TRUE(b.autoSlope);
    EXPECT_EQ(b.function, ch::kEaseP);
    EXPECT_EQ(b.functionParm, 2.5);
}

TEST_F(GraphKeysTest, TheFirstBadKeyGivesTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"j([{"t": 0, "v": 1}, 3])j", "a key is not an object"},
        {R"j([{"t": 0, "v": 1}, {"t": 1}])j", "a key needs \"t\" and \"v\""},
        {R"j([{"t": "0", "v": 1}])j", "a key needs \"t\" and \"v\""},
        {R"j([{"t": 0, "v": 1, "fn": "wobble()"}])j", "unknown key function \"wobble()\""},
    };
    for (const Case& c : cases) {
        ch::KeyList keys;
        // The list starts with one entry, so a failed read that cleared it would give 0, and one
        // that appended the good key before the bad one would give 2.
        keys.push_back({});
        TrackedString reason;
        EXPECT_FALSE(readGraphKeys(parse(c.text), keys, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
        EXPECT_EQ(keys.size(), 1u) << "the list is kept on failure";
    }
    ch::KeyList keys;
    TrackedString reason;
    // A "fn" that is no string is passed over and the key stays Bezier, whereas an unknown
    // function text refuses the list.
    EXPECT_TRUE(readGraphKeys(parse(R"j([{"t": 0, "v": 1, "fn": 7}])j"), keys, reason));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].function, ch::kBezier);
}

class GraphParmValueTest : public GraphKeysTest {
protected:
    GraphParmValueTest() {
        context.nodeId = 5;
        context.parmIndex = 2;
        context.path = "/obj/g";
        context.parmName = "amount";
        context.warnings = &warnings;
        context.pending = &pending;
    }
    // The context keeps only a pointer, so the parameter has to outlive the calls that use it.
    void use(params::Parm& parm) { context.parm = &parm; }

    TrackedString warnings;
    GraphPending pending;
    GraphParmContext context;
};

TEST_F(GraphParmValueTest, ObjectsQueueExpressionsAndKeys) {
    params::Template t(params::kTypeFloat, 2, "amount", "Amount", TrackedVector<double>{0, 0});
    params::Parm parm(t);
    use(parm);
    // Of the five objects, the first queues its expression and drops its keys. The second has an
    // "expr" that is no string, so its keys are queued. The empty array queues an empty list, the
    // "keys" object queues nothing and gives no warning, and the key without "t" gives the one
    // warning.
    applyGraphParmValue(context, 1, parse(R"j({"expr": "$T", "keys": [{"t": 0, "v": 1}]})j"));
    applyGraphParmValue(context, 0, parse(R"j({"expr": 5, "keys": [{"t": 0, "v": 1}]})j"));
    applyGraphParmValue(context, 0, parse(R"j({"keys": []})j"));
    applyGraphParmValue(context, 0, parse(R"j({"keys": {}})j"));
    applyGraphParmValue(context, 1, parse(R"j({"keys": [{"v": 1}]})j"));
    ASSERT_EQ(pending.expressions.size(), 1u);
    EXPECT_EQ(pending.expressions[0].text, "$T");
    EXPECT_EQ(pending.expressions[0].nodeId, 5);
    EXPECT_EQ(pending.expressions[0].parmIndex, 2);
    EXPECT_EQ(pending.expressions[0].component, 1);
    ASSERT_EQ(pending.keys.size(), 2u);
    EXPECT_EQ(pending.keys[0].keys.size(), 1u);
    EXPECT_TRUE(pending.keys[1].keys.empty());
    EXPECT_EQ(warnings, "Invalid keys of /obj/g/amount: a key needs \"t\" and \"v\". ");
    // Both components are still 0, because these objects only queue work and don't write to the
    // parameter.
    EXPECT_EQ(parm.values[0], 0);
    EXPECT_EQ(parm.values[1], 0);
}

}  // namespace
}  // namespace zv::test
