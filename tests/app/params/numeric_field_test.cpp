// NumericLineEdit: the "expression" property and wheel steps.
#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "params/numeric_line_edit.h"

using namespace ParamsPanel;

namespace {

// Sends one wheel event with the given angle deltas; true when the field accepted it.
bool wheel(NumericLineEdit& field, QPoint delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Cleared first, so that an accepted state after delivery was set while the event was handled.
    event.ignore();
    QCoreApplication::sendEvent(&field, &event);
    return event.isAccepted();
}

struct WheelCase {
    const char* text;
    double step;
    QPoint delta;
    const char* expected;
};

}  // namespace

TEST(NumericField, WheelStepsByOneStepPerEvent) {
    // Only the sign of the vertical delta counts: -360 takes one step down and 15 takes a full
    // step up. Blank text counts as 0. A purely horizontal delta adds nothing, but the text is
    // still rewritten with six significant digits, so 1.23456789 becomes 1.23457.
    const WheelCase cases[] = {
        {"", 1.0, {0, 120}, "1"},
        {"", 0.01, {0, 120}, "0.01"},
        {"   ", 1.0, {0, 120}, "1"},
        {"5", 1.0, {0, -360}, "4"},
        {"1.23456789", 1.0, {120, 0}, "1.23457"},
        {"999999", 1.0, {0, 120}, "1e+06"},
        {"1234567", 1.0, {0, 15}, "1.23457e+06"},
    };
    for (const WheelCase& c : cases) {
        NumericLineEdit field(QString::fromLatin1(c.text), nullptr, c.step);
        EXPECT_TRUE(wheel(field, c.delta)) << c.text;
        EXPECT_EQ(field.text(), QLatin1String(c.expected)) << c.text;
    }
}

TEST(NumericField, ExpressionsMarkTheFieldAndPassTheWheelOn) {
    NumericLineEdit field;
    EXPECT_FALSE(field.property("expression").toBool());
    field.setText(QStringLiteral("  "));
    EXPECT_FALSE(field.property("expression").toBool());
    field.setText(QStringLiteral("ch(\"../box1/sizex\")"));
    EXPECT_TRUE(field.property("expression").toBool());
    // The field leaves the event unaccepted, so Qt can offer it to a parent widget, and the
    // expression stays as it was.
    EXPECT_FALSE(wheel(field, {0, 120}));
    EXPECT_EQ(field.text(), QStringLiteral("ch(\"../box1/sizex\")"));
    field.setText(QStringLiteral("2.5"));
    EXPECT_FALSE(field.property("expression").toBool());
    NumericLineEdit initial(QStringLiteral("2*3"));
    EXPECT_TRUE(initial.property("expression").toBool());
}

// Counts the polish calls of the widgets it styles.
class CountingStyle : public QProxyStyle {
public:
    // Counts and then forwards, so styling still works. The using declaration below keeps the
    // other polish overloads visible, which this override would otherwise hide.
    void polish(QWidget* widget) override {
        ++polished;
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;

    int polished = 0;
};

TEST(NumericField, TypingReadsThePropertySetFromOutside) {
    // The ramp editor shows a text with the field's signals blocked and sets the property
    // itself; what the user types next is classified against that property.
    struct Case {
        const char* before;
        const char* shown;
        bool shownExpression;
        const char* typed;
        bool expression;
    };
    // In the first row the field last classified 0.5 as a plain value, and the property was then
    // set to true from outside. Comparing "2" with a remembered state would find no change and
    // leave the property true; comparing with the property clears it. The second row is the
    // reverse.
    const Case cases[] = {
        {"0.5", "ch(\"../pos\")", true, "2", false},
        {"foo", "0.5", false, "foo", true},
        {"", "0.25", false, "3", false},
    };
    for (const Case& c : cases) {
        NumericLineEdit field;
        field.setText(QString::fromLatin1(c.before));
        {
            const QSignalBlocker blocker(field);
            field.setText(QString::fromLatin1(c.shown));
            field.setProperty("expression", c.shownExpression);
        }
        // Selects the shown text so that the typed keys replace it instead of being added to it.
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text(), QLatin1String(c.typed));
        EXPECT_EQ(field.property("expression").toBool(), c.expression) << c.shown << " then " << c.typed;
    }
}

TEST(NumericField, ThePropertyIsPolishedOnlyWhenItChanges) {
    // Declared before the field so that it is destroyed after it; setStyle does not take
    // ownership.
    CountingStyle style;
    NumericLineEdit field;
    field.setStyle(&style);
    // Setting the style can polish the field by itself, so the steps are counted from here.
    const int before = style.polished;
    struct Step {
        const char* text;
        int polished;
    };
    for (const Step& step : {Step{"1", 0}, Step{"1", 0}, Step{"2.5", 0}, Step{"a+b", 1}, Step{"a+b", 1},
                             Step{"sin(1)", 1}, Step{"  ", 2}, Step{"", 2}}) {
        field.setText(QString::fromLatin1(step.text));
        // The expected numbers are running totals: "a+b" turns the property on (1), "sin(1)" keeps
        // it on (still 1), and the blank text turns it off (2).
        EXPECT_EQ(style.polished - before, step.polished) << step.text;
    }
}

TEST(NumericField, WheelChangesTheTextWithoutFinishingAnEdit) {
    NumericLineEdit field(QStringLiteral("1"));
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    QSignalSpy finished(&field, &QLineEdit::editingFinished);
    wheel(field, {0, 120});
    EXPECT_EQ(changed.count(), 1);
    // textEdited stands for typing by the user and editingFinished for a completed edit, so code
    // that listens to either hears nothing of a wheel step.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}
