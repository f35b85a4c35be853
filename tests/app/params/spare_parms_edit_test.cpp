// The description pane of the parameter interface editor: what it shows for node and spare
// parameters, its edits, the Menu tab and the messages they lead to.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <string>
#include <vector>

#include "spare_dialog_fixture.h"

namespace {

using SpareEditTest = SpareDialogTest;

const QColor kRed(224, 64, 64);

// Three states are compared: the text as typed, the tree row, and the fields after a reselection.
// The row follows each edit at once, while the name field keeps its blanks until the parameter is
// selected again and the fields are refilled from what was stored.
TEST_F(SpareEditTest, NamesAreTrimmedAndFieldsReachTheItem) {
    withDialog(plain, [](QDialog* dialog) {
        // The blanks around the name stay in the field but not in the row: "  speed " with the
        // label "Speed" gives "Speed (speed)". They are no problem either, so the message stays
        // empty.
        addNamed(dialog, QStringLiteral("Float"), QStringLiteral("  speed "));
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareNameEdit")->text(), QStringLiteral("  speed "));
        typeInto(dialog, "SpareLabelEdit", QStringLiteral("Speed"));
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Speed (speed)"));
        EXPECT_EQ(message(dialog), QString());
        auto* labelBox = part<QCheckBox>(dialog, "SpareLabelBox");
        EXPECT_TRUE(labelBox->isChecked());
        // Unchecking the box only disables the label field here. That the choice was also stored
        // shows further down, where the box is still unchecked after the selection has gone to the
        // root and back.
        labelBox->click();
        EXPECT_FALSE(part<QLineEdit>(dialog, "SpareLabelEdit")->isEnabled());
        typeInto(dialog, "SpareDisableWhen", QStringLiteral("  { speed == 0 } "));
        // A reselection shows what was stored.
        tree(dialog)->setCurrentItem(rootOf(dialog));
        // child(0) is the new parameter because the plain node brings no rows of its own.
        tree(dialog)->setCurrentItem(rootOf(dialog)->child(0));
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareNameEdit")->text(), QStringLiteral("speed"));
        EXPECT_FALSE(part<QCheckBox>(dialog, "SpareLabelBox")->isChecked());
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareDisableWhen")->text(), QStringLiteral("{ speed == 0 }"));
        // The placeholder is read while the field holds text: it is a fixed example of the syntax
        // and does not depend on the parameter's name.
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareDisableWhen")->placeholderText(),
                  QStringLiteral("{ parm == 0 }"));
        dialog->reject();
    });
}

// The two limits are compared only while Range is checked, so the same numbers switch between a
// problem and none without being edited.
TEST_F(SpareEditTest, RangeMinimumAboveMaximumClearedByUncheckingRange) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float"));
        auto* range = part<QCheckBox>(dialog, "SpareRangeBox");
        EXPECT_FALSE(part<QLineEdit>(dialog, "SpareMinEdit")->isEnabled());
        range->click();
        EXPECT_TRUE(part<QLineEdit>(dialog, "SpareMinEdit")->isEnabled());
        EXPECT_TRUE(part<QToolButton>(dialog, "SpareMaxLock")->isEnabled());
        typeInto(dialog, "SpareMinEdit", QStringLiteral("5"));
        typeInto(dialog, "SpareMaxEdit", QStringLiteral("1"));
        // 5 is above 1 with Range checked. The message names the parameter by its default name, as
        // none was typed, and the row turns red along with it.
        EXPECT_EQ(message(dialog),
                  QStringLiteral("\"newparameter\": the range minimum is greater than the maximum."));
        EXPECT_EQ(tree(dialog)->currentItem()->foreground(0).color(), kRed);
        range->click();
        EXPECT_EQ(message(dialog), QString());
        EXPECT_NE(tree(dialog)->currentItem()->foreground(0).color(), kRed);
        // The numbers stay: checking Range again brings the message back.
        range->click();
        EXPECT_FALSE(message(dialog).isEmpty());
        // The message stays whether this text counts as 0 or leaves the earlier 1 in force,
        // because both are below the minimum of 5.
        typeInto(dialog, "SpareMaxEdit", QStringLiteral("not a number"));
        EXPECT_FALSE(message(dialog).isEmpty());
        // The exponent form is read as -1000, which is below either reading of the maximum, so the
        // problem ends although the maximum field was not corrected.
        typeInto(dialog, "SpareMinEdit", QStringLiteral("-1e3"));
        EXPECT_EQ(message(dialog), QString());
        dialog->reject();
    });
}

