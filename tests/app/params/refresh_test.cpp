// In-place refresh of the rows: values, expressions and tool tips, without committing.
#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "params/parm_actions.h"
#include "params_fixture.h"

using namespace ParamsPanel;

namespace {

// Each test changes the engine directly and then refreshes the panel. The count in changed must
// stay at 0, because a refresh that set a widget and took the resulting signal for a user's edit
// would write back to the engine.
class RefreshTest : public ParamsTest {
protected:
    RefreshTest() { box = create(geo, "box", "box1"); }

    // Writes behind the panel's back; the rows keep their old text until the next refresh.
    void setFloat(const QString& name, float value, int component = 0) {
        zvSetParmFloatValues(session, box, &value, record(box, name).floatValueStart + component, 1);
    }

    int box = -1;
};

// The order gives the menu index, and menuItemCount has to match the number of entries.
const char* const kMenuItems[] = {"low", "mid", "high"};

}  // namespace

TEST_F(RefreshTest, FocusedFieldKeepsItsTextUntilItLosesTheFocus) {
    buildPanel(box);
    NumericLineEdit* scale = field(QStringLiteral("scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text(), QStringLiteral("1"));
    focus(scale);
    scale->clear();
    QTest::keyClicks(scale, QStringLiteral("12"));
    // Counting starts here, after the typing, so that only the refreshes and the loss of focus are
    // measured.
    changed = 0;
    setFloat(QStringLiteral("scale"), 0.1234567f);
    refreshParameterPanel(panel());
    // A refresh must not overwrite text while the user is typing it.
    EXPECT_EQ(scale->text(), QStringLiteral("12"));
    // Losing the focus does not commit the 12 here: the next refresh shows the engine's value, and
    // changed is still 0 at the end.
    scale->clearFocus();
    refreshParameterPanel(panel());
    EXPECT_EQ(scale->text(), QStringLiteral("0.123457"));
    setFloat(QStringLiteral("scale"), 1234567.0f);
    refreshParameterPanel(panel());
    // Fields show six significant digits, so 1234567 turns to exponent form, while the engine
    // keeps the full number, as checked below.
    EXPECT_EQ(scale->text(), QStringLiteral("1.23457e+06"));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), 1234567.0f);
    EXPECT_FALSE(hasExpression(box, "scale"));
}

TEST_F(RefreshTest, ExpressionsShowTheirTextAndTheValueInTheToolTip) {
    buildPanel(box);
    NumericLineEdit* sizeX = field(QStringLiteral("size"), 0);
    NumericLineEdit* sizeY = field(QStringLiteral("size"), 1);
    EXPECT_EQ(sizeX->toolTip(), QStringLiteral("size"));
    // Only component 0 gets the expression, so the second field must keep both its plain text and
    // its plain tool tip.
    zvSetParmExpression(session, box, "1+2", record(box, QStringLiteral("size")).id, 0);
    refreshParameterPanel(panel());
    EXPECT_EQ(sizeX->text(), QStringLiteral("1+2"));
    // The field is taken up by the expression's text, so the tool tip carries the result, 1 + 2 =
    // 3.
    EXPECT_EQ(sizeX->toolTip(), QStringLiteral("size = 3"));
    EXPECT_TRUE(sizeX->property("expression").toBool());
    EXPECT_EQ(sizeY->text(), QStringLiteral("1"));
    EXPECT_EQ(sizeY->toolTip(), QStringLiteral("size"));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(expression(box, "size"), QStringLiteral("1+2"));
}

TEST_F(RefreshTest, SliderFollowsAnExpressionsValue) {
    buildPanel(box);
    zvSetParmExpression(session, box, "1.2345678 + 0", record(box, QStringLiteral("scale")).id, 0);
    refreshParameterPanel(panel());
    auto* slider = rowOf(QStringLiteral("scale"))->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // While an expression drives the value, the slider only displays it and cannot be dragged.
    EXPECT_FALSE(slider->isEnabled());
    // Uniform Scale spans 0 to 10.
    EXPECT_EQ(slider->value(), 123);
    ParamsPanel::ParmContext context;
    context.session = session;
    context.node = box;
    context.info = record(box, QStringLiteral("scale"));
    context.name = "scale";
    // The value is rounded to six digits as a double. The comparison is exact, so a float widened
    // to double would fail it.
    EXPECT_EQ(ParamsPanel::currentSliderValue(context), 1.23457);
}

