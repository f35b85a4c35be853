// Apply and Accept in the parameter interface editor: the tree reloaded from the node, refusals
// shown in a warning, renames passed on to the panel and the clipboard, and the panel rebuilt.
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <string>
#include <vector>

#include "params/parm_menu.h"
#include "params/parm_reference.h"
#include "params/parm_target.h"
#include "spare_dialog_fixture.h"

namespace {

// Checks what reaches the node when the editor's changes are applied or accepted. A test prepares
// spare parameters on a node, opens the editor through withDialog or through the panel's gear
// button, and edits inside the callback while the modal dialog is open. After it has closed,
// spareNames and floatValue read the node itself. The fixture's applied counter covers the dialog
// opened directly, while changed and lastChanged tell what the panel reported.
class SpareApplyTest : public SpareDialogTest {
protected:
    // The node's spare parameters in list order, without folder sets and ramp points.
    Texts spareNames(int node) {
        Texts names;
        for (const ZV_ParmInfo& r : records(node)) {
            // Only the set types are left out here; a folder parameter itself would still be
            // listed.
            if (r.spare && !r.isInstanceChild && r.type != ZV_PARMTYPE_FOLDERSET &&
                r.type != ZV_PARMTYPE_SWITCHER) {
                names.push_back(CApi(session).text(r.nameHandle).toStdString());
            }
        }
        return names;
    }

    void setFloat(int node, const QString& name, float value) {
        // The value index is looked up on each call, so it is right even after other parameters
        // were added. One value is written, which for a vector is the first component.
        zvSetParmFloatValues(session, node, &value, record(node, name).floatValueStart, 1);
    }

    // Qt ignores click() on a disabled button, so a test that clicks one sees no effect and no
    // error.
    static void click(QDialog* dialog, const char* button) { part<QPushButton>(dialog, button)->click(); }

    // Selects the item with that text and types a new name for it.
    static void rename(QDialog* dialog, const char* item, const char* name) {
        // The whole tree text is needed, label and name, and find gives null when two items share
        // it.
        QTreeWidgetItem* found = find(dialog, QLatin1String(item));
        ASSERT_NE(found, nullptr) << item;
        // The name edit works on the current item, so the selection has to come first.
        tree(dialog)->setCurrentItem(found);
        typeInto(dialog, "SpareNameEdit", QLatin1String(name));
    }
};

TEST_F(SpareApplyTest, ApplyWritesTheNodeAndReloadsTheTree) {
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amp", "Amp"));
    // Set before the rename below, so that the last check can tell whether the value moved along
    // with it.
    setFloat(box, "amp", 2.5f);
    withDialog(box, [this](QDialog* dialog) {
        tree(dialog)->setCurrentItem(rootOf(dialog));
        addType(dialog, QStringLiteral("Float"));
        click(dialog, "SpareApply");
        EXPECT_EQ(applied, 1);
        // After Apply nothing is pending, so both buttons are off again although the dialog stays
        // open.
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Label (newparameter)"));
        EXPECT_EQ(texts(rootOf(dialog)).back(), "Label (newparameter)");
        // A renamed parameter is selected again under its new name.
        rename(dialog, "Amp (amp)", "level");
        click(dialog, "SpareApply");
        EXPECT_EQ(applied, 2);
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Amp (level)"));
        dialog->reject();
    });
    // The renamed parameter keeps its place in front of the later one.
    EXPECT_EQ(spareNames(box), (Texts{"level", "newparameter"}));
    EXPECT_FLOAT_EQ(floatValue(box, "level"), 2.5f);
}

TEST_F(SpareApplyTest, AcceptAppliesDeletionsAndCloses) {
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amp", "Amp"));
    addSpare(box, spare(ZV_PARMTYPE_TOGGLE, "on", "On"));
    withDialog(box, [this](QDialog* dialog) {
        for (const char* item : {"Amp (amp)", "On (on)"}) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(item)));
            pressDelete(dialog);
        }
        click(dialog, "SpareAccept");
        // Both deletions go through in one apply, so the callback runs once.
        EXPECT_EQ(applied, 1);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(spareNames(box).empty());
}

