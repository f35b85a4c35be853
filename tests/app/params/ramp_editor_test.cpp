/*
 * Drives the ramp editor widget against a live engine session and compares three things after an
 * edit: what the engine stores, what the widgets show and how often the change hook ran. The
 * fixture gives a box two spare ramps, and build() reads the keys of one of them into a new
 * editor. Values written straight to the engine reach the widgets only through reloadKeys() or
 * another build(). Tests that add or remove keys build again before they look at the selection,
 * which passes from one editor to the next through a shared state name.
 */
#include "params/ramp_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "params/ramp_canvas.h"
#include "params/ramp_keys.h"
#include "parm_test_session.h"
#include "popup_driver.h"

namespace {

using ParamsPanel::RampCanvas;
using ParamsPanel::RampEditor;
using ParamsPanel::RampKey;

// A box with a spare float ramp "lift" and colour ramp "tint", two keys each, and editors
// built from the engine as the panel builds them, with a counting change hook.
class RampEditorTest : public ::testing::Test {
protected:
    ParmTestSession engine;
    int box = engine.sop("box", "box1");
    int hooks = 0;
    // Declared after engine, box and hooks, so it is destroyed before them; its change hook
    // reaches box and hooks through this.
    std::unique_ptr<RampEditor> editor;
    // Fixed for the whole test, so successive editors of one ramp share their saved selection,
    // while the ramp name appended to it keeps "lift" and "tint" apart.
    QString statePrefix = uniqueRampStatePrefix();

    void SetUp() override {
        // A negative result is fatal here, and gtest then skips the test body, so no test runs
        // without its ramps.
        ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT), 0);
        ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "tint", 1, ZV_PRM_SCRIPT_TYPE_RAMP_RGB), 0);
    }

    // Reads the keys as the engine holds them now and replaces the current editor, so a reference
    // from an earlier call dangles afterwards.
    RampEditor& build(const QString& ramp) {
        const auto keys =
            ParamsPanel::readRampKeys(engine.id(), box, engine.parms(box), engine.parm(box, ramp));
        // The old editor goes first; otherwise the new one would be constructed while the old one
        // still existed under the same state name.
        editor.reset();
        editor = std::make_unique<RampEditor>(engine.id(), box, engine.parm(box, ramp), keys.keys,
                                              keys.interpLabels, "/obj/geo1/box1", statePrefix + ramp,
                                              [this](int node) {
                                                  EXPECT_EQ(node, box);
                                                  ++hooks;
                                              });
        // A fixed size keeps the mapping from pixels to ramp positions the same for the canvas
        // click in EmptyRampsAndTheLastKey.
        editor->resize(209, 120);
        return *editor;
    }
    // Index 0 is the position. A float ramp has its value at 1, a colour ramp its three components
    // at 1 to 3.
    QList<QLineEdit*> fields() { return editor->findChildren<QLineEdit*>(); }
    QComboBox* combo() { return editor->findChild<QComboBox*>(); }
    // setText() alone does not finish an edit; the Return key makes the field commit.
    void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Bypasses the editor, so the hook does not run. The parameter is looked up on each call
    // because its value index may move when keys come or go.
    void setFloat(const QString& name, float value, int component = 0) {
        zvSetParmFloatValues(engine.id(), box, &value, engine.parm(box, name).floatValueStart + component, 1);
    }
    float floatOf(const QString& name, int component = 0) {
        return engine.floatValue(box, engine.parm(box, name).floatValueStart + component);
    }
    int intOf(const QString& name) { return engine.intValue(box, engine.parm(box, name).intValueStart); }
    // The integer value of a multiparm list is its number of instances, here the number of keys.
    int keyCount(const QString& ramp) { return intOf(ramp); }
    void setKeyCount(const QString& ramp, int count) {
        zvSetParmIntValues(engine.id(), box, &count, engine.parm(box, ramp).intValueStart, 1);
    }
    // Searches direct children only and gives null when none of them is a canvas.
    RampCanvas* canvas() {
        for (QObject* child : editor->children()) {
            if (auto* found = dynamic_cast<RampCanvas*>(child)) {
                return found;
            }
        }
        return nullptr;
    }
};