TEST_F(RefreshTest, TogglesAndMenusFollowTheEngineWithoutCommitting) {
    ZV_SpareParmTemplate menu = spare(ZV_PARMTYPE_INT, "level", "Level");
    menu.menuItemCount = 3;
    menu.menuItems = kMenuItems;
    ASSERT_GE(addSpare(box, menu), 0);
    buildPanel(box);
    auto* combo = rowOf(QStringLiteral("level"))->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemData(2).toString(), QStringLiteral("high"));
    const ZV_ParmInfo level = record(box, QStringLiteral("level"));
    // Values outside the three entries go to the nearest end: 7 selects index 2 and -1 selects
    // index 0. The case "1" comes last because the final check reads that expression back.
    const struct {
        const char* expression;
        int index;
    } cases[] = {{"7", 2}, {"-1", 0}, {"1", 1}};
    for (const auto& c : cases) {
        zvSetParmExpression(session, box, c.expression, level.id, 0);
        refreshParameterPanel(panel());
        EXPECT_EQ(combo->currentIndex(), c.index) << c.expression;
    }
    const int32_t off = 0;
    zvSetParmIntValues(session, box, &off, record(box, QStringLiteral("consolidatepts")).intValueStart, 1);
    refreshParameterPanel(panel());
    EXPECT_FALSE(toggle(QStringLiteral("consolidatepts"))->isChecked());
    // Moving the combo box and the toggle emits their change signals, and none of these may count
    // as an edit.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(expression(box, "level"), QStringLiteral("1"));
}

// Each refresh brings the style properties and the text back to the engine's state, however
// often the same state or value recurs.
TEST_F(RefreshTest, StylesAndValuesFollowTheEngineAcrossRefreshes) {
    const ZV_TimelineOptions options{24.0, 0.0, 4.0};
    zvSetTimelineOptions(session, &options);
    buildPanel(box);
    const int size = record(box, QStringLiteral("size")).id;
    NumericLineEdit* sizeX = field(QStringLiteral("size"), 0);
    // Reads the style property afresh on each call; it is empty while the component has no keys.
    const auto keyframe = [&] {
        return sizeX->property("keyframe").toString();
    };
    EXPECT_EQ(keyframe(), QString());
    ZV_KeyframeEx key = zvKeyframeEx_Create();
    key.time = 1.0;
    key.value = 2.0;
    ASSERT_EQ(zvSetKeyframe(session, box, size, 0, &key), 0);
    // With its only key at 1, the component is "on" there and "between" at 2. A time of 1.01 is
    // close enough to count as on the key, and repeating it checks that an unchanged state
    // survives another refresh. One key gives 2 at each of these times.
    const struct {
        double time;
        const char* state;
    } cases[] = {{1.0, "on"}, {2.0, "between"}, {1.01, "on"}, {1.01, "on"}};
    for (const auto& c : cases) {
        zvSetTime(session, c.time);
        refreshParameterPanel(panel());
        EXPECT_EQ(keyframe(), QString::fromLatin1(c.state)) << c.time;
        EXPECT_EQ(sizeX->text(), QStringLiteral("2"));
    }
    // Removing the animation leaves the value 2 behind but has to clear the key colouring.
    ASSERT_EQ(zvRemoveParmExpression(session, box, size, 0), 0);
    refreshParameterPanel(panel());
    EXPECT_EQ(keyframe(), QString());
    EXPECT_EQ(sizeX->text(), QStringLiteral("2"));
    // The second round repeats the same expression and the same value, which would expose a
    // refresh that compares with a stale remembered state and skips the update.
    for (int round = 0; round < 2; ++round) {
        zvSetParmExpression(session, box, "1+1", size, 0);
        refreshParameterPanel(panel());
        EXPECT_EQ(sizeX->text(), QStringLiteral("1+1"));
        EXPECT_TRUE(sizeX->property("expression").toBool());
        zvRemoveParmExpression(session, box, size, 0);
        refreshParameterPanel(panel());
        EXPECT_EQ(sizeX->text(), QStringLiteral("2"));
        EXPECT_FALSE(sizeX->property("expression").toBool());
    }
    // With the expression gone, the field follows plain values again.
    setFloat(QStringLiteral("size"), 0.5f);
    refreshParameterPanel(panel());
    EXPECT_EQ(sizeX->text(), QStringLiteral("0.5"));
    EXPECT_EQ(changed, 0);
}
