// Edits in the panel's rows: what each writes to the engine and how often the change hook runs.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "engine/capi.h"
#include "params/parm_actions.h"
#include "params_fixture.h"

using namespace ParamsPanel;

namespace {

// The tests drive the panel's real widgets with keys, clicks and signals, then read the value or
// expression back from the engine session. The fixture creates one box node and builds the panel
// for it. A test that adds a spare parameter or needs another node calls buildPanel again before
// it looks for the row. The counter `changed` is shared by all of them, so it is zeroed after the
// setup and just before the edit under test. ComponentExpressionsFromMenus goes round the panel
// and calls the expression functions with a context of its own.
class CommitsTest : public ParamsTest {
protected:
    CommitsTest() {
        box = create(geo, "box", "box1");
        buildPanel(box);
    }

    // An empty, focused field, with the hook count reset.
    NumericLineEdit* emptyField(const QString& name, int component = 0) {
        // Focusing and clearing come before the reset, so whatever they commit is not counted
        // against the test.
        NumericLineEdit* f = field(name, component);
        EXPECT_NE(f, nullptr) << name.toStdString();
        focus(f);
        f->clear();
        changed = 0;
        return f;
    }

    int box = -1;
};

}  // namespace

TEST_F(CommitsTest, EveryKeystrokeThatFormsANumberIsWrittenAndCooked) {
    NumericLineEdit* scale = emptyField(QStringLiteral("scale"));
    ASSERT_TRUE(scale->hasFocus());
    // The field passes through "1" and then "12". Both are numbers, so each key gives one write
    // and one hook call.
    QTest::keyClick(scale, Qt::Key_1);
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), 1.0f);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(lastChanged, box);
    QTest::keyClick(scale, Qt::Key_2);
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), 12.0f);
    EXPECT_EQ(changed, 2);

    scale->clear();
    changed = 0;
    // A lone minus is not yet a number and writes nothing. The 3 completes "-3", which is written
    // once, and the text stays as typed.
    QTest::keyClick(scale, Qt::Key_Minus);
    EXPECT_EQ(changed, 0);
    QTest::keyClick(scale, Qt::Key_3);
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), -3.0f);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(scale->text(), QStringLiteral("-3"));
}

TEST_F(CommitsTest, OtherTextBecomesAnExpressionOnReturnOnce) {
    NumericLineEdit* scale = emptyField(QStringLiteral("scale"));
    // Of the texts "2", "2*" and "2*3" only the first is a number. The engine therefore holds 2
    // after one write, until Return turns the whole text into an expression worth 6.
    QTest::keyClicks(scale, QStringLiteral("2*3"));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), 2.0f);
    EXPECT_FALSE(hasExpression(box, "scale"));
    QTest::keyClick(scale, Qt::Key_Return);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(expression(box, "scale"), QStringLiteral("2*3"));
    EXPECT_EQ(floatValue(box, QStringLiteral("scale")), 6.0f);
    // The text has not changed since the last commit, so a second Return must not write or cook
    // again.
    QTest::keyClick(scale, Qt::Key_Return);
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(scale->property("expression").toBool());

    // A number typed into one component removes only that component's expression.
    NumericLineEdit* sizeY = field(QStringLiteral("size"), 1);
    // Both components get an expression straight from the engine, so that the one left untouched
    // can be checked afterwards.
    zvSetParmExpression(session, box, "1+1", record(box, QStringLiteral("size")).id, 0);
    zvSetParmExpression(session, box, "2+2", record(box, QStringLiteral("size")).id, 1);
    focus(sizeY);
    // With everything selected the key replaces the text, so the field reads "5" and not an older
    // text with a 5 added.
    sizeY->selectAll();
    QTest::keyClick(sizeY, Qt::Key_5);
    EXPECT_FALSE(hasExpression(box, "size", 1));
    EXPECT_EQ(floatValue(box, QStringLiteral("size"), 1), 5.0f);
    EXPECT_TRUE(hasExpression(box, "size", 0));
}

