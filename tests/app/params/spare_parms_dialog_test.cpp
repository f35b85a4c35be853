// The parameter interface editor: its window, the type list, new parameters and the panel's
// interface button that opens it.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>
#include <vector>

#include "spare_dialog_fixture.h"

namespace {

// Checks the editor's window from the outside: its buttons and type list, what the tree shows, and
// how adding, discarding, deleting and name problems change selection, colours and enabled
// buttons. The checks run in a callback while the dialog is modal, and each callback ends by
// closing it, since the opening call returns only then. Most tests open the dialog directly; one
// goes through the panel's button. Further down, a derived fixture puts a folder and a ramp on the
// box so that node and spare parameters can be compared.
TEST_F(SpareDialogTest, WindowPanesAndButtons) {
    withDialog(box, [this](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Parameter Interface for 'box1' Node"));
        EXPECT_EQ(dialog->size(), QSize(1150, 720));
        EXPECT_EQ(part<QLabel>(dialog, "SpareNodePath")->text(), QStringLiteral("/obj/geo1/box1"));
        // The tree has one visible top item, root, and every parameter hangs below it.
        ASSERT_EQ(tree(dialog)->topLevelItemCount(), 1);
        EXPECT_EQ(rootOf(dialog)->text(0), QStringLiteral("root"));
        EXPECT_EQ(tree(dialog)->currentItem(), rootOf(dialog));
        EXPECT_TRUE(tree(dialog)->isHeaderHidden());
        for (const char* name : {"SpareApply", "SpareDiscard", "SpareAccept", "SpareCancel"}) {
            auto* button = part<QPushButton>(dialog, name);
            ASSERT_NE(button, nullptr) << name;
            // In a QDialog, Enter presses an auto-default button, so with this off Enter in a line
            // edit does not apply or close anything.
            EXPECT_FALSE(button->autoDefault()) << name;
            EXPECT_GE(button->minimumWidth(), 80) << name;
        }
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        // Accept is available even without changes, unlike Apply and Discard.
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareAccept")->isEnabled());
        part<QPushButton>(dialog, "SpareAccept")->click();
    });
    // Accepting with nothing changed closes the dialog without calling the applied callback.
    EXPECT_EQ(applied, 0);
}

TEST_F(SpareDialogTest, TypeListRowsAndFilter) {
    withDialog(box, [](QDialog* dialog) {
        const QStringList all{"File",
                              "File - Directory",
                              "File - Geometry",
                              "File - Image",
                              "Float",
                              "Float Vector 2",
                              "Float Vector 3",
                              "Float Vector 4",
                              "Folder",
                              "Integer",
                              "Integer Vector 2",
                              "Integer Vector 3",
                              "Integer Vector 4",
                              "Label",
                              "Ordered Menu",
                              "Ramp (Color)",
                              "Ramp (Float)",
                              "Separator",
                              "String",
                              "Toggle"};
        EXPECT_EQ(visibleTypes(dialog), all);
        for (int row = 0; row < types(dialog)->count(); ++row) {
            // Each item carries its row in the type table, which ties the list's order to that of
            // the table.
            EXPECT_EQ(types(dialog)->item(row)->data(Qt::UserRole).toInt(), row);
        }
        EXPECT_EQ(types(dialog)->currentItem()->text(), QStringLiteral("Float"));
        struct FilterCase {
            const char* filter;
            QStringList shown;
        };
        // The filter matches anywhere in the label and ignores case. The open parenthesis is taken
        // literally and not as a pattern, and an empty filter brings all rows back.
        const FilterCase cases[] = {
            {"vec",
             {"Float Vector 2", "Float Vector 3", "Float Vector 4", "Integer Vector 2", "Integer Vector 3",
              "Integer Vector 4"}},
            {"FILE", {"File", "File - Directory", "File - Geometry", "File - Image"}},
            {"ramp (", {"Ramp (Color)", "Ramp (Float)"}},
            {"nothing like it", {}},
            {"", all},
        };
        auto* filter = part<QLineEdit>(dialog, "SpareTypeFilter");
        for (const FilterCase& c : cases) {
            // setText emits textChanged but not textEdited, so the filter has to listen to the
            // former.
            filter->setText(QLatin1String(c.filter));
            EXPECT_EQ(visibleTypes(dialog), c.shown) << c.filter;
        }
        dialog->reject();
    });
}

// Names and places come from the model; the tree shows them where a double click asks.
TEST_F(SpareDialogTest, DoubleClicksAddWhereTheSelectionIs) {
    withDialog(plain, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        addType(dialog, QStringLiteral("Float"));
        // The first float became the current item when it was added, so this one goes right behind
        // it.
        addType(dialog, QStringLiteral("Float"));
        // Going back to the root makes the next parameter go to the end of the top level.
        tree(dialog)->setCurrentItem(root);
        addType(dialog, QStringLiteral("Separator"));
        addType(dialog, QStringLiteral("Folder"));
        QTreeWidgetItem* folder = tree(dialog)->currentItem();
        // The folder is current at this point, so the toggle goes into it.
        addType(dialog, QStringLiteral("Toggle"));
        // Without a current item a new parameter goes to the end of the top level, as with the
        // root selected.
        tree(dialog)->setCurrentItem(nullptr);
        addType(dialog, QStringLiteral("Folder"));
        EXPECT_EQ(texts(root), (Texts{"Label (newparameter)", "Label (newparameter2)",
                                      "\u2014\u2014 (sepparm)", "Folder Name", "Folder Name"}));
        EXPECT_EQ(texts(folder), Texts{"Label (newparameter3)"});
        EXPECT_TRUE(folder->isExpanded());
        // Both folders read Folder Name in the tree, so the tooltip with the name tells which one
        // this is.
        EXPECT_EQ(root->child(4)->toolTip(0), QStringLiteral("Spare parameter: folder1"));
        EXPECT_EQ(tree(dialog)->currentItem(), root->child(4));

        // After a selected parameter the new one goes right behind it.
        tree(dialog)->setCurrentItem(root->child(0));
        addType(dialog, QStringLiteral("String"));
        // The name takes the next free number, 4, although the item stands second.
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Label (newparameter4)"));
        EXPECT_EQ(tree(dialog)->currentItem(), root->child(1));
        for (int child = 0; child < root->childCount(); ++child) {
            EXPECT_TRUE(root->child(child)->flags() & Qt::ItemIsDragEnabled);
        }
        // Drops are taken by folders and the root, but not by a plain parameter.
        EXPECT_TRUE(folder->flags() & Qt::ItemIsDropEnabled);
        EXPECT_FALSE(root->child(0)->flags() & Qt::ItemIsDropEnabled);
        EXPECT_TRUE(root->flags() & Qt::ItemIsDropEnabled);
        // If the invisible root took drops, an item could land beside root instead of below it.
        EXPECT_FALSE(tree(dialog)->invisibleRootItem()->flags() & Qt::ItemIsDropEnabled);
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareDialogTest, DiscardDropsEveryUnappliedChange) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float"));
        part<QPushButton>(dialog, "SpareDiscard")->click();
        // The node was never written, so going back to it leaves an empty tree.
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        addType(dialog, QStringLiteral("Float"));
        // The discarded float has given its name back, or this one would be newparameter2.
        EXPECT_EQ(texts(rootOf(dialog)), Texts{"Label (newparameter)"});
        // Cancel closes the dialog although a change is pending.
        part<QPushButton>(dialog, "SpareCancel")->click();
    });
}

