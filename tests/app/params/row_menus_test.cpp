// The rows of a built panel carry their menu targets, Alt+click keying, key colouring and,
// for ramps, the ramp editor.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QTest>

#include "params/anim.h"
#include "params/editor_window.h"
#include "params/elided_label.h"
#include "params/parameter_panel.h"
#include "params/ramp_editor.h"
#include "params_fixture.h"
#include "popup_driver.h"

using namespace ParamsPanel;

namespace {

// What a context menu offered: each action's text and whether it was enabled.
using Offer = QMap<QString, bool>;

// Opens widget's context menu, records its actions and triggers the one named pick (if any).
Offer runMenu(QWidget* widget, const QString& pick = {}) {
    Offer offer;
    // Must exist before the signal below is sent, so that it is waiting when the menu opens. The
    // action the callback returns is triggered; null picks nothing.
    PopupDriver driver([&](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                // Actions are stored by text, so of two with the same text the later one counts.
                offer.insert(action->text(), action->isEnabled());
                if (action->text() == pick) {
                    chosen = action;
                }
            }
        }
        return chosen;
    });
    // Sends the request directly instead of simulating a right click, so it reaches whatever
    // handler the row has connected to this signal.
    emit widget->customContextMenuRequested(QPoint(2, 2));
    // A missing menu is reported as a failure but does not stop the test; the caller then gets an
    // empty offer.
    EXPECT_TRUE(driver.opened()) << "no menu for " << widget->metaObject()->className();
    return offer;
}

const QString kCopy = QStringLiteral("Copy Parameter");
const QString kPaste = QStringLiteral("Paste Copied References");
// The tab and the shortcut hint are part of the action's text, so they are needed for a match.
const QString kSetKey = QStringLiteral("Set Keyframe\tAlt+Click");

// Sets the current time to 1 before each test, so the first keys land there and a later move to 2
// leaves them behind.
class RowMenusTest : public ParamsTest {
protected:
    RowMenusTest() {
        box = create(geo, "box", "box1");
        const ZV_TimelineOptions timeline{24.0, 0.0, 4.0};
        zvSetTimelineOptions(session, &timeline);
        zvSetTime(session, 1.0);
    }

    // Asks the engine, not the widgets, how many keys one component has.
    int keys(const QString& name, int component) {
        return Anim::keyCount(session, box, record(box, name).id, component);
    }

    int box = -1;
};

TEST_F(RowMenusTest, AltClickKeysTheLabelsComponentsOrOneFieldAndColoursThem) {
    buildPanel(box);
    // The label stands for the whole parameter, so one click keys all three components.
    QTest::mouseClick(labelOf(QStringLiteral("size")), Qt::LeftButton, Qt::AltModifier);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(keys(QStringLiteral("size"), c), 1) << c;
        EXPECT_EQ(field(QStringLiteral("size"), c)->property("keyframe").toString(), QStringLiteral("on"))
            << c;
    }
    // The three keys are announced as a single change.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(lastChanged, box);

    zvSetTime(session, 2.0);
    // The fields take their colouring for the new time from this refresh.
    refreshParameterPanel(scroll);
    // A field keys only its own component: the second gets another key at 2, while the first keeps
    // one key and turns to "between".
    QTest::mouseClick(field(QStringLiteral("size"), 1), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(keys(QStringLiteral("size"), 0), 1);
    EXPECT_EQ(keys(QStringLiteral("size"), 1), 2);
    EXPECT_EQ(field(QStringLiteral("size"), 0)->property("keyframe").toString(), QStringLiteral("between"));
    EXPECT_EQ(field(QStringLiteral("size"), 1)->property("keyframe").toString(), QStringLiteral("on"));
    EXPECT_EQ(changed, 2);

    // Without Alt a click only enters the field; it sets no key and announces nothing.
    QTest::mouseClick(field(QStringLiteral("size"), 2), Qt::LeftButton);
    EXPECT_EQ(keys(QStringLiteral("size"), 2), 1);
    EXPECT_EQ(changed, 2);
}

TEST_F(RowMenusTest, RowKindsOfferTheirTargetsMenus) {
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_STRING, "note", "Note")), 0);
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_TOGGLE, "flag", "Flag")), 0);
    const int add = create(geo, "add", "add1");
    buildPanel(box);

    const Offer numeric = runMenu(field(QStringLiteral("size"), 1));
    EXPECT_TRUE(numeric.contains(kPaste));
    EXPECT_TRUE(numeric.contains(kSetKey));
    // The reference names the component of the field that was clicked: component 1 of size is
    // sizey.
    runMenu(field(QStringLiteral("size"), 1), kCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ch(\"/obj/geo1/box1/sizey\")"));

    const Offer note = runMenu(labelOf(QStringLiteral("note")));
    // A string parameter can be copied but offers no pasting of references.
    EXPECT_TRUE(note.value(kCopy));
    EXPECT_FALSE(note.contains(kPaste));
    EXPECT_TRUE(runMenu(rowOf(QStringLiteral("note"))).size() > 1);  // the field's own actions follow

    const Offer flag = runMenu(toggle(QStringLiteral("flag")));
    EXPECT_TRUE(flag.contains(kSetKey));
    QTest::mouseClick(toggle(QStringLiteral("flag")), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(keys(QStringLiteral("flag"), 0), 1);
    EXPECT_EQ(toggle(QStringLiteral("flag"))->property("keyframe").toString(), QStringLiteral("on"));

    auto* type = rowOf(QStringLiteral("type"))->findChild<QComboBox*>();
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(runMenu(type).contains(kSetKey));

    // Replaces the box's panel, so the widgets looked up so far must not be used from here on.
    buildPanel(add);
    // The count field of a multiparm list behaves like the string row: copying is offered and
    // pasting is not.
    const Offer count = runMenu(rowOf(QStringLiteral("points"))->findChild<QLineEdit*>());
    EXPECT_TRUE(count.value(kCopy));
    EXPECT_FALSE(count.contains(kPaste));
}