TEST_F(RampEditorTest, FieldsShowTheSelectedKey) {
    setFloat("lift2value", 0.25f);
    RampEditor& lift = build("lift");
    ASSERT_EQ(lift.keys().size(), 2u);
    ASSERT_EQ(fields().size(), 2);
    EXPECT_EQ(fields()[0]->text(), "0");
    // Selection indices start at 0 and parameter names at 1, so index 1 shows lift2pos and
    // lift2value.
    lift.select(1);
    EXPECT_EQ(fields()[0]->text(), QString::number(floatOf("lift2pos"), 'g', 6));
    EXPECT_EQ(fields()[1]->text(), "0.25");
    EXPECT_EQ(combo()->currentIndex(), intOf("lift2interp"));
    EXPECT_GE(combo()->count(), 7);
    // With two keys, index 5 is out of range and leaves the selection at 1.
    lift.select(5);
    EXPECT_EQ(lift.selected(), 1);
    EXPECT_EQ(hooks, 0);
    // The selection carries over to the next editor of the ramp.
    EXPECT_EQ(build("lift").selected(), 1);
}

TEST_F(RampEditorTest, PositionAndValueCommits) {
    RampEditor& lift = build("lift");
    struct Case {
        int field;
        QString text;
        QString parm;
        float stored;
    };
    // Positions are clamped to 0 to 1, so 1.5 is stored as 1 and -2 as 0, while the value 7 is
    // kept. Spaces around a number are accepted. The last case leaves the position at 0.5 for the
    // checks below.
    for (const Case& c : {Case{0, "1.5", "lift1pos", 1.0f}, Case{0, "-2", "lift1pos", 0.0f},
                          Case{1, "7", "lift1value", 7.0f}, Case{0, " 0.5 ", "lift1pos", 0.5f}}) {
        type(fields()[c.field], c.text);
        EXPECT_FLOAT_EQ(floatOf(c.parm), c.stored) << c.text.toStdString();
    }
    EXPECT_EQ(hooks, 4);
    EXPECT_DOUBLE_EQ(lift.keys()[0].pos, 0.5);
    EXPECT_EQ(fields()[0]->text(), "0.5");

    setFloat("lift1value", 0.1234567f);
    lift.reloadKeys();
    EXPECT_EQ(fields()[1]->text(), "0.123457");
    // The field shows six digits of 0.1234567. Committing that unchanged text must not replace the
    // stored value with the rounded 0.123457.
    type(fields()[1], fields()[1]->text());
    EXPECT_FLOAT_EQ(floatOf("lift1value"), 0.1234567f);
    EXPECT_EQ(hooks, 4);
}

TEST_F(RampEditorTest, TextBecomesAnExpression) {
    build("lift");
    QLineEdit* value = fields()[1];
    type(value, "1+2");
    EXPECT_EQ(engine.expression(box, "lift1value", 0), "1+2");
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(value->text(), "1+2");
    EXPECT_TRUE(value->property("expression").toBool());
    // The same expression entered again is no change, so the hook stays at 1.
    type(value, "1+2");
    EXPECT_EQ(hooks, 1);
    type(value, "1+");  // rejected: not announced, the field shows the key again
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(value->text(), "1+2");
    type(value, "");
    EXPECT_EQ(value->text(), "1+2");
    // A plain number removes the expression and stores the value, and both together run the hook
    // once.
    type(value, "4");
    EXPECT_EQ(engine.expression(box, "lift1value", 0), "");
    EXPECT_FLOAT_EQ(floatOf("lift1value"), 4.0f);
    EXPECT_FALSE(value->property("expression").toBool());
    EXPECT_EQ(hooks, 2);
}

