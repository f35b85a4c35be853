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

TEST_F(SpareDialogTest, WindowPanesAndButtons) {
    withDialog(box, [this](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Parameter Interface for 'box1' Node"));
        EXPECT_EQ(dialog->size(), QSize(1150, 720));
        EXPECT_EQ(part<QLabel>(dialog, "SpareNodePath")->text(), QStringLiteral("/obj/geo1/box1"));
        ASSERT_EQ(tree(dialog)->topLevelItemCount(), 1);
        EXPECT_EQ(rootOf(dialog)->text(0), QStringLiteral("root"));
        EXPECT_EQ(tree(dialog)->currentItem(), rootOf(dialog));
        EXPECT_TRUE(tree(dialog)->isHeaderHidden());
        for (const char* name : {"SpareApply", "SpareDiscard", "SpareAccept", "SpareCancel"}) {
            auto* button = part<QPushButton>(dialog, name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(button->autoDefault()) << name;
            EXPECT_GE(button->minimumWidth(), 80) << name;
        }
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareAccept")->isEnabled());
        part<QPushButton>(dialog, "SpareAccept")->click();
    });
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
            EXPECT_EQ(types(dialog)->item(row)->data(Qt::UserRole).toInt(), row);
        }
        EXPECT_EQ(types(dialog)->currentItem()->text(), QStringLiteral("Float"));
        struct FilterCase {
            const char* filter;
            QStringList shown;
        };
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
            filter->setText(QLatin1String(c.filter));
            EXPECT_EQ(visibleTypes(dialog), c.shown) << c.filter;
        }
        dialog->reject();
    });
}

TEST_F(SpareDialogTest, DoubleClicksNameAndPlaceNewParameters) {
    withDialog(plain, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        addType(dialog, QStringLiteral("Float"));
        addType(dialog, QStringLiteral("Float"));
        tree(dialog)->setCurrentItem(root);
        addType(dialog, QStringLiteral("Float Vector 3"));
        addType(dialog, QStringLiteral("Separator"));
        addType(dialog, QStringLiteral("Label"));
        addType(dialog, QStringLiteral("Folder"));
        QTreeWidgetItem* folder = tree(dialog)->currentItem();
        addType(dialog, QStringLiteral("Toggle"));
        tree(dialog)->setCurrentItem(root);
        addType(dialog, QStringLiteral("Folder"));
        EXPECT_EQ(texts(root),
                  (Texts{"Label (newparameter)", "Label (newparameter2)", "Label (newparameter3)",
                         "\u2014\u2014 (sepparm)", "Label (labelparm)", "Folder Name", "Folder Name"}));
        EXPECT_EQ(texts(folder), Texts{"Label (newparameter4)"});
        EXPECT_TRUE(folder->isExpanded());
        EXPECT_EQ(root->child(0)->toolTip(0), QStringLiteral("Spare parameter: newparameter"));
        EXPECT_EQ(root->child(5)->toolTip(0), QStringLiteral("Spare parameter: folder0"));
        EXPECT_EQ(root->child(6)->toolTip(0), QStringLiteral("Spare parameter: folder1"));
        EXPECT_EQ(tree(dialog)->currentItem(), root->child(6));

        // After a selected parameter the new one goes right behind it.
        tree(dialog)->setCurrentItem(root->child(0));
        addType(dialog, QStringLiteral("String"));
        EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Label (newparameter5)"));
        for (int child = 0; child < root->childCount(); ++child) {
            EXPECT_TRUE(root->child(child)->flags() & Qt::ItemIsDragEnabled);
        }
        EXPECT_TRUE(folder->flags() & Qt::ItemIsDropEnabled);
        EXPECT_FALSE(root->child(0)->flags() & Qt::ItemIsDropEnabled);
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareDialogTest, VectorNamesTakeTheirComponents) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float Vector 3"));
        tree(dialog)->setCurrentItem(rootOf(dialog));
        addType(dialog, QStringLiteral("Integer Vector 2"));
        EXPECT_EQ(texts(rootOf(dialog)), (Texts{"Label (newparameter)", "Label (newparameter2)"}));
        dialog->reject();
    });
}

