// Value sliders: their range, the texts they write into the field, and their mouse handling.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "params/value_slider.h"

using ParamsPanel::attachSlider;
using ParamsPanel::sliderRange;

namespace {

// All other fields are zero, so no range flag is set and the slider gets the default range of 0 to
// 1.
ZV_ParmInfo floatInfo() {
    ZV_ParmInfo info{};
    info.type = ZV_PARMTYPE_FLOAT;
    info.size = 1;
    return info;
}

// min and max are the hard bounds, ui0 and ui1 the range meant for the interface, each used only
// if its flag is set; lo and hi are the expected result.
struct RangeCase {
    ZV_ParmType type;
    bool strictMin, strictMax, uiMin, uiMax;
    float min, max, ui0, ui1;
    double lo, hi;
};

}  // namespace

TEST(ValueSlider, RangeFromUiThenHardBoundsThenDefaults) {
    // Without bounds a float gets 0 to 1 and an integer 0 to 10. Hard bounds of -2 to 3 apply only
    // while there is no interface range; with one, -1 to 1 wins. A range with no span, such as 5
    // to 5 or 5 to 2, keeps its lower end and becomes 5 to 6.
    const RangeCase cases[] = {
        {ZV_PARMTYPE_FLOAT, false, false, false, false, 0, 0, 0, 0, 0, 1},
        {ZV_PARMTYPE_INT, false, false, false, false, 0, 0, 0, 0, 0, 10},
        {ZV_PARMTYPE_FLOAT, true, true, false, false, -2, 3, 0, 0, -2, 3},
        {ZV_PARMTYPE_FLOAT, true, true, true, true, -2, 3, -1, 1, -1, 1},
        {ZV_PARMTYPE_FLOAT, false, false, true, true, 0, 0, 5, 5, 5, 6},
        {ZV_PARMTYPE_INT, false, false, true, true, 0, 0, 5, 2, 5, 6},
    };
    for (const RangeCase& c : cases) {
        ZV_ParmInfo info = floatInfo();
        info.type = c.type;
        info.minIsStrict = c.strictMin;
        info.maxIsStrict = c.strictMax;
        info.hasRangeMin = c.uiMin;
        info.hasRangeMax = c.uiMax;
        info.strictMin = c.min;
        info.strictMax = c.max;
        info.rangeMin = c.ui0;
        info.rangeMax = c.ui1;
        // Neither result is expected to be -99, so an output left unset fails the case.
        double lo = -99;
        double hi = -99;
        sliderRange(info, lo, hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

namespace {

// value is the slider's own position, and text is what must then stand in the field.
struct TextCase {
    ZV_ParmType type;
    float lo, hi;
    int value;
    const char* text;
};

}  // namespace

TEST(ValueSlider, WritesFormattedValuesIntoTheField) {
    // A float slider has 1000 steps over its range: position 250 on 5 to 6 gives 5.25, and
    // position 1 on 0 to 100000 gives 100. Very small values are written without an exponent. For
    // an integer the position is the value itself.
    const TextCase cases[] = {
        {ZV_PARMTYPE_FLOAT, 0, 0, 500, "0.5"},
        {ZV_PARMTYPE_FLOAT, 0, 0, 1000, "1"},
        {ZV_PARMTYPE_INT, 0, 0, 7, "7"},
        {ZV_PARMTYPE_FLOAT, 5, 5, 250, "5.25"},
        {ZV_PARMTYPE_FLOAT, 0, 100000, 1, "100"},
        {ZV_PARMTYPE_FLOAT, 0, 100000, 333, "33300"},
        {ZV_PARMTYPE_FLOAT, 0, 0.001f, 1, "0.000001"},
        {ZV_PARMTYPE_FLOAT, 0, 0.001f, 0, "0"},
    };
    for (const TextCase& c : cases) {
        ZV_ParmInfo info = floatInfo();
        info.type = c.type;
        // Two zeros in a case mean that no range is given, which leaves the defaults.
        info.hasRangeMin = c.lo != 0 || c.hi != 0;
        info.hasRangeMax = info.hasRangeMin;
        info.rangeMin = c.lo;
        info.rangeMax = c.hi;
        QLineEdit field;
        std::unique_ptr<QSlider> slider(attachSlider(&field, info, {}));
        // A QSlider signals only a change of value. Moving it to an end first makes sure the next
        // call is a change, even when the wanted position is the one it started at.
        slider->setValue(c.value == slider->maximum() ? slider->minimum() : slider->maximum());
        slider->setValue(c.value);
        EXPECT_EQ(field.text(), QLatin1String(c.text)) << c.value;
    }
}

TEST(ValueSlider, FollowsTheFieldAndDisablesForExpressions) {
    const ZV_ParmInfo info = floatInfo();
    QLineEdit field(QStringLiteral("0.25"));
    // The callback supplies the value when the text is not a number: 0.75 puts the slider at 750
    // further down.
    std::unique_ptr<QSlider> slider(attachSlider(&field, info, [] { return 0.75; }));
    EXPECT_EQ(slider->value(), 250);
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
    // 7 lies beyond the range, so the slider stops at 1000, but it must not write that back as 1
    // over what was typed.
    field.setText(QStringLiteral("7"));
    EXPECT_EQ(slider->value(), 1000);
    EXPECT_EQ(field.text(), QStringLiteral("7"));
    field.setText(QStringLiteral("$F * 2"));
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 750);

    // Without a callback there is nothing to evaluate, so the slider is disabled and stays at the
    // last number the field held, 0.5.
    std::unique_ptr<QSlider> blind(attachSlider(&field, info, {}));
    field.setText(QStringLiteral("0.5"));
    field.setText(QStringLiteral("x"));
    EXPECT_FALSE(blind->isEnabled());
    EXPECT_EQ(blind->value(), 500);
}

TEST(ValueSlider, PressNearTheHandleKeepsItAndElsewhereJumps) {
    const ZV_ParmInfo info = floatInfo();
    QLineEdit field(QStringLiteral("0.5"));
    std::unique_ptr<QSlider> slider(attachSlider(&field, info, {}));
    slider->resize(300, 20);
    slider->show();
    QStyleOptionSlider option;
    option.initFrom(slider.get());
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider.get());
    const int centre = (handle.left() + handle.right()) / 2;
    // Within one pixel's worth of value: the handle stays where it was grabbed.
    const QRect groove =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider.get());
    // The slider's travel is the groove less the handle. With 280 pixels of travel, 1000 / 280
    // gives 3, and the 1 added makes up for the rounding down; qMax avoids a division by zero.
    const int pixel = 1000 / qMax(1, groove.width() - handle.width()) + 1;
    // Five pixels off centre is still on the handle. If the press centred the handle there, the
    // value would change by about 18 in that example, well over the tolerance of 4.
    QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre + 5, 10));
    EXPECT_NEAR(slider->value(), 500, pixel);
    EXPECT_TRUE(slider->isSliderDown());
    QTest::mouseMove(slider.get(), QPoint(centre + 6, 10));
    EXPECT_NEAR(slider->value(), 500, 2 * pixel);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre + 6, 10));
    EXPECT_FALSE(slider->isSliderDown());

    // Sixty pixels away is off the handle, so its centre jumps to the pointer: about 500 + 214
    // with 280 pixels of travel. The sum starts at 500 because the centre was measured there,
    // before the short drag.
    QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre + 60, 10));
    EXPECT_NEAR(slider->value(), 500 + 60 * 1000 / (groove.width() - handle.width()), pixel);
    EXPECT_EQ(field.text(), QString::number(slider->value() / 1000.0));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(centre + 60, 10));
}
