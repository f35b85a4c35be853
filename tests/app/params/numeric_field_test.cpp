// NumericLineEdit: the "expression" property and wheel steps.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWheelEvent>

#include "params/numeric_line_edit.h"

using namespace ParamsPanel;

namespace {

// Sends one wheel event with the given angle deltas; true when the field accepted it.
bool wheel(NumericLineEdit& field, QPoint delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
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
    EXPECT_FALSE(wheel(field, {0, 120}));
    EXPECT_EQ(field.text(), QStringLiteral("ch(\"../box1/sizex\")"));
    field.setText(QStringLiteral("2.5"));
    EXPECT_FALSE(field.property("expression").toBool());
    NumericLineEdit initial(QStringLiteral("2*3"));
    EXPECT_TRUE(initial.property("expression").toBool());
}

TEST(NumericField, WheelChangesTheTextWithoutFinishingAnEdit) {
    NumericLineEdit field(QStringLiteral("1"));
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    QSignalSpy finished(&field, &QLineEdit::editingFinished);
    wheel(field, {0, 120});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}
