// The animation editor window on a real session: its layout, the channel list and its
// selection across re-targets, framing, the key fields and the three entry points.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTest>

#include "anim_editor_fixture.h"
#include "params/editor_window.h"

namespace {

using Anim::CurveView;
using Anim::EditorWindow;

// Opens the editor as a child of a shown parent widget and reaches its parts by their visible
// texts, as the window is found anew for each access.
class AnimationEditorTest : public AnimEditorTest {
protected:
    AnimationEditorTest() { parent.show(); }

    EditorWindow* open(int node, int parm, int component) {
        // A parm of -1 asks for no particular component; the tests use it to open the editor on
        // what is keyed.
        Anim::openAnimationEditor(engine.id(), node, parm, component, &parent);
        return window();
    }
    // Null when no editor exists. The window deletes itself on closing, so look it up again rather
    // than keep the pointer.
    EditorWindow* window() { return parent.findChild<EditorWindow*>(); }
    CurveView& shown() { return *window()->view(); }

    QStringList listed() {
        QStringList labels;
        for (int i = 0; i < window()->channelList()->count(); ++i) {
            labels.append(window()->channelList()->item(i)->text());
        }
        return labels;
    }
    QStringList selectedLabels() {
        QStringList labels;
        for (QListWidgetItem* item : window()->channelList()->selectedItems()) {
            labels.append(item->text());
        }
        return labels;
    }
    QLineEdit* field(const QString& label) {
        const QList<QLabel*> labels = window()->findChildren<QLabel*>();
        for (QLabel* l : labels) {
            if (l->text() == label) {
                // The second item of the window's layout is the row of key fields, where each edit
                // directly follows its label. Moving the row or putting something between the two
                // breaks this lookup.
                QLayout* row = window()->layout()->itemAt(1)->layout();
                const int index = row->indexOf(l);
                return qobject_cast<QLineEdit*>(row->itemAt(index + 1)->widget());
            }
        }
        return nullptr;
    }
    QCheckBox* check(const QString& text) {
        for (QCheckBox* check : window()->findChildren<QCheckBox*>()) {
            if (check->text() == text) {
                return check;
            }
        }
        return nullptr;
    }
    void commit(QLineEdit* edit, const QString& text) {
        // setText does not emit editingFinished, so the signal that Enter or a loss of focus would
        // send is sent by hand.
        edit->setText(text);
        emit edit->editingFinished();
    }

