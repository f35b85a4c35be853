// Multiparm rows of the Add operator: count field, instance buttons and menus, instance blocks;
// ramp rows of spare ramps.
#include <QAction>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QValidator>

#include "engine/capi.h"
#include "params_fixture.h"

namespace {

// Builds the panel for an add node before each test. Tests act on the widgets and then compare the
// engine's values with what the rebuilt panel shows.
class MultiparmTest : public ParamsTest {
protected:
    MultiparmTest() {
        add = create(geo, "add", "add1");
        buildPanel(add);
    }

    // During a rebuild the outgoing body can still be a child of the panel, so hidden ones are
    // skipped. isHidden() looks at the widget's own state and, unlike isVisible(), does not depend
    // on its parents being shown.
    QList<QWidget*> liveBodies() const {
        QList<QWidget*> live;
        for (QWidget* body : panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody"))) {
            if (!body->isHidden()) {
                live.append(body);
            }
        }
        return live;
    }

    // Lets a rebuild finish: the old body goes, the new one is shown.
    void settle() {
        QApplication::processEvents();
        // Outside a running event loop processEvents() leaves deferred deletions pending, so they
        // are sent explicitly; otherwise findChildren could still return widgets of the old body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* countRow(const QString& name) const { return rowOf(name); }
    // The row is used without a null check, so the name must belong to a multiparm that has a row
    // in the panel. The same holds for button and clearButton.
    QLineEdit* countField(const QString& name) const { return countRow(name)->findChild<QLineEdit*>(); }

    // The text must match exactly; null means that the row has no such button.
    QToolButton* button(const QString& name, const QString& text) const {
        for (QToolButton* b : countRow(name)->findChildren<QToolButton*>(QStringLiteral("ParmMultiButton"))) {
            if (b->text() == text) {
                return b;
            }
        }
        return nullptr;
    }

    QPushButton* clearButton(const QString& name) const { return countRow(name)->findChild<QPushButton*>(); }

    // Handles of all multiparms in the first live body, so a test that counts them has to know the
    // instances of both points and prims. A live body must exist.
    QList<QToolButton*> handles() const {
        return liveBodies().front()->findChildren<QToolButton*>(QStringLiteral("ParmMultiHandle"));
    }

    void trigger(QToolButton* handle, const QString& text) {
        for (QAction* action : handle->menu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        // A missing item fails the test without stopping it, so a renamed menu entry cannot pass
        // as an action that did nothing.
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    // Reads the string from the engine rather than from the field, so it shows what was stored.
    // Instance n must exist.
    QString primText(int n) {
        int32_t handle = -1;
        zvGetParmStringValues(session, add, 0, &handle,
                              record(add, QStringLiteral("prim%1").arg(n)).stringValueStart, 1);
        return CApi(session).text(handle);
    }

    int add = -1;
};

const QString kPoints = QStringLiteral("points");
const QString kPrims = QStringLiteral("prims");
// This is the Unicode minus sign, not the ASCII hyphen; a lookup with "-" would find no button.
const QString kMinus = QStringLiteral("\u2212");

}  // namespace

TEST_F(MultiparmTest, EmptyMultiparmShowsOnlyItsCountRow) {
    ASSERT_NE(countRow(kPoints), nullptr);
    EXPECT_EQ(countField(kPoints)->text(), QStringLiteral("0"));
    ASSERT_NE(button(kPoints, QStringLiteral("+")), nullptr);
    EXPECT_EQ(button(kPoints, QStringLiteral("+"))->toolTip(), QStringLiteral("Add an instance"));
    EXPECT_EQ(button(kPoints, QStringLiteral("+"))->size(), QSize(15, 15));
    ASSERT_NE(button(kPoints, kMinus), nullptr);
    EXPECT_EQ(button(kPoints, kMinus)->toolTip(), QStringLiteral("Remove the last instance"));
    EXPECT_FALSE(button(kPoints, kMinus)->isEnabled());
    EXPECT_FALSE(clearButton(kPoints)->isEnabled());
    EXPECT_TRUE(button(kPrims, kMinus)->isEnabled());
    // The one handle belongs to prims, which starts with one instance, while points starts with
    // none.
    ASSERT_EQ(handles().size(), 1);
    EXPECT_EQ(handles().front()->toolTip(), QStringLiteral("Instance 0"));
    const QValidator* validator = countField(kPoints)->validator();
    ASSERT_NE(validator, nullptr);
    QString text = QStringLiteral("10000");
    int pos = 0;
    // Only "not acceptable" is required, because a validator may report a number that is too large
    // as either Intermediate or Invalid. The largest count the field takes is 9999.
    EXPECT_NE(validator->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("9999");
    EXPECT_EQ(validator->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("-1");
    EXPECT_EQ(validator->validate(text, pos), QValidator::Invalid);
}

TEST_F(MultiparmTest, InstanceRowsStandInTheirOwnGridsBelowTheCountRow) {
    QWidget* instanceRow = rowOf(QStringLiteral("prim0"));
    ASSERT_NE(instanceRow, nullptr);
    QToolButton* handle = handles().front();
    EXPECT_TRUE(handle->parentWidget()->isAncestorOf(instanceRow));
    // Separate grid layouts do not align their columns with each other, so the label widths must
    // be equal for the fields to line up.
    EXPECT_EQ(labelOf(QStringLiteral("prim0"))->width(), labelOf(kPrims)->width());
    QCheckBox* closed = toggle(QStringLiteral("closed0"));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(handle->parentWidget()->isAncestorOf(closed));
}

TEST_F(MultiparmTest, ButtonsAppendAndRemoveAtTheEnd) {
    button(kPrims, QStringLiteral("+"))->click();
    EXPECT_EQ(intValue(add, kPrims), 2);
    EXPECT_EQ(changed, 1);
    settle();
    ASSERT_EQ(liveBodies().size(), 1);
    ASSERT_EQ(handles().size(), 2);
    EXPECT_EQ(handles()[1]->toolTip(), QStringLiteral("Instance 1"));
    // Marks instance 0 through the engine, which does not raise the change count; the mark shows
    // later that the minus button took the last instance and not the first.
    zvSetParmStringValue(session, add, "A", record(add, QStringLiteral("prim0")).id, 0);
    button(kPrims, QStringLiteral("+"))->click();
    settle();
    ASSERT_EQ(intValue(add, kPrims), 3);
    button(kPrims, kMinus)->click();
    settle();
    EXPECT_EQ(intValue(add, kPrims), 2);
    EXPECT_EQ(primText(0), QStringLiteral("A"));
    // One change for each of the three clicks: plus, plus, minus.
    EXPECT_EQ(changed, 3);
}

TEST_F(MultiparmTest, HandleMenusInsertAndRemoveAroundTheirInstance) {
    zvSetParmStringValue(session, add, "A", record(add, QStringLiteral("prim0")).id, 0);
    trigger(handles().front(), QStringLiteral("Insert Before"));
    settle();
    ASSERT_EQ(intValue(add, kPrims), 2);
    EXPECT_EQ(primText(0), QString());
    EXPECT_EQ(primText(1), QStringLiteral("A"));
    // Handles are fetched again after each settle, since the rebuild replaces them. Index 1 is now
    // the instance holding A, so the strings go from "", A to "", A, "".
    trigger(handles()[1], QStringLiteral("Insert After"));
    settle();
    ASSERT_EQ(intValue(add, kPrims), 3);
    EXPECT_EQ(primText(1), QStringLiteral("A"));
    EXPECT_EQ(primText(2), QString());
    // Removing the empty instance 0 moves A back to number 0 and leaves A, "".
    trigger(handles()[0], QStringLiteral("Remove"));
    settle();
    ASSERT_EQ(intValue(add, kPrims), 2);
    EXPECT_EQ(primText(0), QStringLiteral("A"));
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(handles().size(), 2);
}

TEST_F(MultiparmTest, CountFieldAndClear) {
    QLineEdit* count = countField(kPrims);
    focus(count);
    // The signal is emitted by hand with the text untouched: finishing an edit that leaves the
    // count at 1 must not report a change.
    emit count->editingFinished();
    EXPECT_EQ(changed, 0);
    count->setText(QStringLiteral("3"));
    emit count->editingFinished();
    EXPECT_EQ(intValue(add, kPrims), 3);
    EXPECT_EQ(changed, 1);
    settle();
    EXPECT_EQ(handles().size(), 3);
    // The field is looked up again because count points into the body that the rebuild replaced.
    countField(kPrims)->setText(QStringLiteral("0"));
    emit countField(kPrims)->editingFinished();
    settle();
    EXPECT_EQ(intValue(add, kPrims), 0);
    EXPECT_TRUE(handles().isEmpty());
    EXPECT_FALSE(button(kPrims, kMinus)->isEnabled());
    EXPECT_FALSE(clearButton(kPrims)->isEnabled());

    button(kPoints, QStringLiteral("+"))->click();
    settle();
    button(kPoints, QStringLiteral("+"))->click();
    settle();
    ASSERT_EQ(intValue(add, kPoints), 2);
    clearButton(kPoints)->click();
    settle();
    EXPECT_EQ(intValue(add, kPoints), 0);
    EXPECT_FALSE(clearButton(kPoints)->isEnabled());
    EXPECT_FALSE(button(kPoints, kMinus)->isEnabled());
}

TEST_F(MultiparmTest, RampsAreOneRowWithoutTheirKeyParameters) {
    // A box with two spare ramps, one float and one colour, replaces the add node in the panel.
    // The spares are added before buildPanel so that the panel finds them.
    const int box = create(geo, "box", "box1");
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "myramp", "My Ramp");
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    ASSERT_GE(addSpare(box, ramp), 0);
    ZV_SpareParmTemplate colours = spare(ZV_PARMTYPE_MULTIPARMLIST, "tint", "Tint");
    colours.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_RGB;
    ASSERT_GE(addSpare(box, colours), 0);
    buildPanel(box);
    int keys = 0;
    for (const ZV_ParmInfo& r : records(box)) {
        if (r.isInstanceChild != 0) {
            ++keys;
            EXPECT_EQ(labelOf(CApi(session).text(r.nameHandle)), nullptr);
        }
    }
    // Guards the loop above: without any key parameters its label checks would pass without having
    // tested anything.
    EXPECT_GT(keys, 0);
    for (const char* name : {"myramp", "tint"}) {
        QLabel* label = labelOf(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignTop);
        EXPECT_NE(rowOf(QLatin1String(name)), nullptr);
    }
    // Ramp keys are instances too, yet they get no instance handles.
    EXPECT_EQ(panel()->findChildren<QToolButton*>(QStringLiteral("ParmMultiHandle")).size(), 0);
}