TEST_F(SpareEditTest, TypeChangesKeepDefaultsAndNeverOfferFolder) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float Vector 3"));
        auto* typeBox = part<QComboBox>(dialog, "SpareTypeBox");
        EXPECT_EQ(typeBox->currentText(), QStringLiteral("Float Vector 3"));
        // The enabled state belongs to the items of a QStandardItemModel, so the box's model has
        // to be of that class. Folder keeps its row, which keeps the indices after it in place,
        // but it cannot be picked.
        auto* model = qobject_cast<QStandardItemModel*>(typeBox->model());
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->item(8)->isEnabled());
        EXPECT_EQ(model->item(8)->text(), QStringLiteral("Folder"));
        // isHidden() looks at the flag of the field itself, so the count does not depend on
        // whether the surrounding widgets are visible.
        const auto shownDefaults = [dialog] {
            int shown = 0;
            for (const char* name : {"SpareDefault0", "SpareDefault1", "SpareDefault2", "SpareDefault3"}) {
                shown += part<QLineEdit>(dialog, name)->isHidden() ? 0 : 1;
            }
            return shown;
        };
        EXPECT_EQ(shownDefaults(), 3);
        typeInto(dialog, "SpareDefault0", QStringLiteral("2.5"));
        // This text is no number; once the type has changed to Integer and then to index 6, the
        // field reads "0".
        typeInto(dialog, "SpareDefault2", QStringLiteral("x"));
        typeBox->setCurrentIndex(9);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user.
        // The test emits it by hand so that the editor's handler runs.
        emit typeBox->activated(9);
        EXPECT_EQ(tree(dialog)->currentItem()->toolTip(0), QStringLiteral("Spare parameter: newparameter"));
        EXPECT_EQ(typeBox->currentText(), QStringLiteral("Integer"));
        EXPECT_EQ(shownDefaults(), 1);
        auto* first = part<QLineEdit>(dialog, "SpareDefault0");
        // The stored default is not rounded when the type becomes Integer. The validator with zero
        // decimals limits typing only; text set by the program passes by it.
        EXPECT_EQ(first->text(), QStringLiteral("2.5"));
        const auto* validator = qobject_cast<const QDoubleValidator*>(first->validator());
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->decimals(), 0);
        // The signal comes without a change of index, as if Folder had been chosen in spite of
        // being disabled. The type must remain Integer.
        emit typeBox->activated(8);
        EXPECT_EQ(typeBox->currentText(), QStringLiteral("Integer"));
        typeBox->setCurrentIndex(6);
        emit typeBox->activated(6);
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareDefault2")->text(), QStringLiteral("0"));
        typeBox->setCurrentIndex(18);
        emit typeBox->activated(18);
        EXPECT_EQ(shownDefaults(), 1);
        // Without a validator the single default field takes free text, so the one left by the
        // numeric types has to be removed.
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareDefault0")->validator(), nullptr);
        typeBox->setCurrentIndex(19);
        emit typeBox->activated(19);
        EXPECT_EQ(shownDefaults(), 0);
        EXPECT_FALSE(part<QCheckBox>(dialog, "SpareDefaultToggle")->isHidden());
        // isVisibleTo() also takes hidden ancestors into account, so this holds whether the box or
        // a widget around it is hidden.
        EXPECT_FALSE(part<QCheckBox>(dialog, "SpareRangeBox")->isVisibleTo(dialog));
        dialog->reject();
    });
}