TEST_F(RampEditorTest, InterpolationChoices) {
    build("lift");
    const int current = intOf("lift1interp");
    // Choosing the index that is already current emits no change signal, so nothing is committed.
    combo()->setCurrentIndex(current);
    EXPECT_EQ(hooks, 0);
    zvSetParmExpression(engine.id(), box, "3", engine.parm(box, "lift1interp").id, 0);
    editor->reloadKeys();
    EXPECT_TRUE(combo()->property("expression").toBool());
    // The expression evaluates to 3, so index 0 is a real change: it stores 0 and drops the
    // expression in one step.
    combo()->setCurrentIndex(0);
    EXPECT_EQ(intOf("lift1interp"), 0);
    EXPECT_EQ(engine.expression(box, "lift1interp", 0), "");
    EXPECT_EQ(hooks, 1);
}

TEST_F(RampEditorTest, AddKeysTakeTheRampsValueAndKind) {
    setFloat("lift1pos", 0.2f);
    setFloat("lift2pos", 0.8f);
    setFloat("lift1value", 0.0f);
    setFloat("lift2value", 1.0f);
    const int zero = 0;
    zvSetParmIntValues(engine.id(), box, &zero, engine.parm(box, "lift1interp").intValueStart, 1);
    zvSetParmIntValues(engine.id(), box, &zero, engine.parm(box, "lift2interp").intValueStart, 1);
    // Kind 0 holds the left key's value, so between 0 at 0.2 and 1 at 0.8 the new key gets 0, not
    // the linear 0.5. It also takes kind 0 from the left key.
    build("lift").addKey(0.5, false);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(keyCount("lift"), 3);
    // The new key becomes the last instance even though its position lies between the other two.
    EXPECT_FLOAT_EQ(floatOf("lift3pos"), 0.5f);
    EXPECT_FLOAT_EQ(floatOf("lift3value"), 0.0f);
    EXPECT_EQ(intOf("lift3interp"), 0);
    EXPECT_EQ(build("lift").selected(), 2);
    // No key lies to the left of 0.1, so the kind falls back to 1.
    editor->addKey(0.1, false);
    EXPECT_EQ(intOf("lift4interp"), 1);
    EXPECT_EQ(build("lift").selected(), 3);
}

TEST_F(RampEditorTest, EmptyRampsAndTheLastKey) {
    setKeyCount("tint", 0);
    build("tint");
    for (QLineEdit* field : fields()) {
        EXPECT_FALSE(field->isEnabled());
    }
    EXPECT_FALSE(combo()->isEnabled());
    editor->show();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(keyCount("tint"), 1);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(intOf("tint1interp"), 1);
    // An empty colour ramp evaluates to zero in each channel, and the first key takes that colour.
    EXPECT_FLOAT_EQ(floatOf("tint1c", 0) + floatOf("tint1c", 1) + floatOf("tint1c", 2), 0.0f);
    // The click at x = 100 gives 94 / 196, about 0.4796.
    EXPECT_NEAR(floatOf("tint1pos"), (100 - 6) / 196.0, 1e-5);

    RampEditor& one = build("tint");
    // The only key cannot be removed, neither by this call nor by the Delete key below, and the
    // hook count stays at 1.
    one.removeKey(0);
    editor->show();
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_Delete);
    EXPECT_EQ(keyCount("tint"), 1);
    EXPECT_EQ(hooks, 1);
}

TEST_F(RampEditorTest, RemovingSelectsThePreviousKey) {
    RampEditor& lift = build("lift");
    lift.addKey(0.3, false);
    build("lift").addKey(0.6, false);
    ASSERT_EQ(keyCount("lift"), 4);
    setFloat("lift4value", 0.75f);
    build("lift").removeKey(3);
    EXPECT_EQ(keyCount("lift"), 3);
    EXPECT_EQ(build("lift").selected(), 2);
    const float secondPos = floatOf("lift2pos");
    // Removing the first key leaves the selection at 0, and the instances are renumbered: the
    // former second key is now read as lift1pos.
    editor->removeKey(0);
    EXPECT_EQ(build("lift").selected(), 0);
    EXPECT_FLOAT_EQ(floatOf("lift1pos"), secondPos);
}

