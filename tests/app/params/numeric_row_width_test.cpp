// A single numeric field is 55 pixels wide beside its slider, wider when its value or
// expression needs more, and a text longer than the field shows from its start.
#include <QStyle>

#include "params_fixture.h"

using namespace ParamsPanel;

namespace {

class NumericRowWidthTest : public ParamsTest {
protected:
    // The field holds its text whole: the text and the cursor, the edit's two-pixel margins
    // and the panel's three-pixel padding on either side (the panel's fields have no border).
    static bool whole(const QLineEdit* edit) {
        return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 + 2 * 2 + 2 * 3 <= edit->width();
    }
    void setExpression(int node, const char* name, const char* text) {
        ASSERT_EQ(zvSetParmExpression(session, node, text, record(node, name).id, 0), 0);
    }
};

TEST_F(NumericRowWidthTest, FieldsWidenForTheirValues) {
    const int box = create(geo, "box", "box1");
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_FLOAT, "sixth", "Sixth")), 0);
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_FLOAT, "big", "Big")), 0);
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_FLOAT, "blend", "Blend")), 0);
    const float sixth = -0.1666667f;
    const float big = -1234567.0f;
    zvSetParmFloatValues(session, box, &sixth, record(box, "sixth").floatValueStart, 1);
    zvSetParmFloatValues(session, box, &big, record(box, "big").floatValueStart, 1);
    setExpression(box, "blend", "1 + 0.5 * 0");
    buildPanel(box);
    struct Case {
        const char* name;
        const char* text;
    };
    for (const Case& c : {Case{"sixth", "-0.166667"}, Case{"big", "-1.23457e+06"},
                          Case{"blend", "1 + 0.5 * 0"}, Case{"scale", "1"}}) {
        NumericLineEdit* edit = field(QString::fromLatin1(c.name));
        ASSERT_NE(edit, nullptr) << c.name;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_TRUE(whole(edit)) << c.name << " " << edit->width();
        EXPECT_GE(edit->width(), 55) << c.name;
    }
    EXPECT_EQ(field(QStringLiteral("scale"))->width(), 55);
}

TEST_F(NumericRowWidthTest, ALongExpressionShowsItsStart) {
    const int box = create(geo, "box", "box1");
    setExpression(box, "scale", "1 + 0.25 * 0 + 0.25 * 0 + 0.25 * 0 + 0.25 * 0 + 0.25 * 0 + 0.25 * 0");
    buildPanel(box);
    NumericLineEdit* edit = field(QStringLiteral("scale"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(whole(edit));
    EXPECT_EQ(edit->cursorPosition(), 0);
    // The slider keeps a share of the line.
    EXPECT_LT(edit->width(), edit->parentWidget()->width() / 2);
}

}  // namespace