TEST_F(SpareEditTest, NodeParametersAndRootShowHints) {
    withDialog(box, [](QDialog* dialog) {
        auto* hint = part<QLabel>(dialog, "SpareHint");
        auto* tabs = part<QTabWidget>(dialog, "SpareDescriptionTabs");
        const QString select = QStringLiteral(
            "Select a parameter, or add one from Create Parameters: it is added after the selected parameter "
            "or "
            "into the selected folder.");
        // Nothing has been selected by the test yet: the dialog opens in the state that the root
        // row also gives, which is compared again at the end.
        EXPECT_EQ(hint->text(), select);
        EXPECT_FALSE(part<QLineEdit>(dialog, "SpareNameEdit")->isVisibleTo(dialog));
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Primitive Type (type)")));
        EXPECT_EQ(hint->text(),
                  QStringLiteral("Parameter of the node: it cannot be changed. Spare parameters can "
                                 "be added after it."));
        EXPECT_FALSE(hint->isHidden());
        EXPECT_EQ(part<QLineEdit>(dialog, "SpareNameEdit")->text(), QStringLiteral("type"));
        // A node parameter fills the same fields as a spare one, but they are disabled, so its
        // name can be read and not edited.
        EXPECT_FALSE(part<QLineEdit>(dialog, "SpareNameEdit")->isEnabled());
        EXPECT_FALSE(part<QComboBox>(dialog, "SpareTypeBox")->isEnabled());
        EXPECT_FALSE(part<QComboBox>(dialog, "SpareDefaultMenu")->parentWidget()->isVisibleTo(dialog));
        // The Menu tab stays disabled although this parameter is an ordered menu, because its
        // items belong to the node.
        EXPECT_FALSE(tabs->isTabEnabled(1));
        // Text set by the program gets into a disabled field too. Discard staying disabled shows
        // that it was not taken as an edit.
        typeInto(dialog, "SpareNameEdit", QStringLiteral("changed"));
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        addType(dialog, QStringLiteral("Float"));
        EXPECT_TRUE(part<QLabel>(dialog, "SpareHint")->isHidden());
        EXPECT_TRUE(part<QLineEdit>(dialog, "SpareNameEdit")->isEnabled());
        // Adding a type selects the new parameter and the text of its name, so typing at once
        // replaces the default name.
        EXPECT_TRUE(part<QLineEdit>(dialog, "SpareNameEdit")->hasSelectedText());
        tree(dialog)->setCurrentItem(rootOf(dialog));
        EXPECT_EQ(hint->text(), select);
        dialog->reject();
    });
}

class SpareMenuTest : public SpareEditTest {
protected:
    static QTableWidget* table(QDialog* dialog) { return part<QTableWidget>(dialog, "SpareMenuTable"); }
    // click() does nothing on a disabled button, so a press at the end of the table passes whether
    // the editor disables the button or ignores the press.
    static void press(QDialog* dialog, const char* name) { part<QToolButton>(dialog, name)->click(); }
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Each pair is the token from column 0 and the label from column 1, in table order, so one
    // comparison covers content and order. Both cells of a row must have an item, since the
    // pointers are used unchecked.
    static Rows rows(QDialog* dialog) {
        Rows result;
        for (int row = 0; row < table(dialog)->rowCount(); ++row) {
            result.emplace_back(table(dialog)->item(row, 0)->text().toStdString(),
                                table(dialog)->item(row, 1)->text().toStdString());
        }
        return result;
    }
};