TEST_F(SpareDialogTest, PanelButtonOpensTheEditorOverItsWindow) {
    buildPanel(box);
    auto* button = panel()->findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Edit Parameter Interface..."));
    EXPECT_EQ(button->iconSize(), QSize(15, 15));
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(button->icon().pixmap(QSize(15, 15)).isNull());
    // The parent is kept outside the callback, as the dialog itself may be gone once the click
    // returns.
    QWidget* parent = nullptr;
    auto driver = PopupDriver::forDialog<QDialog>([&parent](QDialog* dialog) {
        parent = dialog->parentWidget();
        dialog->reject();
    });
    // click() returns only when the dialog has closed, so the driver has to be set up before it.
    button->click();
    EXPECT_TRUE(driver->opened());
    EXPECT_EQ(parent, button->window());
    // A rejected dialog reports no change to the panel.
    EXPECT_EQ(changed, 0);
}

}  // namespace

namespace {

// Gives the box a folder Tools with the three-component float amount in it, and a float ramp Shape
// behind the folder. The base fixture's constructor has created the box by then, and the dialog is
// opened later by each test, so it reads these from the node.
class SpareReadTest : public SpareDialogTest {
protected:
    SpareReadTest() {
        const int folder = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount", 3), folder);
        ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
        // This marks the multiparm list as a float ramp.
        ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
        addSpare(box, ramp);
    }
};

// The tree shows what the model read, with the flags that allow drags and drops.
TEST_F(SpareReadTest, TreeItemsOfNodeAndSpareParameters) {
    withDialog(box, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        // Nine node parameters come first, then the two spare ones. Amount is missing here because
        // it sits inside Tools.
        EXPECT_EQ(texts(root),
                  (Texts{"Primitive Type (type)", "Connectivity (surftype)",
                         "Consolidate Corner Points (consolidatepts)", "Size (size)", "Center (t)",
                         "Rotate (r)", "Uniform Scale (scale)", "Axis Divisions (divrate)",
                         "Add Vertex Normals (vertexnormals)", "Tools", "Shape (shape)"}));
        struct ItemCase {
            const char* text;
            const char* toolTip;
            bool drags;
            bool takesDrops;
        };
        // Node parameters can be neither dragged nor dropped on. Spare ones can be dragged, and of
        // these only the folder takes drops; the ramp does not, although it is built from a
        // multiparm list.
        const ItemCase cases[] = {
            {"Primitive Type (type)", "Node parameter: type (Ordered Menu)", false, false},
            {"Center (t)", "Node parameter: t (Float Vector 3)", false, false},
            {"Tools", "Spare parameter: tools", true, true},
            {"Amount (amount)", "Spare parameter: amount", true, false},
            {"Shape (shape)", "Spare parameter: shape", true, false},
        };
        for (const ItemCase& c : cases) {
            QTreeWidgetItem* item = find(dialog, QLatin1String(c.text));
            ASSERT_NE(item, nullptr) << c.text;
            EXPECT_EQ(item->toolTip(0), QLatin1String(c.toolTip)) << c.text;
            EXPECT_EQ(bool(item->flags() & Qt::ItemIsDragEnabled), c.drags) << c.text;
            EXPECT_EQ(bool(item->flags() & Qt::ItemIsDropEnabled), c.takesDrops) << c.text;
        }
        QTreeWidgetItem* tools = find(dialog, QStringLiteral("Tools"));
        EXPECT_EQ(texts(tools), Texts{"Amount (amount)"});
        EXPECT_TRUE(tools->isExpanded());
        EXPECT_TRUE(root->isExpanded());
        // On opening, the root is selected and not the first parameter.
        EXPECT_EQ(tree(dialog)->currentItem(), root);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

// The model moves a new parameter behind the node's own; the tree follows it.
TEST_F(SpareReadTest, NewParametersFollowTheNodeParameters) {
    withDialog(box, [](QDialog* dialog) {
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Center (t)")));
        addType(dialog, QStringLiteral("Float"));
        QTreeWidgetItem* root = rootOf(dialog);
        // Center (t) is at 4, but the new parameter must not stand among the node's own at 0 to 8,
        // so it comes to 9, right in front of Tools.
        EXPECT_EQ(root->indexOfChild(find(dialog, QStringLiteral("Label (newparameter)"))), 9);
        EXPECT_EQ(root->child(8)->text(0), QStringLiteral("Add Vertex Normals (vertexnormals)"));
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Label (newparameter)"));
        // Adding a parameter elsewhere must not fold the folder up.
        EXPECT_TRUE(find(dialog, QStringLiteral("Tools"))->isExpanded());

        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Tools")));
        addType(dialog, QStringLiteral("Toggle"));
        EXPECT_EQ(texts(find(dialog, QStringLiteral("Tools"))),
                  (Texts{"Amount (amount)", "Label (newparameter2)"}));
        dialog->reject();
    });
}

TEST_F(SpareReadTest, DiscardReselectsBySpareName) {
    struct SelectCase {
        const char* selected;
        const char* after;
    };
    // The selection is found again by name among the spare parameters only. Amount is one of them
    // and comes back, while t belongs to the node, so the root is selected in its place.
    const SelectCase cases[] = {
        {"Amount (amount)", "Amount (amount)"},
        {"Center (t)", "root"},
        {"root", "root"},
    };
    for (const SelectCase& c : cases) {
        // Every case opens its own dialog. Nothing is applied, so the box is the same for the next
        // one.
        withDialog(box, [&c](QDialog* dialog) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.selected)));
            addType(dialog, QStringLiteral("Float"));
            // Adding the float moved the selection to it, so the item under test has to be
            // selected again before Discard.
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.selected)));
            part<QPushButton>(dialog, "SpareDiscard")->click();
            EXPECT_EQ(find(dialog, QStringLiteral("Label (newparameter)")), nullptr) << c.selected;
            ASSERT_NE(tree(dialog)->currentItem(), nullptr) << c.selected;
            EXPECT_EQ(tree(dialog)->currentItem()->text(0), QLatin1String(c.after)) << c.selected;
            dialog->reject();
        });
    }
}

}  // namespace