TEST_F(RowMenusTest, PastedReferencesBecomeTheFieldsExpressions) {
    buildPanel(box);
    // Copying from the label takes all three components, and the paste below matches them in
    // order, so sizex drives the first component of t and sizez the third.
    runMenu(labelOf(QStringLiteral("size")), kCopy);
    runMenu(labelOf(QStringLiteral("t")), QStringLiteral("Paste Copied Relative References"));
    // Both parameters sit on the same node, so the relative reference is the bare channel name
    // without a path.
    EXPECT_EQ(expression(box, "t", 0), QStringLiteral("ch(\"sizex\")"));
    EXPECT_EQ(expression(box, "t", 2), QStringLiteral("ch(\"sizez\")"));
    EXPECT_EQ(field(QStringLiteral("t"), 2)->text(), QStringLiteral("ch(\"sizez\")"));
    EXPECT_TRUE(field(QStringLiteral("t"), 2)->property("expression").toBool());
    // Only the lower bound is checked, so one change for the whole paste and one per component
    // would both pass.
    EXPECT_GE(changed, 1);
}

TEST_F(RowMenusTest, RampRowsHoldTheRampEditorThatTheRefreshReloads) {
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "myramp", "My Ramp");
    // This type makes the multiparm list a float ramp; the row is then the ramp editor itself, as
    // the cast below requires.
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    ASSERT_GE(addSpare(box, ramp), 0);
    buildPanel(box);
    auto* editor = qobject_cast<ParamsPanel::RampEditor*>(rowOf(QStringLiteral("myramp")));
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->keys().empty());
    const QList<NumericLineEdit*> fields = editor->findChildren<NumericLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    QStringList labels;
    for (ParamsPanel::ElidedLabel* label : editor->findChildren<ParamsPanel::ElidedLabel*>()) {
        labels.append(label->text());
    }
    EXPECT_EQ(labels, QStringList({QStringLiteral("Pos"), QStringLiteral("Value")}));

    // A copy, because the refresh may replace the editor's keys and leave a reference dangling.
    const ParamsPanel::RampKey first = editor->keys().front();
    const float pos = 0.375f;
    zvSetParmFloatValues(session, box, &pos, first.posIndex, 1);
    refreshParameterPanel(scroll);
    // The field found before the refresh shows the new position, so the refresh updated the
    // existing editor in place.
    EXPECT_EQ(fields.front()->text(), QStringLiteral("0.375"));
    EXPECT_EQ(changed, 0);

    fields.front()->setText(QStringLiteral("0.5"));
    // Sent by hand because setText() does not finish an edit; this is what commits the 0.5.
    emit fields.front()->editingFinished();
    EXPECT_FLOAT_EQ(floatValue(box, first.posParm.name), 0.5f);
    EXPECT_EQ(changed, 1);

    QLabel* label = labelOf(QStringLiteral("myramp"));
    // A ramp as a whole cannot be keyed, so Alt+click on its label leaves the node without key
    // times and the menu has no entry for setting one.
    QTest::mouseClick(label, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(Anim::nodeKeyTimes(session, box).isEmpty());
    const Offer offer = runMenu(label);
    EXPECT_FALSE(offer.contains(kSetKey));
    EXPECT_TRUE(offer.contains(QStringLiteral("Delete Channels")));
}

}  // namespace

TEST_F(RowMenusTest, AnimationEditorOpensOnTheRowsComponent) {
    ASSERT_GE(addSpare(box, spare(ZV_PARMTYPE_STRING, "note", "Note")), 0);
    buildPanel(box);
    const QString entry = QStringLiteral("Animation Editor...");
    // A string row has no such entry, while the toggle below offers it enabled.
    EXPECT_FALSE(runMenu(labelOf(QStringLiteral("note"))).contains(entry));
    EXPECT_TRUE(runMenu(toggle(QStringLiteral("vertexnormals"))).value(entry));
    // Opened from component 1, so the window lists and selects sizey alone instead of the whole
    // parameter.
    runMenu(field(QStringLiteral("size"), 1), entry);
    auto* editor = host->findChild<Anim::EditorWindow*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->channelList()->count(), 1);
    EXPECT_EQ(editor->channelList()->item(0)->text(), QStringLiteral("sizey"));
    EXPECT_TRUE(editor->channelList()->item(0)->isSelected());
    // The label stands for the whole parameter: its first component.
    runMenu(labelOf(QStringLiteral("t")), entry);
    // The second request reuses the open window, and its list now holds only the new channel.
    EXPECT_EQ(host->findChildren<Anim::EditorWindow*>().size(), 1);
    ASSERT_EQ(editor->channelList()->count(), 1);
    EXPECT_EQ(editor->channelList()->item(0)->text(), QStringLiteral("tx"));
}