TEST_F(SpareMenuTest, ItemsAddedRemovedMovedAndEdited) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Ordered Menu"));
        auto* tabs = part<QTabWidget>(dialog, "SpareDescriptionTabs");
        EXPECT_TRUE(tabs->isTabEnabled(1));
        EXPECT_EQ(message(dialog),
                  QStringLiteral("\"newparameter\": an ordered menu needs at least one item (Menu tab)."));
        press(dialog, "SpareMenuAdd");
        press(dialog, "SpareMenuAdd");
        press(dialog, "SpareMenuAdd");
        EXPECT_EQ(rows(dialog), (Rows{{"item1", "Item 1"}, {"item2", "Item 2"}, {"item3", "Item 3"}}));
        EXPECT_EQ(table(dialog)->currentRow(), 2);
        EXPECT_EQ(message(dialog), QString());
        auto* defaults = part<QComboBox>(dialog, "SpareDefaultMenu");
        EXPECT_EQ(defaults->count(), 3);
        // The default is chosen from a list that follows the table and shows labels, not tokens.
        EXPECT_EQ(defaults->itemText(1), QStringLiteral("Item 2"));

        table(dialog)->setCurrentCell(0, 0);
        // The first row has nowhere to go, so Up leaves the order as it is.
        press(dialog, "SpareMenuUp");
        EXPECT_EQ(rows(dialog).front().first, "item1");
        press(dialog, "SpareMenuDown");
        EXPECT_EQ(rows(dialog), (Rows{{"item2", "Item 2"}, {"item1", "Item 1"}, {"item3", "Item 3"}}));
        EXPECT_EQ(table(dialog)->currentRow(), 1);
        // The current row moves with its item, so repeated presses carry item1 from row 1 to row
        // 2. The second press finds it at the end and changes nothing.
        press(dialog, "SpareMenuDown");
        press(dialog, "SpareMenuDown");
        EXPECT_EQ(table(dialog)->currentRow(), 2);
        EXPECT_EQ(rows(dialog).back().first, "item1");

        // The rows are now item2, item3, item1. Tokens are compared after trimming, so the text
        // set in row 0 collides with row 1, while the cell keeps its blanks.
        table(dialog)->item(0, 0)->setText(QStringLiteral("  item3 "));
        EXPECT_EQ(message(dialog),
                  QStringLiteral("\"newparameter\": menu tokens must be non-empty and unique (Menu tab)."));
        EXPECT_EQ(table(dialog)->item(0, 0)->text(), QStringLiteral("  item3 "));
        table(dialog)->item(0, 0)->setText(QString());
        EXPECT_FALSE(message(dialog).isEmpty());
        table(dialog)->item(0, 0)->setText(QStringLiteral("first"));
        // An empty label is allowed, unlike an empty token: the list of defaults then shows the
        // token.
        table(dialog)->item(0, 1)->setText(QString());
        EXPECT_EQ(message(dialog), QString());
        EXPECT_EQ(defaults->itemText(0), QStringLiteral("first"));

        // "+" skips tokens in use; removing the last row selects the new last one.
        table(dialog)->item(0, 0)->setText(QStringLiteral("item4"));
        // The table holds item4, item3 and item1. With item4 taken the new token is item5; the
        // free item2 is not filled in.
        press(dialog, "SpareMenuAdd");
        EXPECT_EQ(rows(dialog).back(), (std::pair<std::string, std::string>{"item5", "Item 5"}));
        press(dialog, "SpareMenuRemove");
        EXPECT_EQ(table(dialog)->rowCount(), 3);
        EXPECT_EQ(table(dialog)->currentRow(), 2);
        // With no current cell there is no row to remove, and the count stays at 3.
        table(dialog)->setCurrentCell(-1, -1);
        press(dialog, "SpareMenuRemove");
        EXPECT_EQ(table(dialog)->rowCount(), 3);

        // Another parameter disables the tab and shows tab 0.
        tabs->setCurrentIndex(1);
        tree(dialog)->setCurrentItem(rootOf(dialog));
        addType(dialog, QStringLiteral("Float"));
        EXPECT_FALSE(tabs->isTabEnabled(1));
        // The Menu tab was opened beforehand, as otherwise tab 0 would be current anyway and this
        // would prove nothing.
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(table(dialog)->rowCount(), 0);
        dialog->reject();
    });
}

}  // namespace