TEST_F(CommitsTest, TextsThatAreNeitherValueNorExpressionWriteNothing) {
    NumericLineEdit* divisions = emptyField(QStringLiteral("divrate"));
    // The text is set whole because typing it would pass through "2", a valid integer. 2.5 is a
    // number but not a whole one, so Return neither rounds it nor stores it as an expression, and
    // the text stays for the user to correct.
    divisions->setText(QStringLiteral("2.5"));
    QTest::keyClick(divisions, Qt::Key_Return);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(intValue(box, QStringLiteral("divrate")), 4);
    EXPECT_EQ(divisions->text(), QStringLiteral("2.5"));
    EXPECT_FALSE(hasExpression(box, "divrate"));

    NumericLineEdit* scale = emptyField(QStringLiteral("scale"));
    // Blank text counts as no input: it is neither zero nor an empty expression.
    scale->setText(QStringLiteral("   "));
    QTest::keyClick(scale, Qt::Key_Return);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(hasExpression(box, "scale"));
}

TEST_F(CommitsTest, TogglesAndMenusCommitAtOnceAndDropExpressions) {
    const ZV_ParmInfo consolidate = record(box, QStringLiteral("consolidatepts"));
    ASSERT_EQ(zvSetParmExpression(session, box, "1", consolidate.id, 0), ZV_RESULT_SUCCESS);
    // The expression was set behind the panel's back, so the toggle shows it only after a refresh.
    // The click then goes from checked to unchecked and must write 0.
    refreshParameterPanel(panel());
    changed = 0;
    QCheckBox* box1 = toggle(QStringLiteral("consolidatepts"));
    ASSERT_NE(box1, nullptr);
    EXPECT_TRUE(box1->isChecked());
    box1->click();
    EXPECT_FALSE(hasExpression(box, "consolidatepts"));
    EXPECT_EQ(intValue(box, QStringLiteral("consolidatepts")), 0);
    EXPECT_EQ(changed, 1);

    const ZV_ParmInfo surface = record(box, QStringLiteral("surftype"));
    ASSERT_EQ(zvSetParmExpression(session, box, "0", surface.id, 0), ZV_RESULT_SUCCESS);
    auto* menu = rowOf(QStringLiteral("surftype"))->findChild<QComboBox*>();
    ASSERT_NE(menu, nullptr);
    changed = 0;
    // QComboBox signals only when the index really changes, so this works because the menu does
    // not already stand at 2.
    menu->setCurrentIndex(2);
    EXPECT_EQ(intValue(box, QStringLiteral("surftype")), 2);
    EXPECT_FALSE(hasExpression(box, "surftype"));
    EXPECT_EQ(changed, 1);
}

TEST_F(CommitsTest, ButtonsPressOncePerClick) {
    const int xform = create(geo, "xform", "xform1");
    buildPanel(xform);
    QPushButton* button = nullptr;
    for (QPushButton* candidate : panel()->findChildren<QPushButton*>()) {
        // The button is found by its tooltip, which holds the parameter's name, while its text is
        // the label.
        if (candidate->toolTip() == QStringLiteral("movecentroid")) {
            button = candidate;
        }
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Move Centroid to Origin"));
    changed = 0;
    // A press carries no value to compare, so the second click counts just like the first.
    button->click();
    button->click();
    EXPECT_EQ(changed, 2);
}

TEST_F(CommitsTest, PathsAreWrittenOnlyWhenChanged) {
    ZV_SpareParmTemplate path = spare(ZV_PARMTYPE_PATH_FILE_GEO, "model", "Model");
    path.stringDefault0 = "/tmp/a.obj";
    // The spare parameter has to exist before the panel is built, or there would be no row for it.
    ASSERT_GE(addSpare(box, path), 0);
    buildPanel(box);
    QLineEdit* edit = rowOf(QStringLiteral("model"))->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("/tmp/a.obj"));
    focus(edit);
    changed = 0;
    // Qt also emits editingFinished when a field merely loses focus, so the signal alone must not
    // cause a write. Of the two emissions after the new text, only the first finds a difference.
    emit edit->editingFinished();
    EXPECT_EQ(changed, 0);
    edit->setText(QStringLiteral("/tmp/b.obj"));
    emit edit->editingFinished();
    emit edit->editingFinished();
    EXPECT_EQ(changed, 1);
    int32_t handle = -1;
    // The engine returns a string handle, which has to be resolved to text before it can be
    // compared.
    zvGetParmStringValues(session, box, 0, &handle, record(box, QStringLiteral("model")).stringValueStart, 1);
    EXPECT_EQ(CApi(session).text(handle), QStringLiteral("/tmp/b.obj"));
}

