/*
 * Sets, merges, adds, removes and samples animation keys on parameter components through the
 * session. The tests share the parameter f and use its components separately, so keys, an
 * expression and a plain value can sit side by side. Key times closer than a small tolerance count
 * as the same time throughout. When the last key goes, the component becomes plain again with the
 * value the keys gave, and its channel disappears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session/parm_channels_test_support.h"

namespace zv::test {
namespace {

// Non-finite numbers for the refusal table: neither a key's time nor its value may be one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ParmKeysTest : public ParmChannelsTest {
protected:
    void SetUp() override {
        ParmChannelsTest::SetUp();
        f = index(op, "f");
    }
    // Keys go to parameter f of op. With merge false the list replaces what the component had,
    // otherwise it is added to it.
    int setKeys(int32_t c, ch::KeyList list, bool merge) {
        return session.setParmKeys(op, f, c, std::move(list), merge);
    }

    int32_t f = -1;
};

TEST_F(ParmKeysTest, ReplacingKeys) {
    // The list is out of order on purpose. Sorted, the times are 1.0, 1.0000005 and 2.0; the first
    // two collapse into one, which leaves two keys.
    ASSERT_EQ(setKeys(0, ch::KeyList{key(2.0, 3.0), key(1.0, 1.0), key(1.0000005, 2.0)}, false),
              ZV_RESULT_SUCCESS);
    ch::KeyList got = keys(op, "f", 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time, 1.0000005) << "of two keys 5e-7 apart the second after sorting stays";
    EXPECT_EQ(got[0].value, 2.0);
    EXPECT_EQ(got[1].time, 2.0);

    // A replacement drops what was there before.
    ASSERT_EQ(setKeys(0, ch::KeyList{key(4.0, 8.0)}, false), ZV_RESULT_SUCCESS);
    got = keys(op, "f", 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].time, 4.0);
}

TEST_F(ParmKeysTest, MergingAddsKeysOneByOne) {
    ASSERT_EQ(setKeys(0, ch::KeyList{key(0.0, 0.0), key(1.0, 1.0)}, false), ZV_RESULT_SUCCESS);
    // The key at 1.0 replaces the existing one and the key at 0.5 is inserted between, so two plus
    // two keys give three.
    ASSERT_EQ(setKeys(0, ch::KeyList{key(1.0, 5.0), key(0.5, 9.0)}, true), ZV_RESULT_SUCCESS);
    const ch::KeyList got = keys(op, "f", 0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].time, 0.5);
    EXPECT_EQ(got[1].value, 9.0);
    EXPECT_EQ(got[2].value, 5.0) << "the key at the same time was replaced";

    // Setting a single key also works on a component that has none yet, and creates its channel.
    ASSERT_EQ(session.setParmKey(op, f, 2, key(0.25, 6.0)), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keys(op, "f", 2).size(), 1u);
}

TEST_F(ParmKeysTest, EmptyListsReplaceOrKeep) {
    ASSERT_EQ(setKeys(0, ch::KeyList{key(0.0, 0.0), key(1.0, 1.0)}, false), ZV_RESULT_SUCCESS);
    // The merge flag decides what an empty list means: merged it does nothing, as a replacement it
    // clears the component.
    EXPECT_EQ(setKeys(0, ch::KeyList{}, true), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keys(op, "f", 0).size(), 2u) << "merging nothing changes nothing";
    EXPECT_EQ(setKeys(0, ch::KeyList{}, false), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(keys(op, "f", 0).empty());

    // Without merge an empty list clears an expression too.
    ASSERT_EQ(session.setParmExpression(op, f, 1, "7", nullptr, true), ZV_RESULT_SUCCESS);
    EXPECT_EQ(setKeys(1, ch::KeyList{}, true), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(op, "f", 1), "7");
    EXPECT_EQ(setKeys(1, ch::KeyList{}, false), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(op, "f", 1), "");
    // Clearing stores the last value, so the component stays at the 7 its expression gave.
    EXPECT_EQ(parm(op, "f").values[1], 7.0);
}

TEST_F(ParmKeysTest, RefusedKeysChangeNothing) {
    const int32_t count = session.getNode(op)->parms().count();
    // Covers bad ids, indices and components, then parameters that take no keys, then non-finite
    // times and values. The press button is refused here although it accepts an expression.
    struct Case {
        int32_t id;
        int32_t index;
        int32_t component;
        double time;
        double value;
        int result;
    } cases[] = {
        {9999, f, 0, 1.0, 1.0, ZV_RESULT_INVALID_NODE},
        {op, -1, 0, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, count, 0, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, f, 3, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, f, -1, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, index(op, "label"), 0, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, index(op, "press"), 0, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, index(op, "items"), 0, 1.0, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, f, 0, kNaN, 1.0, ZV_RESULT_INVALID_ARGUMENT},
        {op, f, 0, 1.0, kInf, ZV_RESULT_INVALID_ARGUMENT},
        {op, f, 0, -kInf, 1.0, ZV_RESULT_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        // Both modes must check the whole list before storing anything.
        for (bool merge : {false, true}) {
            // A good key first: nothing of the list may stick.
            const ch::KeyList list{key(0.0, 1.0), key(c.time, c.value)};
            EXPECT_EQ(session.setParmKeys(c.id, c.index, c.component, list, merge), c.result)
                << c.index << " " << c.component << " " << c.time << " " << c.value;
        }
        EXPECT_EQ(session.setParmKey(c.id, c.index, c.component, key(c.time, c.value)), c.result);
        // addParmKey takes a time and no value, so the case whose only fault is an infinite value
        // would be a valid call and is skipped. The cases with a bad time still run.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(session.addParmKey(c.id, c.index, c.component, c.time), c.result);
        }
    }
    // A channel here would mean that the good key at 0.0 had been stored before the bad one was
    // refused.
    EXPECT_EQ(session.channels().channelCount(), 0);
}

TEST_F(ParmKeysTest, AddingAKeyTakesTheValueAtItsTime) {
    const int32_t n = index(op, "n");
    // A plain component: the stored value.
    ASSERT_EQ(session.addParmKey(op, n, 0, 1.0), ZV_RESULT_SUCCESS);
    ch::KeyList got = keys(op, "n", 0);
    ASSERT_EQ(got.size(), 1u);
    const ch::Key& added = got[0];
    EXPECT_EQ(added.time, 1.0);
    EXPECT_EQ(added.value, 4.0);
    // The added key is flat, with equal values on both sides and zero slope, so it does not alter
    // what the component gives.
    EXPECT_EQ(added.inValue, 4.0);
    EXPECT_EQ(added.slope, 0.0);
    // The sum checks four flags at once: each of them must be set.
    EXPECT_EQ(added.valueTied + added.slopeTied + added.accelTied + added.autoSlope, 4);
    // Added keys are Bezier, while the test helper key() makes linear ones. That difference is
    // used below to tell them apart.
    EXPECT_EQ(added.function, ch::kBezier);
    EXPECT_EQ(added.functionParm, 1.0);

    // A keyed component: the keys' value there.
    ASSERT_EQ(setKeys(0, ch::KeyList{key(0.0, 0.0), key(2.0, 8.0)}, false), ZV_RESULT_SUCCESS);
    // A quarter of the way from 0 at time 0 to 8 at time 2 the value is 2, so the new key must not
    // bend the curve at that point.
    ASSERT_EQ(session.addParmKey(op, f, 0, 0.5), ZV_RESULT_SUCCESS);
    got = keys(op, "f", 0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].value, 2.0);

    // Near an existing key nothing changes.
    ASSERT_EQ(session.addParmKey(op, f, 0, 2.0000009), ZV_RESULT_SUCCESS);
    const ch::KeyList again = keys(op, "f", 0);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].time, 2.0);
    EXPECT_EQ(again[2].function, ch::kLinear);

    // An expression: its value at the current time, then the expression goes.
    session.setTime(1.0);
    ASSERT_EQ(session.setParmExpression(op, f, 1, "$T * 3", nullptr, true), ZV_RESULT_SUCCESS);
    ASSERT_EQ(session.addParmKey(op, f, 1, 2.5), ZV_RESULT_SUCCESS);
    EXPECT_EQ(expression(op, "f", 1), "");
    got = keys(op, "f", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].time, 2.5);
    EXPECT_EQ(got[0].value, 3.0);
}

TEST_F(ParmKeysTest, RemovingKeys) {
    EXPECT_EQ(session.removeParmKey(op, f, 0, 1.0), ZV_RESULT_INVALID_ARGUMENT) << "no keys";
    ASSERT_EQ(setKeys(0, ch::KeyList{key(0.0, 2.0), key(1.0, 6.0)}, false), ZV_RESULT_SUCCESS);
    EXPECT_EQ(session.removeParmKey(op, f, 0, 0.5), ZV_RESULT_INVALID_ARGUMENT) << "no key at that time";
    // The time is off by 4e-7 and still finds the key at 1.0, unlike 0.5 above.
    EXPECT_EQ(session.removeParmKey(op, f, 0, 1.0000004), ZV_RESULT_SUCCESS);
    EXPECT_EQ(keys(op, "f", 0).size(), 1u);

    // The last key leaves a plain component with the value it gave.
    EXPECT_EQ(session.removeParmKey(op, f, 0, 0.0), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(keys(op, "f", 0).empty());
    EXPECT_EQ(session.channels().channelCount(), 0);
    // The value of the removed key, 2.0, is now the stored value.
    EXPECT_EQ(parm(op, "f").values[0], 2.0);

    EXPECT_EQ(session.removeParmKey(9999, f, 0, 0.0), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(session.removeParmKey(op, f, 3, 0.0), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.removeParmKey(op, -1, 0, 0.0), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(ParmKeysTest, ReadingKeys) {
    // Starts with a stray key, to show that the call overwrites the list rather than adding to it.
    ch::KeyList out{key(5.0, 5.0)};
    EXPECT_EQ(session.parmKeys(op, f, 0, &out), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(out.empty()) << "no keys empties the list";
    ASSERT_EQ(session.setParmExpression(op, f, 0, "1", nullptr, true), ZV_RESULT_SUCCESS);
    // The list was just emptied, so it needs a stray key again before the expression case can
    // prove anything.
    out.push_back(key(5.0, 5.0));
    EXPECT_EQ(session.parmKeys(op, f, 0, &out), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(out.empty()) << "nor has an expression";

    // Setting keys replaces the expression from above. They come back sorted by time, whatever
    // order they were given in.
    ASSERT_EQ(setKeys(0, ch::KeyList{key(1.0, 0.0), key(0.0, 1.0)}, false), ZV_RESULT_SUCCESS);
    ASSERT_EQ(session.parmKeys(op, f, 0, &out), ZV_RESULT_SUCCESS);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, 0.0);

    EXPECT_EQ(session.parmKeys(9999, f, 0, &out), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(session.parmKeys(op, f, 3, &out), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.parmKeys(op, f, 0, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    // The refused calls leave the list from the last successful read in place.
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(ParmKeysTest, ValuesAtTimes) {
    ASSERT_EQ(setKeys(0, ch::KeyList{key(0.0, 0.0), key(2.0, 8.0)}, false), ZV_RESULT_SUCCESS);
    ASSERT_EQ(session.setParmExpression(op, f, 1, "$T + 10", nullptr, true), ZV_RESULT_SUCCESS);
    session.setTime(1.5);
    // The times reach past both ends of the keys. Before the first key and after the last the
    // value is held, at 0 and 8; between them it rises by 4 per second, so 0.5 gives 2 and 1.0
    // gives 4.
    const double times[] = {-1.0, 0.5, 1.0, 3.0};
    double values[4] = {};
    ASSERT_EQ(session.parmValuesAt(op, f, 0, times, values, 4), ZV_RESULT_SUCCESS);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(values[2], 4.0);
    EXPECT_EQ(values[3], 8.0);
    // At session time 1.5 the expression gives 11.5, whatever times are asked for.
    ASSERT_EQ(session.parmValuesAt(op, f, 1, times, values, 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(values[0], 11.5) << "an expression is read at the current time";
    EXPECT_EQ(values[1], 11.5);
    ASSERT_EQ(session.parmValuesAt(op, f, 2, times, values, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(values[0], 3.0) << "a plain component gives its value";
    // Sampling must not move the session's own clock.
    EXPECT_EQ(session.time(), 1.5);

    double untouched[1] = {-7.0};
    // A zero or negative count succeeds and writes nothing, and the arrays may then even be null.
    // With a positive count, as below, a null array is refused.
    EXPECT_EQ(session.parmValuesAt(op, f, 0, times, untouched, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(session.parmValuesAt(op, f, 0, nullptr, nullptr, -3), ZV_RESULT_SUCCESS);
    EXPECT_EQ(untouched[0], -7.0);

    EXPECT_EQ(session.parmValuesAt(op, index(op, "label"), 0, times, untouched, 1),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.parmValuesAt(op, f, 0, nullptr, untouched, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.parmValuesAt(op, f, 0, times, nullptr, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.parmValuesAt(op, f, 3, times, untouched, 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(session.parmValuesAt(9999, f, 0, times, untouched, 1), ZV_RESULT_INVALID_NODE);
    // Covers the refused calls as well as the empty ones: none of them wrote to the output.
    EXPECT_EQ(untouched[0], -7.0);
}

}  // namespace
}  // namespace zv::test