TEST_F(SpareApplyTest, RefusedParametersAreReportedAndAcceptStaysOpen) {
    const int subnet = create(geo, "subnet", "subnet1");
    int32_t count = 0;
    // The input nodes inside a subnet serve as nodes that refuse spare parameters. The compose
    // call must come first, as it builds the list that the next call reads.
    zvComposeChildNodeList(session, subnet, -1, ZV_NODEFLAGS_SUBNET_INPUT, 0, &count);
    ASSERT_GE(count, 1);
    int32_t input = -1;
    zvGetComposedChildNodeList(session, subnet, &input, 1);
    withDialog(input, [this](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float"));
        QString warning;
        QString title;
        // The driver has to be in place before the click, because the modal warning holds up
        // click() until someone closes it.
        auto box = PopupDriver::forDialog<QMessageBox>([&warning, &title](QMessageBox* message) {
            warning = message->text();
            title = message->windowTitle();
            message->accept();
        });
        click(dialog, "SpareAccept");
        EXPECT_TRUE(box->opened());
        EXPECT_EQ(
            warning,
            QStringLiteral(
                "Some parameters were not created:\nnewparameter: This node cannot have spare parameters."));
        EXPECT_EQ(title, dialog->windowTitle());
        EXPECT_TRUE(dialog->isVisible());
        // The callback runs even though the only new parameter was refused.
        EXPECT_EQ(applied, 1);
        // The tree was reloaded from the node, which has no such parameter, so nothing is left to
        // apply either.
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareApplyTest, ApplyRebuildsThePanelBodyAndKeepsItsHeader) {
    buildPanel(plain);
    auto* gear = panel()->findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"));
    ASSERT_NE(gear, nullptr);
    // A QPointer turns null when its widget is deleted, which is how the test tells a rebuilt body
    // from a kept one.
    QPointer<QWidget> body = panel()->findChild<QWidget*>(QStringLiteral("ParmsBody"));
    ASSERT_FALSE(body.isNull());
    QPointer<QToolButton> alive = gear;
    auto driver = PopupDriver::forDialog<QDialog>([&body](QDialog* dialog) {
        // The editor belongs to the window and not to the body, which the rebuild deletes.
        EXPECT_EQ(dialog->parentWidget(), body->window());
        addType(dialog, QStringLiteral("Float"));
        click(dialog, "SpareAccept");
    });
    gear->click();
    EXPECT_TRUE(driver->opened());
    QApplication::processEvents();
    // The header button started all this and has to outlive it; only the body is replaced.
    EXPECT_FALSE(alive.isNull());
    EXPECT_TRUE(body.isNull());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(lastChanged, plain);
    EXPECT_EQ(spareNames(plain), Texts{"newparameter"});
    EXPECT_NE(field(QStringLiteral("newparameter")), nullptr);
}

TEST_F(SpareApplyTest, RenamesReachThePanelAndTheClipboard) {
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "gain", "Gain"));
    setFloat(plain, "gain", 0.25f);
    // Copied under the old name, so the clipboard has to be brought up to date by the rename.
    ParamsPanel::copyParameter(
        *ParamsPanel::copyOnlyTarget(session, plain, QStringLiteral("/obj/geo1/null1"),
                                     QStringLiteral("gain"), 1, ParamsPanel::ParmRef::Kind::Numeric),
        -1);
    buildPanel(plain);
    auto driver = PopupDriver::forDialog<QDialog>([](QDialog* dialog) {
        rename(dialog, "Gain (gain)", "level");
        click(dialog, "SpareAccept");
    });
    panel()->findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"))->click();
    EXPECT_TRUE(driver->opened());
    // Runs the pending deletions now. Widgets of the old body could otherwise still be found and
    // spoil the check that gain has no field.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(field(QStringLiteral("level")), nullptr);
    // The value set under the old name shows in the new field, so the rename did not create a
    // fresh parameter.
    EXPECT_EQ(field(QStringLiteral("level"))->text(), QStringLiteral("0.25"));
    EXPECT_EQ(field(QStringLiteral("gain")), nullptr);
    ASSERT_TRUE(ParamsPanel::clipboardParmRef().has_value());
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, QStringLiteral("level"));
}

}  // namespace