TEST_F(CommitsTest, StringsCommitEveryChange) {
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_STRING, "note", "Note")), 0);
    buildPanel(box);
    auto* edit = qobject_cast<QLineEdit*>(rowOf(QStringLiteral("note")));
    ASSERT_NE(edit, nullptr);
    changed = 0;
    // Any text is a valid string, so "a" and "ab" are both committed, without waiting for Return.
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(changed, 2);
    int32_t handle = -1;
    zvGetParmStringValues(session, box, 0, &handle, record(box, QStringLiteral("note")).stringValueStart, 1);
    EXPECT_EQ(CApi(session).text(handle), QStringLiteral("ab"));
}

TEST_F(CommitsTest, RadioTabsWriteTheFolderIndex) {
    const int add = create(geo, "add", "add1");
    buildPanel(add);
    QTabWidget* radio = nullptr;
    for (QTabWidget* tabs : panel()->findChildren<QTabWidget*>()) {
        // The panel can hold several tab widgets, so the wanted one is recognised by the title of
        // its first tab.
        if (tabs->tabText(0) == QStringLiteral("By Pattern")) {
            radio = tabs;
        }
    }
    ASSERT_NE(radio, nullptr);
    changed = 0;
    radio->setCurrentIndex(1);
    EXPECT_EQ(intValue(add, QStringLiteral("switcher1")), 1);
    EXPECT_EQ(changed, 1);
}

TEST_F(CommitsTest, ComponentExpressionsFromMenus) {
    const ZV_ParmInfo scale = record(box, QStringLiteral("scale"));
    ParamsPanel::ParmContext context;
    context.session = session;
    context.node = box;
    context.info = scale;
    context.name = "scale";
    context.hook = [this](int) {
        ++changed;
    };
    ParamsPanel::NumericRowShared shared;
    int forced = 0;
    shared.fieldRefreshers.push_back([&forced](bool force) { forced += force ? 1 : 0; });
    changed = 0;

    // A rejected expression does not cook, but the field is refreshed.
    ParamsPanel::setComponentExpression(context, shared, 0, QStringLiteral("2*("));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(forced, 1);
    EXPECT_FALSE(hasExpression(box, "scale"));

    ParamsPanel::setComponentExpression(context, shared, 0, QStringLiteral("3.7"));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(forced, 2);
    // Removing the expression leaves its last result, 3.7, as the plain value. It cooks once and
    // forces one more refresh.
    ParamsPanel::removeComponentExpression(context, shared, 0);
    EXPECT_FALSE(hasExpression(box, "scale"));
    EXPECT_FLOAT_EQ(floatValue(box, QStringLiteral("scale")), 3.7f);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(forced, 3);
}

TEST_F(CommitsTest, RejectedTypedExpressionStillRefreshes) {
    NumericLineEdit* scale = emptyField(QStringLiteral("scale"));
    // Neither "(" nor "((" is a number, so the single hook call comes from Return. Here the hook
    // runs although the engine refuses the expression, unlike in setComponentExpression, where a
    // refusal leaves the count at 0.
    QTest::keyClicks(scale, QStringLiteral("(("));
    QTest::keyClick(scale, Qt::Key_Return);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(hasExpression(box, "scale"));
}