TEST_F(SpareDialogTest, DiscardDropsEveryUnappliedChange) {
    withDialog(plain, [](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float"));
        part<QPushButton>(dialog, "SpareDiscard")->click();
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        addType(dialog, QStringLiteral("Float"));
        EXPECT_EQ(texts(rootOf(dialog)), Texts{"Label (newparameter)"});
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
    QWidget* parent = nullptr;
    auto driver = PopupDriver::forDialog<QDialog>([&parent](QDialog* dialog) {
        parent = dialog->parentWidget();
        dialog->reject();
    });
    button->click();
    EXPECT_TRUE(driver->opened());
    EXPECT_EQ(parent, button->window());
    EXPECT_EQ(changed, 0);
}

}  // namespace

namespace {

class SpareReadTest : public SpareDialogTest {
protected:
    SpareReadTest() {
        const int folder = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount", 3), folder);
        ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
        ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
        addSpare(box, ramp);
    }
};

TEST_F(SpareReadTest, NodeParametersFirstThenSpareOnesInTheirFolders) {
    withDialog(box, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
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
        const ItemCase cases[] = {
            {"Primitive Type (type)", "Node parameter: type (Ordered Menu)", false, false},
            {"Consolidate Corner Points (consolidatepts)", "Node parameter: consolidatepts (Toggle)", false,
             false},
            {"Center (t)", "Node parameter: t (Float Vector 3)", false, false},
            {"Uniform Scale (scale)", "Node parameter: scale (Float)", false, false},
            {"Axis Divisions (divrate)", "Node parameter: divrate (Integer Vector 3)", false, false},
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
        EXPECT_TRUE(tools->parent()->isExpanded());
        EXPECT_EQ(tree(dialog)->currentItem(), root);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareReadTest, NewParametersFollowTheNodeParameters) {
    withDialog(box, [](QDialog* dialog) {
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Center (t)")));
        addType(dialog, QStringLiteral("Float"));
        QTreeWidgetItem* root = rootOf(dialog);
        EXPECT_EQ(root->indexOfChild(find(dialog, QStringLiteral("Label (newparameter)"))), 9);
        EXPECT_EQ(root->child(8)->text(0), QStringLiteral("Add Vertex Normals (vertexnormals)"));
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Label (newparameter)"));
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
    const SelectCase cases[] = {
        {"Amount (amount)", "Amount (amount)"},
        {"Center (t)", "root"},
        {"root", "root"},
    };
    for (const SelectCase& c : cases) {
        withDialog(box, [&c](QDialog* dialog) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.selected)));
            addType(dialog, QStringLiteral("Float"));
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.selected)));
            part<QPushButton>(dialog, "SpareDiscard")->click();
            EXPECT_EQ(find(dialog, QStringLiteral("Label (newparameter)")), nullptr) << c.selected;
            ASSERT_NE(tree(dialog)->currentItem(), nullptr) << c.selected;
            EXPECT_EQ(tree(dialog)->currentItem()->text(0), QLatin1String(c.after)) << c.selected;
            dialog->reject();
        });
    }
}

TEST_F(SpareDialogTest, UnreadableNodeStillTakesNewParameters) {
    withDialog(9999, [](QDialog* dialog) {
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        addType(dialog, QStringLiteral("Float"));
        EXPECT_EQ(texts(rootOf(dialog)), Texts{"Label (newparameter)"});
        dialog->reject();
    });
}

}  // namespace

namespace {

// A null node whose spare parameters come from a graph document.
class SpareCheckTest : public ParamsTest {
protected:
    // Loads /obj/geo1/null1 with the spare objects given as JSON; the node's id, -1 when refused.
    int loadNull(const std::string& spare) {
        const std::string document = R"({"format": "zorvan.graph", "version": 1, "time": 0,
            "timeline": {"fps": 60, "start": 0, "end": 4}, "nodes": [
            {"path": "/obj/geo1", "type": "geo", "parms": {}},
            {"path": "/obj/geo1/null1", "type": "null", "spare": [)" +
                                     spare + R"(], "parms": {}}]})";
        if (zvLoadGraphString(session, document.c_str(), 0) != ZV_RESULT_SUCCESS) {
            return -1;
        }
        int32_t count = 0;
        zvComposeChildNodeList(session, 0, 0, 0, 1, &count);
        std::vector<int32_t> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session, 0, ids.data(), count);
        for (const int32_t id : ids) {
            int32_t handle = -1;
            if (zvGetNodePath(session, id, -1, &handle) == ZV_RESULT_SUCCESS &&
                ParamsPanel::engineString(session, handle) == QStringLiteral("/obj/geo1/null1")) {
                return id;
            }
        }
        return -1;
    }
};

TEST_F(SpareCheckTest, FirstProblemInTreeOrderAndRedItems) {
    struct CheckCase {
        const char* spare;
        const char* message;
        std::vector<std::string> red;
        int items;  // spare parameters the engine kept
    };
    const CheckCase cases[] = {
        {R"({"name": "r", "type": "rampfloat", "label": "R"}, {"name": "r2cb", "type": "float", "label": "X"})",
         "Name \"r2cb\" is a key name of ramp \"r\".",
         {"R (r)", "X (r2cb)"},
         2},
        {R"({"name": "ok", "type": "toggle", "label": "Ok"}, {"name": "shade12value", "type": "float", "label": "K"})",
         "",
         {},
         2},
    };
    for (const CheckCase& c : cases) {
        const int node = loadNull(c.spare);
        ASSERT_GE(node, 0) << c.spare;
        auto driver = PopupDriver::forDialog<QDialog>([&c](QDialog* dialog) {
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("SpareParmTree"));
            EXPECT_EQ(tree->topLevelItem(0)->childCount(), c.items) << c.spare;
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("SpareErrorLabel"))->text(),
                      QLatin1String(c.message))
                << c.spare;
            std::vector<std::string> red;
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                const QColor color = (*it)->foreground(0).color();
                if ((*it)->foreground(0).style() != Qt::NoBrush && color == QColor(224, 64, 64)) {
                    red.push_back((*it)->text(0).toStdString());
                }
            }
            EXPECT_EQ(red, c.red) << c.spare;
            EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("SpareAccept"))->isEnabled(),
                      std::string(c.message).empty())
                << c.spare;
            dialog->reject();
        });
        ParamsPanel::editParameterInterface(session, node, nullptr, {});
        EXPECT_TRUE(driver->opened());
    }
}