    // Destroyed before the members of the base fixture, so an editor still open goes while its
    // session is alive.
    QWidget parent;
};

TEST_F(AnimationEditorTest, WindowLayout) {
    EditorWindow* w = open(box, scale, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Animation Editor"));
    EXPECT_EQ(w->size(), QSize(960, 460));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    // 150 and 800, the view taking what the window adds.
    const QList<int> sizes = w->findChild<QSplitter*>()->sizes();
    EXPECT_EQ(sizes.value(0), 150);
    EXPECT_GE(sizes.value(1), 800);
    EXPECT_EQ(w->channelList()->minimumWidth(), 110);
    EXPECT_EQ(w->channelList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QComboBox* functions = w->findChild<QComboBox*>();
    const QList<std::pair<QString, int>> expected = {
        {"bezier()", 0},  {"linear()", 1}, {"constant()", 2}, {"ease()", 3},    {"easein()", 4},
        {"easeout()", 5}, {"cubic()", 9},  {"quintic()", 10}, {"spline()", 11}, {"qlinear()", 12}};
    ASSERT_EQ(functions->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(functions->itemText(i), expected[i].first);
        // The item data is the engine's code for the function and differs from the index after
        // easeout(): index 6 carries 9.
        EXPECT_EQ(functions->itemData(i).toInt(), expected[i].second);
    }
    for (const char* label : {"Frame", "Value", "In Slope", "Out Slope", "In Accel", "Out Accel"}) {
        QLineEdit* edit = field(QString::fromLatin1(label));
        ASSERT_NE(edit, nullptr) << label;
        // No key is selected yet, so there is nothing for the fields to edit.
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->maximumWidth(), 80);
        EXPECT_NE(edit->validator(), nullptr);
    }
    EXPECT_NE(check(QStringLiteral("Auto Slope")), nullptr);
    EXPECT_NE(check(QStringLiteral("Tied")), nullptr);
}

TEST_F(AnimationEditorTest, AComponentWithoutKeysIsListedAloneAndFramedOnTheTimeline) {
    open(box, scale, 0);
    // The box has no keys at all; scale is listed only because the editor was opened on it. The
    // italic font marks such a component, and keyed ones are upright.
    EXPECT_EQ(listed(), QStringList{"scale"});
    EXPECT_EQ(selectedLabels(), QStringList{"scale"});
    QListWidgetItem* item = window()->channelList()->item(0);
    EXPECT_TRUE(item->data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(item->foreground().color(), QColor(210, 210, 210));
    ASSERT_EQ(shown().curves.size(), 1);
    EXPECT_EQ(shown().curves[0].color, QColor(210, 210, 210));
    // Scale is 1: the flat line gives 0 to 2 plus 12 %; the timeline 0 to 96 frames plus 6 %.
    EXPECT_NEAR(shown().ranges().vLo, -0.24, 1e-9);
    EXPECT_NEAR(shown().ranges().vHi, 2.24, 1e-9);
    // The margin is 96 x 0.06 = 5.76 frames on either side.
    EXPECT_NEAR(shown().ranges().fLo, -5.76, 1e-9);
    EXPECT_NEAR(shown().ranges().fHi, 101.76, 1e-9);
}

TEST_F(AnimationEditorTest, KeyedComponentsTakeTheirColours) {
    setKeys(t, 0, {key(0.5, 1.0)});
    setKeys(t, 1, {key(0.5, 1.0)});
    setKeys(scale, 0, {key(1.0, 2.0)});
    // With no component asked for, only the keyed ones are listed and all are selected. size has
    // no keys and stays out.
    open(box, -1, 0);
    EXPECT_EQ(listed(), (QStringList{"tx", "ty", "scale"}));
    EXPECT_EQ(selectedLabels().size(), 3);
    QListWidget* list = window()->channelList();
    // The colour goes by component, red for the first of a vector and green for the second, while
    // a single value is light grey.
    EXPECT_EQ(list->item(0)->foreground().color(), QColor(230, 90, 90));
    EXPECT_EQ(list->item(1)->foreground().color(), QColor(100, 210, 100));
    EXPECT_EQ(list->item(2)->foreground().color(), QColor(210, 210, 210));
    EXPECT_FALSE(list->item(0)->data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(shown().curves.size(), 3);
}

TEST_F(AnimationEditorTest, RetargetingKeepsOrClearsTheSelection) {
    setKeys(t, 0, {key(0.5, 1.0)});
    setKeys(t, 1, {key(0.5, 1.0)});
    open(box, -1, 0);
    // Leaves only tx selected, which also takes the curve of ty out of the view.
    window()->channelList()->item(1)->setSelected(false);
    EXPECT_EQ(shown().curves.size(), 1);
    // Ranges that framing would not give, to tell whether the view was framed again.
    shown().setRanges({3, 7, 0, 1});
    // The same node again: the selection is found by its channel and kept, and the ranges stay as
    // the user left them.
    Anim::animationEditorSetNode(box);
    EXPECT_EQ(selectedLabels(), QStringList{"tx"});
    EXPECT_DOUBLE_EQ(shown().ranges().fLo, 3.0);  // not framed
    const int other = engine.sop("box", "box2");
    ZV_KeyframeEx k = key(0.5, 1.0);
    // The id of t was read from the first box and serves here too, as both nodes are of the same
    // type. Only ty gets a key, so the kept selection of tx finds no match; then everything is
    // selected and framed anew.
    zvSetAnimCurveEx(engine.id(), other, t, 1, &k, 1);
    Anim::animationEditorSetNode(other);
    EXPECT_EQ(listed(), QStringList{"ty"});
    EXPECT_EQ(selectedLabels(), QStringList{"ty"});  // nothing matched: all
    EXPECT_NE(shown().ranges().fLo, 3.0);
}

TEST_F(AnimationEditorTest, HiddenOrClosedEditorsIgnoreTheWindow) {
    // Without a window these entry points do nothing; above all they must not create one.
    Anim::animationEditorRefresh();
    Anim::animationEditorSetNode(box);
    EXPECT_EQ(window(), nullptr);
    open(box, scale, 0);
    window()->hide();
    setKeys(t, 0, {key(0.5, 1.0)});
    Anim::animationEditorSetNode(box);
    Anim::animationEditorRefresh();
    // t has been keyed by now, but a hidden window is not updated. It catches up with the first
    // refresh after it is shown.
    EXPECT_EQ(listed(), QStringList{"scale"});
    window()->show();
    Anim::animationEditorRefresh();
    // scale is still without keys and stays in the list as the component the editor was opened on.
    EXPECT_EQ(listed(), (QStringList{"tx", "scale"}));
    window()->close();
    // Closing only schedules the deletion, and without a running event loop it has to be delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);
    Anim::animationEditorRefresh();
    Anim::animationEditorSetNode(box);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(AnimationEditorTest, KeyFieldsShowAndEditTheSelectedKey) {
    setKeys(size, 0, {key(0.5, 1.0), key(2.0, 3.0)});
    open(box, size, 0);
    // Each pair is the index of the curve in the view and the index of the key in that curve.
    // Writing the selection directly tells nobody, so its hook is called by hand. With two keys
    // selected the fields are empty and disabled.
    shown().selection = {{0, 0}, {0, 1}};
    shown().selectionHook();
    EXPECT_FALSE(field("Frame")->isEnabled());
    EXPECT_TRUE(field("Frame")->text().isEmpty());
    shown().selection = {{0, 0}};
    shown().selectionHook();
    EXPECT_TRUE(field("Frame")->isEnabled());
    // Times are stored in seconds and shown in frames: 0.5 x 24 = 12.
    EXPECT_EQ(field("Frame")->text(), QStringLiteral("12"));
    EXPECT_EQ(field("Value")->text(), QStringLiteral("1"));
    // Frames are rounded to whole ones. 12.4 becomes 12 and the time stays 0.5; 13.6 becomes 14,
    // that is 14 / 24 s.
    commit(field("Frame"), QStringLiteral("12.4"));
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[0].time, 0.5);
    commit(field("Frame"), QStringLiteral("13.6"));
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[0].time, 14.0 / 24.0);
    // A text that is no number must leave the stored value alone.
    commit(field("Value"), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[0].value, 1.0);
    const int before = edits;
    commit(field("Out Slope"), QStringLiteral("2.5"));
    ZV_KeyframeEx k = keysOf(size, 0)[0];
    EXPECT_DOUBLE_EQ(k.slope, 2.5);
    // The slopes of this key are tied, so writing the outgoing one sets the incoming one too, and
    // both together are reported as a single edit.
    EXPECT_DOUBLE_EQ(k.inSlope, 2.5);
    EXPECT_EQ(k.autoSlope, 0);
    EXPECT_EQ(edits, before + 1);
}

TEST_F(AnimationEditorTest, KeyFieldsShowTheirValuesWhole) {
    ZV_KeyframeEx k = key(0.5, -1234.567);
    // Untied, so that the incoming and outgoing fields can hold different values.
    k.tieSlope = 0;
    k.tieAccel = 0;
    k.slope = -1.234567e10;
    k.inSlope = 0.3333333;
    k.accel = 0.6666667;
    k.inAccel = -0.3333333;
    setKeys(size, 0, {k, key(2.0, 3.0)});
    EditorWindow* w = open(box, size, 0);
    shown().selection = {{0, 0}};
    shown().selectionHook();
    // Lets the layout apply the new field widths and the window its new size before they are
    // measured.
    QApplication::processEvents();
    // Six long values need more than the window's 960 pixels: it grows rather than cut them.
    EXPECT_GT(w->width(), 960);
    struct Case {
        const char* label;
        const char* text;
    };
    for (const Case& c : {Case{"Frame", "12"}, Case{"Value", "-1234.567"}, Case{"In Slope", "0.3333333"},
                          Case{"Out Slope", "-1.234567e+10"}, Case{"In Accel", "-0.3333333"},
                          Case{"Out Accel", "0.6666667"}}) {
        QLineEdit* edit = field(QString::fromLatin1(c.label));
        ASSERT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.label;
        // The text, the cursor and the edit's two-pixel margins inside its frame.
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()) + 1 + 4 + 2 * frame, edit->width())
            << c.label;
    }
    // Widening is done per field: the short frame number keeps the usual limit of 80.
    EXPECT_EQ(field("Frame")->maximumWidth(), 80);
}

TEST_F(AnimationEditorTest, SlopeFlagsTieAndUntie) {
    ZV_KeyframeEx first = key(0.5, 1.0);
    first.autoSlope = 1;
    setKeys(size, 0, {first, key(2.0, 3.0)});
    open(box, size, 0);
    shown().selection = {{0, 0}};
    shown().selectionHook();
    QCheckBox* tied = check(QStringLiteral("Tied"));
    QCheckBox* automatic = check(QStringLiteral("Auto Slope"));
    EXPECT_TRUE(tied->isChecked());
    EXPECT_TRUE(automatic->isChecked());
    // Untying drops the tie of the slopes and of the accelerations and turns the automatic slope
    // off. Switching the automatic slope on again ties the slopes once more.
    tied->click();
    ZV_KeyframeEx k = keysOf(size, 0)[0];
    EXPECT_EQ(k.tieSlope, 0);
    EXPECT_EQ(k.tieAccel, 0);
    EXPECT_EQ(k.autoSlope, 0);
    EXPECT_FALSE(automatic->isChecked());
    automatic->click();
    k = keysOf(size, 0)[0];
    EXPECT_EQ(k.autoSlope, 1);
    EXPECT_EQ(k.tieSlope, 1);
    QComboBox* functions = window()->findChild<QComboBox*>();
    functions->setCurrentIndex(6);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so it is sent by hand. Index 6 is cubic(), with code 9.
    emit functions->activated(6);
    EXPECT_EQ(keysOf(size, 0)[0].function, ZV_KEYFRAME_CUBIC);
}

TEST_F(AnimationEditorTest, AFocusedFieldIsNotOverwritten) {
    setKeys(size, 0, {key(0.5, 1.0), key(2.0, 3.0)});
    open(box, size, 0);
    shown().selection = {{0, 0}};
    shown().selectionHook();
    window()->activateWindow();
    // A widget has the focus only in the active window, so the window is made active before the
    // focus is set.
    QApplication::setActiveWindow(window());
    QLineEdit* value = field("Value");
    value->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(value->hasFocus());
    value->setText(QStringLiteral("7"));
    // What a drag does to the fields: a write through the view, then its hook.
    shown().applyToSelectedKeys([](ZV_KeyframeEx& k) {
        k.time = 1.0;
        k.value = 1.5;
    });
    // The field being typed in keeps its text, while the others follow the key: 1.0 s at 24 fps is
    // frame 24.
    EXPECT_EQ(value->text(), QStringLiteral("7"));
    EXPECT_EQ(field("Frame")->text(), QStringLiteral("24"));
}

}  // namespace

namespace {

TEST_F(AnimationEditorTest, DeletingTheWindowUnderAnEditCommitsNothing) {
    setKeys(size, 0, {key(0.5, 1.0)});
    open(box, size, 0);
    shown().selection = {{0, 0}};
    shown().selectionHook();
    window()->activateWindow();
    QApplication::setActiveWindow(window());
    QLineEdit* value = field("Value");
    value->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Typed but not yet committed. Deleting the window takes the focus away from this field, and
    // that must not write the 5 to the key.
    value->setText(QStringLiteral("5"));
    const int before = edits;
    delete window();
    EXPECT_EQ(window(), nullptr);
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[0].value, 1.0);
    EXPECT_EQ(edits, before);
    // The entry points must have forgotten the deleted window, so this call finds nothing to
    // refresh.
    Anim::animationEditorRefresh();
}

}  // namespace