namespace {

using SpareColourTest = SpareDialogTest;

TEST_F(SpareColourTest, ProblemsRedNodeParametersGraySpareOnesInTheTextColour) {
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount"));
    withDialog(box, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        ASSERT_GE(root->childCount(), 2);
        // The first child is a node parameter, shown in gray.
        EXPECT_EQ(root->child(0)->foreground(0).color(), QColor(150, 150, 150));
        // Spare parameters follow the node's own, so the last child is the one added above.
        QTreeWidgetItem* amount = root->child(root->childCount() - 1);
        EXPECT_EQ(amount->text(0), QStringLiteral("Amount (amount)"));
        EXPECT_EQ(amount->foreground(0).color(), tree(dialog)->palette().color(QPalette::Text));
        EXPECT_EQ(message(dialog), QString());

        // The float gets a free name when it is added; typing amount over it makes the clash.
        addNamed(dialog, QStringLiteral("Float"), QStringLiteral("amount"));
        const QColor red(224, 64, 64);
        // Both holders of the name turn red, not just the one being edited. The pointer was taken
        // before the add, so the tree has to keep its items when one is added.
        EXPECT_EQ(amount->foreground(0).color(), red);
        EXPECT_EQ(tree(dialog)->currentItem()->foreground(0).color(), red);
        EXPECT_EQ(message(dialog), QStringLiteral("Name \"amount\" is used by more than one parameter."));
        // A problem blocks both ways of writing to the node, while Discard stays open as a way
        // out.
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareAccept")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        // The new float is still the current item, so this renames it and not the older one, and
        // the problem is gone for both.
        typeInto(dialog, "SpareNameEdit", QStringLiteral("other"));
        EXPECT_EQ(amount->foreground(0).color(), tree(dialog)->palette().color(QPalette::Text));
        EXPECT_EQ(message(dialog), QString());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareAccept")->isEnabled());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

}  // namespace

namespace {

using SpareRemoveTest = SpareReadTest;

TEST_F(SpareRemoveTest, DeleteRemovesTheItemAndSelectsTheNextOne) {
    withDialog(box, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Tools")));
        // Tools is selected, so the float goes into it, behind amount.
        addType(dialog, QStringLiteral("Float"));
        // Tools holds amount and newparameter; the top level ends with Tools and Shape.
        struct RemoveCase {
            const char* remove;
            const char* selected;
        };
        // The order matters, as each case works on what the one before left. After amount is gone,
        // newparameter is alone in the folder, so its parent Tools is selected. Shape follows
        // Tools and is selected last. Center (t) belongs to the node, so Delete leaves both the
        // item and the selection alone.
        const RemoveCase cases[] = {
            {"Amount (amount)", "Label (newparameter)"},
            {"Center (t)", "Center (t)"},
            {"Label (newparameter)", "Tools"},
            {"Tools", "Shape (shape)"},
        };
        for (const RemoveCase& c : cases) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.remove)));
            pressDelete(dialog);
            ASSERT_NE(tree(dialog)->currentItem(), nullptr) << c.remove;
            EXPECT_EQ(tree(dialog)->currentItem()->text(0), QLatin1String(c.selected)) << c.remove;
        }
        tree(dialog)->setCurrentItem(root);
        // Delete on the root does nothing.
        pressDelete(dialog);
        EXPECT_EQ(tree(dialog)->currentItem(), root);
        // The nine node parameters and Shape are left.
        EXPECT_EQ(root->childCount(), 10);
        EXPECT_EQ(find(dialog, QStringLiteral("Center (t)"))->parent(), root);
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        // Names of removed parameters are free again.
        addType(dialog, QStringLiteral("Folder"));
        // The new folder is current, so the float goes into it and takes the plain name that the
        // deleted one had.
        addType(dialog, QStringLiteral("Float"));
        EXPECT_EQ(texts(find(dialog, QStringLiteral("Folder Name"))), Texts{"Label (newparameter)"});
        dialog->reject();
    });
}

}  // namespace