TEST_F(RampEditorTest, ColourFieldsSwatchAndDialog) {
    setFloat("tint1c", 1.5f, 0);
    setFloat("tint1c", 0.5f, 1);
    setFloat("tint1c", -1.0f, 2);
    build("tint");
    const QList<QLineEdit*> all = fields();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[1]->text(), "1.5");
    EXPECT_EQ(all[2]->text(), "0.5");
    EXPECT_EQ(all[3]->text(), "-1");
    QToolButton* swatch = editor->findChild<QToolButton*>();
    ASSERT_NE(swatch, nullptr);
    // Only the swatch clamps the components, 1.5 to 1 and -1 to 0; the fields show the stored
    // numbers.
    EXPECT_EQ(swatch->styleSheet(),
              QString("QToolButton { background-color: %1; border: 1px solid #131313; }")
                  .arg(QColor::fromRgbF(1, 0.5, 0).name()));
    type(all[3], "2");
    EXPECT_FLOAT_EQ(floatOf("tint1c", 2), 2.0f);
    EXPECT_EQ(hooks, 1);

    // Set up before pickColor() so that it is waiting when the dialog opens. The tried colour
    // reaches the engine at once, and rejecting the dialog has to write the old components back,
    // including those above 1.
    auto driver = PopupDriver::forDialog<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Key Color");
        dialog->setCurrentColor(QColor(0, 0, 255));
        dialog->reject();
    });
    editor->pickColor();
    EXPECT_TRUE(driver->opened());
    EXPECT_EQ(hooks, 3);  // once for the colour tried, once for the cancel
    EXPECT_FLOAT_EQ(floatOf("tint1c", 0), 1.5f);
    EXPECT_FLOAT_EQ(floatOf("tint1c", 1), 0.5f);
    EXPECT_FLOAT_EQ(floatOf("tint1c", 2), 2.0f);
}

TEST_F(RampEditorTest, DestroyingAFocusedEditorCommitsNothing) {
    build("lift");
    const float before = floatOf("lift1pos");
    editor->show();
    QApplication::setActiveWindow(editor.get());
    QLineEdit* pos = fields()[0];
    pos->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos->hasFocus(); }));
    pos->setText("0.9");
    // A focused line edit can report a finished edit while it is torn down. The uncommitted 0.9
    // must reach neither the engine nor the hook.
    editor.reset();
    EXPECT_FLOAT_EQ(floatOf("lift1pos"), before);
    EXPECT_EQ(hooks, 0);
}

TEST_F(RampEditorTest, ExpressionAccessOfMembers) {
    RampEditor& lift = build("lift");
    // The member pointer picks which parameter of the selected key is meant, here the position of
    // the first key, and the second argument is the component.
    EXPECT_FALSE(lift.keyHasExpression(&RampKey::posParm, 0));
    lift.setKeyExpression(&RampKey::posParm, 0, "0.25+0.25");
    EXPECT_TRUE(lift.keyHasExpression(&RampKey::posParm, 0));
    EXPECT_EQ(lift.keyExpression(&RampKey::posParm, 0), "0.25+0.25");
    EXPECT_EQ(fields()[0]->text(), "0.25+0.25");
    // Deleting the channel keeps the last evaluated value, 0.25 + 0.25 = 0.5, as a plain number.
    lift.deleteKeyChannel(&RampKey::posParm, 0);
    EXPECT_FALSE(lift.keyHasExpression(&RampKey::posParm, 0));
    EXPECT_FLOAT_EQ(floatOf("lift1pos"), 0.5f);
    EXPECT_EQ(fields()[0]->text(), "0.5");
    EXPECT_EQ(hooks, 2);
}

}  // namespace
