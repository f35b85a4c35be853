/*
 * Tests a channel, which drives one component of a parameter by an expression or by keys. Most
 * tests build a channel on a node's parameter, give it text through compile() or keys through
 * setKeys(), and evaluate it at the manager's time or at a given one. Compiling drops the keys and
 * setting keys drops the expression, but a refused compile leaves the channel as it was. The tests
 * of rotation and of self-reference also write the channel into the parameter's slots by hand,
 * because evaluation then reads the parameter itself. The last test rewrites the paths in
 * expression text without any channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ch_test_support.h"
#include "core/math/mat4.h"
#include "core/math/quaternion.h"
#include "core/math/xform.h"
#include "nodes/ch/channel.h"
#include "nodes/ch/manager.h"

namespace zv::ch {
namespace {

using test::addParm;
using test::ChTestNode;

Key linearKey(double time, double value, int32_t function = kLinear) {
    Key key;
    key.time = time;
    // Both values are the same, so a segment arrives at the value its end key holds. A test that
    // needs a jump at the key changes inValue afterwards.
    key.value = key.inValue = value;
    key.function = function;
    return key;
}

// The channels are made inside the tests, so they are gone before the manager, the node and the
// parameter they refer to.
class ChannelTest : public testing::Test {
protected:
    Manager manager{nullptr};
    ChTestNode node{"geo"};
    params::Parm* floatParm = addParm(node, params::kTypeFloat, 1, "amount");
};

TEST_F(ChannelTest, ConstantExpressionIsNotTimeDependent) {
    Channel channel(manager, &node, floatParm, 0);
    ASSERT_TRUE(channel.compile("3+4", nullptr));
    EXPECT_FALSE(channel.timeDependent());
    EXPECT_EQ(channel.evaluate(), 7.0);
    EXPECT_EQ(channel.lastValue(), 7.0);
    EXPECT_EQ(channel.expression(), "3+4");
}

TEST_F(ChannelTest, TimeExpressionFollowsTheManager) {
    Channel channel(manager, &node, floatParm, 0);
    ASSERT_TRUE(channel.compile("sin($T*360)", nullptr));
    EXPECT_TRUE(channel.timeDependent());
    EXPECT_EQ(channel.evaluate(), 0.0);
    manager.setTime(0.25);
    // The sine takes radians, so 0.25 * 360 is compared with std::sin(90.0) and not with 1.
    EXPECT_DOUBLE_EQ(channel.evaluate(), std::sin(90.0));
    // An expression ignores the time it is asked about.
    EXPECT_DOUBLE_EQ(channel.evaluateAt(5.0), std::sin(90.0));
}

TEST_F(ChannelTest, EveryVariableIsBound) {
    manager.setTimeline(10, 1, 2);
    manager.setTime(0.5);
    struct Case {
        // Frames count from 1, so a frame is time * fps + 1: at 10 frames a second, 0.5 is frame
        // 6, and the range from 1 to 2 runs from frame 11 to 21. A comparison yields 1 when it
        // holds.
        const char* text;
        double expected;
    } cases[] = {{"$T", 0.5},           {"$F", 6},       {"$FF", 6},
                 {"$FPS", 10},          {"$FSTART", 11}, {"$FEND", 21},
                 {"$F * 2 + $FPS", 22}, {"_pi > 3", 1}};
    for (const Case& c : cases) {
        Channel channel(manager, &node, floatParm, 0);
        ASSERT_TRUE(channel.compile(c.text, nullptr)) << c.text;
        EXPECT_DOUBLE_EQ(channel.evaluate(), c.expected) << c.text;
    }
}

TEST_F(ChannelTest, NumbersIgnoreTheProcessLocale) {
    // Set before the channel is made, so that its parser is both created and used under decimal
    // commas.
    const test::ScopedCommaLocale commas;
    Channel channel(manager, &node, floatParm, 0);
    ASSERT_TRUE(channel.compile("1.5 * 2 + 0.25", nullptr));
    EXPECT_EQ(channel.evaluate(), 3.25);
}

TEST_F(ChannelTest, RefusedCompileKeepsThePreviousExpression) {
    Channel channel(manager, &node, floatParm, 0);
    // One channel goes through all the refused texts, so each round also shows that the refusals
    // before it left no trace. The path is unresolved and reads 0, and $F is 1 at time 0, so the
    // value stays 1.
    ASSERT_TRUE(channel.compile("ch(\"a\") + $F", nullptr));
    struct Case {
        const char* text;
        const char* message;  // null: muparser's own
    } cases[] = {{"$X + 1", "Unknown variable: $X"},
                 {"$f", "Unknown variable: $f"},
                 {"1 + ", nullptr},
                 {"", nullptr},
                 {"sin(", nullptr},
                 {"nosuch(1)", nullptr}};
    for (const Case& c : cases) {
        TrackedString error;
        EXPECT_FALSE(channel.compile(c.text, &error)) << c.text;
        if (c.message) {
            EXPECT_EQ(error, c.message);
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
        EXPECT_EQ(channel.expression(), "ch(\"a\") + $F");
        EXPECT_TRUE(channel.timeDependent());
        ASSERT_EQ(channel.references().size(), 1u);
        EXPECT_EQ(channel.evaluate(), 1.0);
    }
    EXPECT_FALSE(channel.compile("$X", nullptr));  // no error text to write
}

TEST_F(ChannelTest, AssignmentsAreRefused) {
    manager.setTime(1.0);
    // Assigning to a bound variable would change the manager's time or rate from inside an
    // expression, so the text is refused before a parser is kept. The time and rate are checked
    // after the loop.
    for (const char* text : {"$T = 5", "$F=$F+1", "($FPS = 1) + 2", "1 + ($FF= 3)"}) {
        Channel channel(manager, &node, floatParm, 0);
        TrackedString error;
        EXPECT_FALSE(channel.compile(text, &error)) << text;
        EXPECT_EQ(error, "Assignments are not allowed in expressions") << text;
        EXPECT_FALSE(channel.hasParser());
    }
    EXPECT_EQ(manager.time(), 1.0);
    EXPECT_EQ(manager.fps(), 24.0);
    struct Case {
        const char* text;
        double expected;
    } comparisons[] = {{"$T == 1", 1}, {"$T <= 0", 0},         {"$T >= 1", 1},
                       {"$T != 1", 0}, {"ch(\"a=b\") + 1", 1}, {"ch(\"a\\\"=\") + 2", 2}};
    // An equals sign that belongs to a comparison or stands inside a quoted path is no assignment,
    // even after an escaped quote. The unresolved paths read 0, which leaves the 1 and the 2 that
    // are added.
    for (const Case& c : comparisons) {
        Channel channel(manager, &node, floatParm, 0);
        ASSERT_TRUE(channel.compile(c.text, nullptr)) << c.text;
        EXPECT_EQ(channel.evaluate(), c.expected) << c.text;
    }
}

TEST_F(ChannelTest, RefusedCompileKeepsTheKeys) {
    Channel channel(manager, &node, floatParm, 0);
    channel.setKeys({linearKey(0, 1), linearKey(1, 3)});
    EXPECT_FALSE(channel.compile("$Q", nullptr));
    EXPECT_TRUE(channel.isKeyed());
    EXPECT_FALSE(channel.hasParser());
}

TEST_F(ChannelTest, RecordsEachDistinctPathInOrder) {
    Channel channel(manager, &node, floatParm, 0);
    // Four calls name two paths. Blanks around the quoted text make no difference, so the last
    // call is \"a\" once more.
    ASSERT_TRUE(channel.compile("ch(\"a\") + ch(\"a\") * ch( \"b\" ) - ch(  \"a\"  )", nullptr));
    ASSERT_EQ(channel.references().size(), 2u);
    EXPECT_EQ(channel.references()[0].path, "a");
    EXPECT_EQ(channel.references()[1].path, "b");
    for (const ParmRef& ref : channel.references()) {
        EXPECT_FALSE(ref.resolved());
    }
    // Unresolved references read 0.
    ASSERT_TRUE(channel.compile("ch(\"../nowhere/tx\") + 5", nullptr));
    EXPECT_EQ(channel.evaluate(), 5.0);
    ASSERT_EQ(channel.references().size(), 1u);
    // Each successful compile replaces the list of references, here with an empty one.
    ASSERT_TRUE(channel.compile("2", nullptr));
    EXPECT_TRUE(channel.references().empty());
}

TEST_F(ChannelTest, LongPathsAreRecorded) {
    Channel channel(manager, &node, floatParm, 0);
    const TrackedString path(15000, 'p');
    ASSERT_TRUE(channel.compile("ch(\"" + path + "\") + 1", nullptr));
    ASSERT_EQ(channel.references().size(), 1u);
    EXPECT_EQ(channel.references()[0].path, path);
    EXPECT_EQ(channel.evaluate(), 1.0);
    // Beyond the parser's length limit the text is refused.
    TrackedString error;
    EXPECT_FALSE(channel.compile("ch(\"" + TrackedString(30000, 'p') + "\")", &error));
    EXPECT_FALSE(error.empty());
    // The refused text leaves the reference of the earlier, shorter one in place.
    EXPECT_EQ(channel.references()[0].path, path);
}

TEST_F(ChannelTest, SwitchingModes) {
    Channel channel(manager, &node, floatParm, 0);
    ASSERT_TRUE(channel.compile("ch(\"a\") + $T", nullptr));
    // setKeys() returns the number of keys. A single key gives the same value at any time, so it
    // takes two for the channel to depend on time.
    EXPECT_EQ(channel.setKeys({linearKey(0, 1)}), 1);
    EXPECT_TRUE(channel.isKeyed());
    EXPECT_FALSE(channel.hasParser());
    EXPECT_TRUE(channel.expression().empty());
    EXPECT_TRUE(channel.references().empty());
    EXPECT_FALSE(channel.timeDependent());  // one key
    EXPECT_EQ(channel.setKeys({linearKey(0, 1), linearKey(2, 5)}), 2);
    EXPECT_TRUE(channel.timeDependent());
    ASSERT_TRUE(channel.compile("8", nullptr));
    EXPECT_FALSE(channel.isKeyed());
    // Compiling also releases the memory of the keys, not just their count.
    EXPECT_EQ(channel.keys().capacity(), 0u);
    EXPECT_EQ(channel.evaluate(), 8.0);
}

TEST_F(ChannelTest, KeyedEvaluationAtCurrentAndGivenTimes) {
    Channel channel(manager, &node, floatParm, 0);
    channel.setKeys({linearKey(0, 0), linearKey(2, 10)});
    EXPECT_EQ(channel.evaluate(), 0.0);
    manager.setTime(1.0);
    EXPECT_EQ(channel.evaluate(), 5.0);
    EXPECT_EQ(channel.evaluateAt(0.5), 2.5);
    EXPECT_EQ(channel.lastValue(), 0.0);  // keyed results are not kept
}

TEST_F(ChannelTest, KeyedIntegerLikeParametersRoundHalfUp) {
    struct Case {
        int32_t type;
        double value;
        double expected;
    } cases[] = {
        {params::kTypeInt, 0.5, 1.0},
        {params::kTypeInt, -0.5, 0.0},
        {params::kTypeToggle, 0.5, 1.0},
        {params::kTypeMenu, -0.5, 0.0},
        {params::kTypeMenu, 2.5, 3.0},
        {params::kTypeInt, -2.5, -2.0},
        {params::kTypeButton, 1.4, 1.0},
        {params::kTypeMultiparm, 2.6, 3.0},
        {params::kTypeRadioFolderSet, 0.5, 1.0},
        {params::kTypeFloat, 0.5, 0.5},
        {params::kTypeFloat, -2.5, -2.5},
    };
    for (const Case& c : cases) {
        params::Parm* parm = addParm(node, c.type, 1, "p");
        Channel channel(manager, &node, parm, 0);
        channel.setKeys({linearKey(0, c.value)});
        EXPECT_EQ(channel.evaluate(), c.expected) << c.type << " " << c.value;
        EXPECT_EQ(channel.evaluateAt(3.0), c.expected) << c.type << " " << c.value;
    }
    // Without a parameter there is no type to round for, so the value passes through.
    Channel unbound(manager, nullptr, nullptr, 0);
    EXPECT_EQ(unbound.roundKeyed(0.5), 0.5);
}

TEST_F(ChannelTest, ReentryReturnsTheLastValue) {
    // A loop that the manager would refuse, wired by hand: the channel reads its own component.
    Channel channel(manager, &node, floatParm, 0);
    ASSERT_TRUE(channel.compile("ch(\"self\") + 1", nullptr));
    channel.references()[0].node = &node;
    channel.references()[0].parm = floatParm;
    floatParm->channelSlots[0] = &channel;
    // A slot, the count of occupied slots and the manager belong together; all three are set so
    // that reading the parameter reaches the channel.
    floatParm->occupiedSlots.fetch_add(1);
    floatParm->manager = &manager;
    // The inner read comes back to a channel that is already evaluating and gets its last value,
    // at first 0. Each evaluation therefore adds one: 1, 2, and then 3 through the parameter.
    EXPECT_EQ(channel.evaluate(), 1.0);
    EXPECT_EQ(channel.evaluate(), 2.0);
    EXPECT_EQ(floatParm->evalNumeric(0), 3.0);
    // The parameter outlives the channel, so the slot is emptied before the channel goes.
    floatParm->channelSlots[0] = nullptr;
    floatParm->occupiedSlots.fetch_sub(1);
}

TEST_F(ChannelTest, ExpressionResultsAreNotRounded) {
    params::Parm* intParm = addParm(node, params::kTypeInt, 1, "count");
    Channel channel(manager, &node, intParm, 0);
    ASSERT_TRUE(channel.compile("2.7", nullptr));
    // Rounding applies to keyed values only: the same integer parameter passes an expression's 2.7
    // on unchanged.
    EXPECT_EQ(channel.evaluate(), 2.7);
}

TEST_F(ChannelTest, ChannelsOnMultiparmsAreCounted) {
    params::Parm* multi = addParm(node, params::kTypeMultiparm, 1, "items");
    EXPECT_EQ(manager.multiparmChannelCount(), 0);
    {
        // Only the first of the three sits on a multiparm; a channel without a parameter is not
        // counted. The count drops again when the block ends and the channels are destroyed.
        Channel a(manager, &node, multi, 0);
        Channel b(manager, &node, floatParm, 0);
        Channel c(manager, &node, nullptr, 0);
        EXPECT_EQ(manager.multiparmChannelCount(), 1);
    }
    EXPECT_EQ(manager.multiparmChannelCount(), 0);
}

TEST_F(ChannelTest, QLinearOnOtherComponentCountsIsLinear) {
    for (int32_t size : {1, 2, 4}) {
        params::Parm* parm = addParm(node, params::kTypeFloat, size, "r");
        Channel channel(manager, &node, parm, 0);
        KeyList keys{linearKey(0, 0, kQLinear), linearKey(1, 90)};
        // The segment runs to the later key's inValue, so a quarter of the way is 0.25 * 80 = 20;
        // using its value of 90 would give 22.5.
        keys[1].inValue = 80;
        channel.setKeys(keys);
        EXPECT_DOUBLE_EQ(channel.evaluateAt(0.25), 20.0) << size;
    }
}

// A rotation parameter with keyed channels placed in its slots as the manager would.
class QLinearTest : public ChannelTest {
protected:
    params::Parm* rotate = addParm(node, params::kTypeFloat, 3, "r", {0, 0, 0});
    Channel x{manager, &node, rotate, 0};

    void SetUp() override { occupy(0, &x); }
    // The count rises with each call, so a slot should be filled only once.
    void occupy(int k, Channel* channel) {
        rotate->channelSlots[static_cast<size_t>(k)] = channel;
        rotate->occupiedSlots.fetch_add(1);
        rotate->manager = &manager;
    }
};

TEST_F(QLinearTest, SingleAxisTurnsEvenly) {
    x.setKeys({linearKey(0, 0, kQLinear), linearKey(1, 90)});
    EXPECT_NEAR(x.evaluateAt(0.5), 45.0, 1e-9);
    EXPECT_NEAR(x.evaluateAt(0.25), 22.5, 1e-9);
    EXPECT_NEAR(x.evaluateAt(1.0), 90.0, 1e-12);
}

TEST_F(QLinearTest, StoredValuesOfOtherComponentsTakePart) {
    // Component 1 has no channel, so its part of the rotation comes from the stored value.
    rotate->values[1] = 30.0;
    x.setKeys({linearKey(0, 0, kQLinear), linearKey(1, 60)});
    const double half = x.evaluateAt(0.5);
    // Turning about x with a fixed y rotation first in xyz order is still one axis of the result.
    EXPECT_NEAR(half, 30.0, 1e-9);
}

// The cosine of half the angle between two rotations, from the dot product of their normalized
// quaternions. A quaternion and its negative are the same rotation, hence the absolute value. The
// limit of 1 keeps a rounding error from turning acos into NaN. Rotations 90 degrees apart give
// cos(45 degrees), about 0.7071.
double halfAngleCos(const math::Vec3d& a, const math::Vec3d& b, int32_t order) {
    const math::Quat qa = math::quaternionOf(math::linear3(math::rotate(a, order)));
    const math::Quat qb = math::quaternionOf(math::linear3(math::rotate(b, order)));
    const double d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    const double na = std::sqrt(qa.x * qa.x + qa.y * qa.y + qa.z * qa.z + qa.w * qa.w);
    const double nb = std::sqrt(qb.x * qb.x + qb.y * qb.y + qb.z * qb.z + qb.w * qb.w);
    return std::min(1.0, std::fabs(d) / (na * nb));
}

TEST_F(QLinearTest, ExpressionOnAnotherComponentTakesPart) {
    Channel yExpression{manager, &node, rotate, 1};
    ASSERT_TRUE(yExpression.compile("30", nullptr));
    // Slot 1 now holds a channel with an expression; it must count just like the stored 30 of the
    // test before, with the same half-way angle.
    occupy(1, &yExpression);
    x.setKeys({linearKey(0, 0, kQLinear), linearKey(1, 60)});
    EXPECT_NEAR(x.evaluateAt(0.5), 30.0, 1e-9);
}

class QLinearOrderTest : public testing::TestWithParam<int32_t> {};

TEST_P(QLinearOrderTest, TwoKeyedAxesFollowTheShortestArc) {
    const int32_t order = GetParam();
    Manager manager{nullptr};
    ChTestNode node{"geo"};
    // Order 0 is tested without the rOrd parameter, so it also covers a node that does not have
    // one.
    if (order != 0) {
        addParm(node, params::kTypeMenu, 1, "rOrd", {static_cast<double>(order)});
    }
    params::Parm* rotate = addParm(node, params::kTypeFloat, 3, "r", {0, 0, 0});
    Channel channels[3] = {
        {manager, &node, rotate, 0}, {manager, &node, rotate, 1}, {manager, &node, rotate, 2}};
    const double ends[3] = {90, 60, 0};
    // The slots have to be filled for all three components before any is evaluated, since each one
    // needs the other two to form the rotation.
    for (int k = 0; k < 3; ++k) {
        channels[k].setKeys({linearKey(0, 0, kQLinear), linearKey(1, ends[k])});
        rotate->channelSlots[static_cast<size_t>(k)] = &channels[k];
    }
    rotate->occupiedSlots.store(3);
    rotate->manager = &manager;

    const math::Vec3d start{0, 0, 0};
    const math::Vec3d end{ends[0], ends[1], ends[2]};
    // Each component takes its angle from the same interpolated rotation.
    const math::Vec3d middle{channels[0].evaluateAt(0.5), channels[1].evaluateAt(0.5),
                             channels[2].evaluateAt(0.5)};
    // The midpoint rotation, in the node's rotate order, is halfway along the arc.
    const double whole = std::acos(halfAngleCos(start, end, order));
    EXPECT_NEAR(std::acos(halfAngleCos(start, middle, order)), whole / 2, 1e-9);
    EXPECT_NEAR(std::acos(halfAngleCos(middle, end, order)), whole / 2, 1e-9);
    // and differs from interpolating the angles.
    EXPECT_GT(std::fabs(middle.x - 45.0) + std::fabs(middle.y - 30.0) + std::fabs(middle.z), 1e-3);
    // The channels are destroyed before the node and its parameter, so the parameter is told that
    // it has none left.
    rotate->occupiedSlots.store(0);
}

INSTANTIATE_TEST_SUITE_P(RotateOrders, QLinearOrderTest, testing::Values(0, 2, 5));

TEST(ChannelPaths, RewritesOnlyThePaths) {
    // Returns other paths unchanged, so an expected text differs from its input only where
    // \"a/tx\" was recognised as a path.
    auto rename = [](std::string_view path) {
        return path == "a/tx" ? TrackedString("renamed/tx") : TrackedString(path);
    };
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ch(\"a/tx\") + ch( \"b/ty\" )*2", "ch(\"renamed/tx\") + ch( \"b/ty\" )*2"},
        {"ch (\"a/tx\")+ch(\"a/tx\")", "ch (\"renamed/tx\")+ch(\"renamed/tx\")"},
        {"chs(\"a/tx\") + xch(\"a/tx\")", "chs(\"a/tx\") + xch(\"a/tx\")"},
        {"$F + 1", "$F + 1"},
        {"", ""},
        {"ch(\"\")", "ch(\"\")"},
        {"ch(\"a/tx\"", "ch(\"renamed/tx\""},
        {"ch(\"a/tx", "ch(\"a/tx"},
        {"_ch(\"a/tx\") 2ch(\"a/tx\") -ch(\"a/tx\")", "_ch(\"a/tx\") 2ch(\"a/tx\") -ch(\"renamed/tx\")"},
        {"ch\t(\n\"a/tx\")", "ch\t(\n\"renamed/tx\")"},
        {"ch(\"a/tx\")ch(\"a/tx\")", "ch(\"renamed/tx\")ch(\"renamed/tx\")"},
        {"ch((\"a/tx\")", "ch((\"a/tx\")"},
        {"ch(\"b\" + ch(\"a/tx\")", "ch(\"b\" + ch(\"renamed/tx\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Channel::rewritePaths(c.text, rename), c.expected) << c.text;
    }
    auto everything = [](std::string_view) {
        return TrackedString("X");
    };
    // Long texts are scanned without deep recursion.
    const TrackedString longPath(200000, 'p');
    const TrackedString longText = "ch(\"" + longPath + "\")";
    EXPECT_EQ(Channel::rewritePaths(longText, everything), "ch(\"X\")");
    EXPECT_EQ(Channel::rewritePaths("1+ch(\"p\")-ch( \"q\")", everything), "1+ch(\"X\")-ch( \"X\")");
}

}  // namespace
}  // namespace zv::ch
