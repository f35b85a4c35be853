/*
 * Sets, reads and removes expressions on parameter components through the session. A successful
 * set drives the component from then on, and removal writes the current value back as a plain
 * number. Refusals come in two kinds: bad arguments, which leave the error text alone, and
 * rejected expressions, which fill it in. Both must leave the earlier state as it was.
 */
#include <gtest/gtest.h>

#include "session/parm_channels_test_support.h"

namespace zv::test {
namespace {

class ParmExpressionTest : public ParmChannelsTest {
protected:
    // Looks the parameter up by name, so tests that need a bad index call the session directly.
    int set(int32_t id, const char* name, int32_t c, const char* text, TrackedString* error = nullptr) {
        return session.setParmExpression(id, index(id, name), c, text, error, true);
    }
    // Reads the session's last API message, which is separate from the error text a call hands
    // back.
    std::string callResult() {
        return std::string(session.composeStatusString(ZV_STATUSTYPE_CALL_RESULT, 0));
    }
};

TEST_F(ParmExpressionTest, ExpressionDrivesTheComponent) {
    const int32_t box = create(geo1, "box", "box1");
    // At time 1.0 the frame variable $F is 61, so "$F * 2" gives 122 below.
    session.setTime(1.0);
    EXPECT_EQ(set(box, "size", 1, "$F * 2", nullptr), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(box, "size", 1), "$F * 2");
    EXPECT_EQ(expression(box, "size", 0), "");
    EXPECT_EQ(parm(box, "size").evalNumeric(1), 122.0);
    EXPECT_TRUE(session.isNodeDirty(box));

    // A reference to another node's parameter.
    EXPECT_EQ(set(op, "f", 2, "ch(\"../box1/sizey\") + 1"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(parm(op, "f").evalNumeric(2), 123.0);
    // Also on integer, button and multiparm components.
    EXPECT_EQ(set(op, "n", 0, "7.9"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(parm(op, "n").evalNumeric(0), 7.0);
    EXPECT_EQ(set(op, "press", 0, "1"), ZV_RESULT_SUCCESS);
}

TEST_F(ParmExpressionTest, BadArgumentsAreRefusedBeforeAnyChange) {
    session.setLastApiMessage("untouched");
    const int32_t f = index(op, "f");
    const int32_t count = session.getNode(op)->parms().count();
    // An id that was valid once must be refused like one that never was.
    const int32_t deleted = sop(geo1, "gone", kChannelsSopType);
    ASSERT_TRUE(session.deleteNode(deleted));
    // Index count is one past the last parameter, and component 3 one past the last of f. Ids 0
    // and -4 answer with an invalid argument, unlike 9999 and the deleted node.
    struct Case {
        int32_t id;
        int32_t index;
        int32_t component;
        const char* text;
        int result;
    } cases[] = {
        {9999, f, 0, "1", ZV_RESULT_INVALID_NODE},       {deleted, f, 0, "1", ZV_RESULT_INVALID_NODE},
        {op, -1, 0, "1", ZV_RESULT_INVALID_ARGUMENT},    {op, count, 0, "1", ZV_RESULT_INVALID_ARGUMENT},
        {op, f, -1, "1", ZV_RESULT_INVALID_ARGUMENT},    {op, f, 3, "1", ZV_RESULT_INVALID_ARGUMENT},
        {op, f, 0, nullptr, ZV_RESULT_INVALID_ARGUMENT}, {0, 0, 0, "1", ZV_RESULT_INVALID_ARGUMENT},
        {-4, 0, 0, "1", ZV_RESULT_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        TrackedString error("kept");
        EXPECT_EQ(session.setParmExpression(c.id, c.index, c.component, c.text, &error, true), c.result)
            << c.id << " " << c.index << " " << c.component;
        // A bad argument leaves the caller's error text as it was, so a caller must go by the
        // result code.
        EXPECT_EQ(error, "kept");
    }
    EXPECT_EQ(session.channels().channelCount(), 0);
    EXPECT_EQ(callResult(), "untouched");
}

TEST_F(ParmExpressionTest, RefusedExpressionsSayWhy) {
    // Gives f a working expression, so the end of the test can show that the refusals did not
    // replace it.
    ASSERT_EQ(set(op, "f", 0, "5"), ZV_RESULT_SUCCESS);
    // "fx" is component 0 of f, the very component being set, so the last case refers to itself.
    struct Case {
        const char* name;
        const char* text;
        const char* error;  // null: the parser's own message
    } cases[] = {
        {"label", "1", "Expressions are supported only on numeric parameter components"},
        {"f", "$X + 1", "Unknown variable: $X"},
        {"f", "1 +", nullptr},
        {"f", "ch(\"../op/fx\") + 1", "Cyclic channel reference: ch(\"../op/fx\")"},
    };
    for (const Case& c : cases) {
        TrackedString error;
        EXPECT_EQ(set(op, c.name, 0, c.text, &error), ZV_RESULT_EXPRESSION_REJECTED) << c.text;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        } else {
            // The wording of a syntax error is left open; the text just must not be empty.
            EXPECT_FALSE(error.empty());
        }
        EXPECT_EQ(set(op, c.name, 0, c.text, nullptr), ZV_RESULT_EXPRESSION_REJECTED)
            << "without an error text";
    }
    EXPECT_EQ(expression(op, "f", 0), "5");
    EXPECT_EQ(parm(op, "label").getString(0), "text");
}

TEST_F(ParmExpressionTest, ReadingExpressions) {
    ASSERT_EQ(session.setParmKey(op, index(op, "f"), 0, key(0.0, 1.0)), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(op, "f", 0), "") << "a keyed component has no expression";
    ASSERT_EQ(set(op, "f", 1, "$T"), ZV_RESULT_SUCCESS);
    // Both output pointers may be null, which makes the call a plain check of its arguments.
    EXPECT_EQ(session.parmExpression(op, "f", 1, nullptr, nullptr), ZV_RESULT_SUCCESS);

    // Both outputs start with recognisable values, so a refusal that wrote to them would show up
    // below.
    bool has = true;
    TrackedString text("left over");
    struct Case {
        int32_t id;
        const char* name;
        int32_t component;
        int result;
    } cases[] = {{9999, "f", 0, ZV_RESULT_INVALID_NODE},
                 {op, nullptr, 0, ZV_RESULT_INVALID_ARGUMENT},
                 {op, "nothing", 0, ZV_RESULT_INVALID_ARGUMENT},
                 {op, "f", 3, ZV_RESULT_INVALID_ARGUMENT},
                 {op, "f", -1, ZV_RESULT_INVALID_ARGUMENT}};
    for (const Case& c : cases) {
        EXPECT_EQ(session.parmExpression(c.id, c.name, c.component, &has, &text), c.result);
    }
    EXPECT_TRUE(has);
    EXPECT_EQ(text, "left over") << "a refusal writes nothing";
}

TEST_F(ParmExpressionTest, RemovingAnExpressionOrKeysFreezesTheValue) {
    const int32_t n = index(op, "n");
    session.setTime(0.5);
    ASSERT_EQ(set(op, "n", 0, "$T * 9"), ZV_RESULT_SUCCESS);
    EXPECT_EQ(session.removeParmExpression(op, n, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(op, "n", 0), "");
    // Reads the stored number instead of evaluating, to prove the value was written back. At time
    // 0.5 the expression gives 4.5, which the integer parameter stores as 4.
    EXPECT_EQ(parm(op, "n").values[0], 4.0) << "4.5 truncated";

    // The same call removes keys. Halfway between 0 at time 0 and 10 at time 1 the value is 5, and
    // that is what stays.
    ASSERT_EQ(session.setParmKeys(op, index(op, "f"), 1, ch::KeyList{key(0.0, 0.0), key(1.0, 10.0)}, false),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(session.removeParmExpression(op, index(op, "f"), 1), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(keys(op, "f", 1).empty());
    EXPECT_EQ(parm(op, "f").values[1], 5.0);
    EXPECT_EQ(session.channels().channelCount(), 0);

    // Removing where there is nothing to remove succeeds, even on the string parameter. A bad
    // node, index or component is still refused.
    EXPECT_EQ(session.removeParmExpression(op, n, 0), ZV_RESULT_SUCCESS) << "a plain component";
    EXPECT_EQ(session.removeParmExpression(9999, n, 0), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(session.removeParmExpression(op, -1, 0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.removeParmExpression(op, n, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.removeParmExpression(op, index(op, "label"), 0), ZV_RESULT_SUCCESS);
}

}  // namespace
}  // namespace zv::test