TEST_F(SpareCheckTest, NodeParametersGraySpareOnesInTheTextColour) {
    const int box = create(geo, "box", "box1");
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount"));
    auto driver = PopupDriver::forDialog<QDialog>([](QDialog* dialog) {
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("SpareParmTree"));
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_GE(root->childCount(), 2);
        EXPECT_EQ(root->child(0)->foreground(0).color(), QColor(150, 150, 150));
        QTreeWidgetItem* amount = root->child(root->childCount() - 1);
        EXPECT_EQ(amount->text(0), QStringLiteral("Amount (amount)"));
        EXPECT_EQ(amount->foreground(0).color(), tree->palette().color(QPalette::Text));
        dialog->reject();
    });
    ParamsPanel::editParameterInterface(session, box, nullptr, {});
    EXPECT_TRUE(driver->opened());
}

}  // namespace

namespace {

using SpareRemoveTest = SpareReadTest;

TEST_F(SpareRemoveTest, DeleteSelectsNextPreviousOrParent) {
    withDialog(box, [](QDialog* dialog) {
        QTreeWidgetItem* root = rootOf(dialog);
        QTreeWidgetItem* tools = find(dialog, QStringLiteral("Tools"));
        tree(dialog)->setCurrentItem(tools);
        addType(dialog, QStringLiteral("Float"));
        // Tools holds amount and newparameter; the top level ends with Tools and Shape.
        struct RemoveCase {
            const char* remove;
            const char* selected;
        };
        const RemoveCase cases[] = {
            {"Amount (amount)", "Label (newparameter)"},
            {"Shape (shape)", "Tools"},
            {"Label (newparameter)", "Tools"},
            {"Center (t)", "Center (t)"},
            {"Tools", "Add Vertex Normals (vertexnormals)"},
        };
        for (const RemoveCase& c : cases) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(c.remove)));
            pressDelete(dialog);
            ASSERT_NE(tree(dialog)->currentItem(), nullptr) << c.remove;
            EXPECT_EQ(tree(dialog)->currentItem()->text(0), QLatin1String(c.selected)) << c.remove;
        }
        EXPECT_EQ(root->childCount(), 9);
        EXPECT_EQ(find(dialog, QStringLiteral("Center (t)"))->parent(), root);
        EXPECT_TRUE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareRemoveTest, RemovedFolderTakesItsContentsAndFreesTheirNames) {
    withDialog(box, [](QDialog* dialog) {
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Tools")));
        addType(dialog, QStringLiteral("Float"));
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Tools")));
        pressDelete(dialog);
        EXPECT_EQ(find(dialog, QStringLiteral("Label (newparameter)")), nullptr);
        EXPECT_EQ(find(dialog, QStringLiteral("Amount (amount)")), nullptr);
        tree(dialog)->setCurrentItem(rootOf(dialog));
        addType(dialog, QStringLiteral("Folder"));
        addType(dialog, QStringLiteral("Float"));
        EXPECT_EQ(texts(find(dialog, QStringLiteral("Folder Name"))), Texts{"Label (newparameter)"});
        dialog->reject();
    });
}

}  // namespace
