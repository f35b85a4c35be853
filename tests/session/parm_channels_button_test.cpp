/*
 * Presses buttons through the session and checks what happens around the action. The fixture wires
 * a three-point source into op, so a press can show that inputs are cooked first while the pressed
 * node is not. Other tests cover an unknown node, an action that adds a parameter and one that
 * moves a pivot.
 */
#include <gtest/gtest.h>

#include "session/parm_channels_test_support.h"

namespace zv::test {
namespace {

class PressButtonTest : public ParmChannelsTest {
protected:
    void SetUp() override {
        ParmChannelsTest::SetUp();
        source = sop(geo1, "source");
        node<TestSop>(source).addedPoints = 3;
        ASSERT_TRUE(session.connectInput(op, 0, source, 0));
    }

    int32_t source = -1;
};

TEST_F(PressButtonTest, InputsCookBeforeTheAction) {
    session.pressButton(op, "press");
    // A null name still reaches the node. The input is already up to date by now, so the log below
    // holds one cook for two presses.
    session.pressButton(op, nullptr);
    ChannelsSop& pressed = node<ChannelsSop>(op);
    EXPECT_EQ(pressed.pressed, (std::vector<std::string>{"press", "(null)"}));
    EXPECT_EQ(pressed.inputPoints, 3);
    EXPECT_EQ(CookLog::take(), std::vector<std::string>{"source"})
        << "the input cooks once, the node not at all";
    EXPECT_EQ(pressed.cookCount(), 0);
}

TEST_F(PressButtonTest, NoNodeNoCook) {
    session.pressButton(9999, "press");
    EXPECT_TRUE(CookLog::take().empty());
    EXPECT_TRUE(node<ChannelsSop>(op).pressed.empty());
}

TEST_F(PressButtonTest, ReferencesToParametersTheActionAddsResolve) {
    const int32_t reader = sop(geo1, "reader", kChannelsSopType);
    // The expression is accepted although "added" does not exist yet. The missing reference counts
    // as 0, giving 0 + 1; after the press the parameter supplies 5, giving 6.
    ASSERT_EQ(
        session.setParmExpression(reader, index(reader, "f"), 0, "ch(\"../op/added\") + 1", nullptr, true),
        ZV_RESULT_SUCCESS);
    EXPECT_EQ(parm(reader, "f").evalNumeric(0), 1.0);
    node<ChannelsSop>(op).addOnPress = true;
    session.pressButton(op, "press");
    EXPECT_EQ(parm(reader, "f").evalNumeric(0), 6.0);
}

TEST_F(PressButtonTest, TransformPivotMovesToTheInputCentre) {
    const int32_t box = create(geo1, "box", "box1");
    const int32_t xform = create(geo1, "xform", "xform1");
    params::Parm& centre = parm(box, "t");
    for (int32_t c = 0; c < 3; ++c) {
        // Centres the box at (1, 2, 3), the pivot expected below.
        centre.setNumeric(c, c + 1.0);
    }
    ASSERT_TRUE(session.connectInput(xform, 0, box, 0));
    session.pressButton(xform, "movepivot");
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(static_cast<float>(parm(xform, "p").evalNumeric(c)), c + 1.0f);
    }
}

}  // namespace
}  // namespace zv::test
