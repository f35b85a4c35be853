// Apply in the parameter interface editor: the node's spare parameters rebuilt in tree order
// with their values, expressions, keys and ramp points, refusals reported, and the panel
// rebuilt afterwards.
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <string>
#include <vector>

#include "params/parm_menu.h"
#include "params/parm_reference.h"
#include "params/parm_target.h"
#include "spare_dialog_fixture.h"

namespace {

class SpareApplyTest : public SpareDialogTest {
protected:
    // The node's spare parameters in list order, without folder sets and ramp points.
    Texts spareNames(int node) {
        Texts names;
        for (const ZV_ParmInfo& r : records(node)) {
            if (r.spare && !r.isInstanceChild && r.type != ZV_PARMTYPE_FOLDERSET &&
                r.type != ZV_PARMTYPE_SWITCHER) {
                names.push_back(ParamsPanel::engineString(session, r.nameHandle).toStdString());
            }
        }
        return names;
    }

    // The value of the component at time 0 as the engine evaluates it.
    double evaluated(int node, const QString& name, int component = 0) {
        const double time = 0.0;
        double value = -1.0;
        zvGetAnimCurveValues(session, node, record(node, name).id, component, &time, &value, 1);
        return value;
    }

    // The folder that holds the parameter, past its folder set.
    int folderOf(int node, const QString& name) {
        const std::vector<ZV_ParmInfo> list = records(node);
        const int parent = record(node, name).parentId;
        if (parent < 0) {
            return -1;
        }
        const ZV_ParmInfo& holder = list[static_cast<size_t>(parent)];
        return holder.type == ZV_PARMTYPE_FOLDER ? holder.id : holder.parentId;
    }

    std::vector<ZV_KeyframeEx> keys(int node, const QString& name, int component = 0) {
        const int id = record(node, name).id;
        int32_t count = 0;
        zvGetAnimCurveKeyCount(session, node, id, component, &count);
        std::vector<ZV_KeyframeEx> result(static_cast<size_t>(count));
        if (count > 0) {
            zvGetAnimCurve(session, node, id, component, result.data(), 0, count);
        }
        return result;
    }

    void setFloat(int node, const QString& name, float value, int component = 0) {
        zvSetParmFloatValues(session, node, &value, record(node, name).floatValueStart + component, 1);
    }

    void setInt(int node, const QString& name, int32_t value, int component = 0) {
        zvSetParmIntValues(session, node, &value, record(node, name).intValueStart + component, 1);
    }

    QString stringValue(int node, const QString& name, int component = 0) {
        int32_t handle = -1;
        zvGetParmStringValues(session, node, 0, &handle, record(node, name).stringValueStart + component, 1);
        return ParamsPanel::engineString(session, handle);
    }

    static void click(QDialog* dialog, const char* button) { part<QPushButton>(dialog, button)->click(); }
};

// A box with spare parameters of each value kind, and a second box whose spare parameter reads one.
class SpareApplyValuesTest : public SpareApplyTest {
protected:
    SpareApplyValuesTest() {
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amp", "Amp"));
        addSpare(box, spare(ZV_PARMTYPE_INT, "count", "Count", 2));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "wave", "Wave"));
        addSpare(box, spare(ZV_PARMTYPE_STRING, "note", "Note"));
        addSpare(box, spare(ZV_PARMTYPE_TOGGLE, "on", "On"));
        ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
        ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
        addSpare(box, ramp);
        setFloat(box, "amp", 2.5f);
        setInt(box, "count", 7, 0);
        zvSetParmExpression(session, box, "3 + 4", record(box, "count").id, 1);
        ZV_KeyframeEx first = zvKeyframeEx_Create();
        first.value = 1.0;
        ZV_KeyframeEx second = zvKeyframeEx_Create();
        second.time = 1.0;
        second.value = 5.0;
        const ZV_KeyframeEx wave[] = {first, second};
        zvSetAnimCurveEx(session, box, record(box, "wave").id, 0, wave, 2);
        zvSetParmStringValue(session, box, "hello", record(box, "note").id, 0);
        setInt(box, "on", 1);
        setInt(box, "shape", 3);
        setFloat(box, "shape2pos", 0.4f);
        zvSetParmExpression(session, box, "0.25 * 2", record(box, "shape3value").id, 0);

        reader = create(geo, "box", "box2");
        addSpare(reader, spare(ZV_PARMTYPE_FLOAT, "follow", "Follow"));
        zvSetParmExpression(session, reader, "ch(\"../box1/amp\")", record(reader, "follow").id, 0);
    }

    int reader = -1;
};

TEST_F(SpareApplyValuesTest, ApplyKeepsValuesExpressionsKeysAndRampPoints) {
    ASSERT_DOUBLE_EQ(evaluated(reader, "follow"), 2.5);
    withDialog(box, [this](QDialog* dialog) {
        tree(dialog)->setCurrentItem(rootOf(dialog));
        addType(dialog, QStringLiteral("Float"));
        click(dialog, "SpareApply");
        EXPECT_EQ(applied, 1);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareDiscard")->isEnabled());
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("Label (newparameter)"));
        dialog->reject();
    });
    EXPECT_EQ(spareNames(box), (Texts{"amp", "count", "wave", "note", "on", "shape", "newparameter"}));
    EXPECT_FLOAT_EQ(floatValue(box, "amp"), 2.5f);
    EXPECT_EQ(intValue(box, "count", 0), 7);
    EXPECT_EQ(expression(box, "count", 1), QStringLiteral("3 + 4"));
    const std::vector<ZV_KeyframeEx> wave = keys(box, "wave");
    ASSERT_EQ(wave.size(), 2u);
    EXPECT_DOUBLE_EQ(wave[0].value, 1.0);
    EXPECT_DOUBLE_EQ(wave[1].time, 1.0);
    EXPECT_DOUBLE_EQ(wave[1].value, 5.0);
    EXPECT_FALSE(hasExpression(box, "wave"));
    EXPECT_EQ(stringValue(box, "note"), QStringLiteral("hello"));
    EXPECT_EQ(intValue(box, "on"), 1);
    EXPECT_EQ(intValue(box, "shape"), 3);
    EXPECT_FLOAT_EQ(floatValue(box, "shape2pos"), 0.4f);
    EXPECT_EQ(expression(box, "shape3value"), QStringLiteral("0.25 * 2"));
    EXPECT_DOUBLE_EQ(evaluated(reader, "follow"), 2.5);
}

TEST_F(SpareApplyValuesTest, RemovingEverySpareParameterEmptiesTheNode) {
    withDialog(box, [this](QDialog* dialog) {
        for (const char* item :
             {"Amp (amp)", "Count (count)", "Wave (wave)", "Note (note)", "On (on)", "Shape (shape)"}) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(item)));
            pressDelete(dialog);
        }
        click(dialog, "SpareAccept");
        EXPECT_EQ(applied, 1);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(spareNames(box).empty());
    EXPECT_TRUE(records(reader).size() > 0);
    EXPECT_NE(evaluated(reader, "follow"), 2.5);
}

TEST_F(SpareApplyTest, ParametersComeBackInTreeOrderInsideTheirFolders) {
    const int folder = addSpare(plain, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "inner", "Inner"), folder);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "outer", "Outer"));
    setFloat(plain, "inner", 4.0f);
    withDialog(plain, [](QDialog* dialog) {
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Tools")));
        addType(dialog, QStringLiteral("Folder"));
        addType(dialog, QStringLiteral("Toggle"));
        click(dialog, "SpareApply");
        EXPECT_EQ(texts(find(dialog, QStringLiteral("Tools"))), (Texts{"Inner (inner)", "Folder Name"}));
        EXPECT_EQ(texts(find(dialog, QStringLiteral("Folder Name"))), Texts{"Label (newparameter)"});
        dialog->reject();
    });
    EXPECT_EQ(spareNames(plain), (Texts{"tools", "inner", "folder0", "newparameter", "outer"}));
    EXPECT_EQ(folderOf(plain, "newparameter"), record(plain, "folder0").id);
    EXPECT_EQ(folderOf(plain, "folder0"), record(plain, "tools").id);
    EXPECT_FLOAT_EQ(floatValue(plain, "inner"), 4.0f);
}

TEST_F(SpareApplyTest, RefusedParametersAreReportedAndAcceptStaysOpen) {
    const int subnet = create(geo, "subnet", "subnet1");
    int32_t count = 0;
    zvComposeChildNodeList(session, subnet, -1, ZV_NODEFLAGS_SUBNET_INPUT, 0, &count);
    ASSERT_GE(count, 1);
    int32_t input = -1;
    zvGetComposedChildNodeList(session, subnet, &input, 1);
    withDialog(input, [this](QDialog* dialog) {
        addType(dialog, QStringLiteral("Float"));
        QString warning;
        QString title;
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
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(rootOf(dialog)->childCount(), 0);
        EXPECT_FALSE(part<QPushButton>(dialog, "SpareApply")->isEnabled());
        dialog->reject();
    });
}

TEST_F(SpareApplyTest, ApplyRebuildsThePanelBodyAndKeepsItsHeader) {
    buildPanel(plain);
    auto* gear = panel()->findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"));
    ASSERT_NE(gear, nullptr);
    QPointer<QWidget> body = panel()->findChild<QWidget*>(QStringLiteral("ParmsBody"));
    ASSERT_FALSE(body.isNull());
    QPointer<QToolButton> alive = gear;
    auto driver = PopupDriver::forDialog<QDialog>([&body](QDialog* dialog) {
        EXPECT_EQ(dialog->parentWidget(), body->window());
        addType(dialog, QStringLiteral("Float"));
        click(dialog, "SpareAccept");
    });
    gear->click();
    EXPECT_TRUE(driver->opened());
    QApplication::processEvents();
    EXPECT_FALSE(alive.isNull());
    EXPECT_TRUE(body.isNull());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(lastChanged, plain);
    EXPECT_EQ(spareNames(plain), Texts{"newparameter"});
    EXPECT_NE(field(QStringLiteral("newparameter")), nullptr);
}

}  // namespace

namespace {

class SpareRenameApplyTest : public SpareApplyTest {
protected:
    // Selects the item with that text and types a new name for it.
    static void rename(QDialog* dialog, const char* item, const char* name) {
        QTreeWidgetItem* found = find(dialog, QLatin1String(item));
        ASSERT_NE(found, nullptr) << item;
        tree(dialog)->setCurrentItem(found);
        typeInto(dialog, "SpareNameEdit", QLatin1String(name));
    }
    // Chooses the type row for the current item.
    static void retype(QDialog* dialog, int row) {
        auto* typeBox = part<QComboBox>(dialog, "SpareTypeBox");
        typeBox->setCurrentIndex(row);
        emit typeBox->activated(row);
    }
};

TEST_F(SpareRenameApplyTest, SwappedNamesTakeTheirValuesExpressionsAndReferences) {
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "a", "A"));
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "b", "B"));
    setFloat(box, "a", 1.5f);
    zvSetParmExpression(session, box, "5 * 2", record(box, "b").id, 0);
    const int reader = create(geo, "box", "box2");
    addSpare(reader, spare(ZV_PARMTYPE_FLOAT, "follow", "Follow"));
    zvSetParmExpression(session, reader, "ch(\"../box1/a\")", record(reader, "follow").id, 0);
    ParamsPanel::copyParameter(
        *ParamsPanel::copyOnlyTarget(session, box, QStringLiteral("/obj/geo1/box1"), QStringLiteral("a"), 1,
                                     ParamsPanel::ParmRef::Kind::Numeric),
        -1);
    withDialog(box, [](QDialog* dialog) {
        rename(dialog, "A (a)", "b");
        EXPECT_FALSE(message(dialog).isEmpty());
        rename(dialog, "B (b)", "a");
        EXPECT_EQ(message(dialog), QString());
        click(dialog, "SpareApply");
        EXPECT_EQ(texts(rootOf(dialog)).back(), "B (a)");
        EXPECT_EQ(tree(dialog)->currentItem()->text(0), QStringLiteral("B (a)"));
        dialog->reject();
    });
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(spareNames(box), (Texts{"b", "a"}));
    EXPECT_FLOAT_EQ(floatValue(box, "b"), 1.5f);
    EXPECT_FALSE(hasExpression(box, "b"));
    EXPECT_EQ(expression(box, "a"), QStringLiteral("5 * 2"));
    EXPECT_EQ(expression(reader, "follow"), QStringLiteral("ch(\"../box1/b\")"));
    EXPECT_DOUBLE_EQ(evaluated(reader, "follow"), 1.5);
    ASSERT_TRUE(ParamsPanel::clipboardParmRef().has_value());
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, QStringLiteral("b"));
}

TEST_F(SpareRenameApplyTest, TypeChangesKeepValuesOnlyWithinTheirKind) {
    addSpare(plain, spare(ZV_PARMTYPE_STRING, "note", "Note"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount"));
    ZV_SpareParmTemplate menu = spare(ZV_PARMTYPE_INT, "mode", "Mode");
    const char* tokens[] = {"a", "b", "c"};
    menu.menuItemCount = 3;
    menu.menuItems = tokens;
    addSpare(plain, menu);
    ZV_SpareParmTemplate keep = menu;
    keep.name = "style";
    keep.label = "Style";
    addSpare(plain, keep);
    zvSetParmStringValue(session, plain, "some text", record(plain, "note").id, 0);
    setFloat(plain, "amount", 3.75f);
    setInt(plain, "mode", 2);
    setInt(plain, "style", 1);
    withDialog(plain, [](QDialog* dialog) {
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Note (note)")));
        retype(dialog, 0);
        tree(dialog)->setCurrentItem(find(dialog, QStringLiteral("Amount (amount)")));
        typeInto(dialog, "SpareDefault0", QStringLiteral("2"));
        retype(dialog, 9);
        for (const char* item : {"Mode (mode)", "Style (style)"}) {
            tree(dialog)->setCurrentItem(find(dialog, QLatin1String(item)));
            auto* table = part<QTableWidget>(dialog, "SpareMenuTable");
            table->setCurrentCell(2, 0);
            part<QToolButton>(dialog, "SpareMenuRemove")->click();
            EXPECT_EQ(table->rowCount(), 2) << item;
        }
        click(dialog, "SpareAccept");
    });
    EXPECT_EQ(record(plain, "note").type, ZV_PARMTYPE_PATH_FILE);
    EXPECT_EQ(stringValue(plain, "note"), QStringLiteral("some text"));
    EXPECT_EQ(record(plain, "amount").type, ZV_PARMTYPE_INT);
    EXPECT_EQ(intValue(plain, "amount"), 2);
    EXPECT_EQ(record(plain, "mode").choiceCount, 2);
    EXPECT_EQ(intValue(plain, "mode"), 0);
    EXPECT_EQ(intValue(plain, "style"), 1);
}

TEST_F(SpareRenameApplyTest, RenamedRampKeepsItsPoints) {
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    addSpare(plain, ramp);
    setInt(plain, "shape", 3);
    setFloat(plain, "shape2pos", 0.3f);
    setFloat(plain, "shape3value", 0.8f);
    zvSetParmExpression(session, plain, "0.5", record(plain, "shape1value").id, 0);
    ParamsPanel::copyParameter(
        *ParamsPanel::copyOnlyTarget(session, plain, QStringLiteral("/obj/geo1/null1"),
                                     QStringLiteral("shape2pos"), 1, ParamsPanel::ParmRef::Kind::Numeric),
        -1);
    withDialog(plain, [](QDialog* dialog) {
        rename(dialog, "Shape (shape)", "profile");
        click(dialog, "SpareAccept");
    });
    EXPECT_EQ(spareNames(plain), Texts{"profile"});
    EXPECT_EQ(intValue(plain, "profile"), 3);
    EXPECT_FLOAT_EQ(floatValue(plain, "profile2pos"), 0.3f);
    EXPECT_FLOAT_EQ(floatValue(plain, "profile3value"), 0.8f);
    EXPECT_EQ(expression(plain, "profile1value"), QStringLiteral("0.5"));
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, QStringLiteral("profile2pos"));
}

// The tree's order is what Apply writes: a parameter moved into a folder comes back there.
TEST_F(SpareRenameApplyTest, MovedParameterComesBackInItsNewFolderWithItsValue) {
    const int folder = addSpare(plain, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "inner", "Inner"), folder);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "outer", "Outer"));
    setFloat(plain, "outer", 6.5f);
    withDialog(plain, [](QDialog* dialog) {
        QTreeWidgetItem* outer = find(dialog, QStringLiteral("Outer (outer)"));
        QTreeWidgetItem* tools = find(dialog, QStringLiteral("Tools"));
        tools->insertChild(0, outer->parent()->takeChild(outer->parent()->indexOfChild(outer)));
        tree(dialog)->setCurrentItem(outer);
        typeInto(dialog, "SpareLabelEdit", QStringLiteral("Moved"));
        click(dialog, "SpareAccept");
    });
    EXPECT_EQ(spareNames(plain), (Texts{"tools", "outer", "inner"}));
    EXPECT_EQ(folderOf(plain, "outer"), record(plain, "tools").id);
    EXPECT_FLOAT_EQ(floatValue(plain, "outer"), 6.5f);
    EXPECT_EQ(ParamsPanel::engineString(session, record(plain, "outer").labelHandle),
              QStringLiteral("Moved"));
}

// A ramp's points, created when its point count comes back, move the values of what follows it.
TEST_F(SpareRenameApplyTest, ValuesAfterRampsLandOnTheirOwnParameters) {
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "first", "First");
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    addSpare(plain, ramp);
    addSpare(plain, spare(ZV_PARMTYPE_INT, "count", "Count"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "gain", "Gain"));
    ramp.name = "second";
    ramp.label = "Second";
    addSpare(plain, ramp);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "last", "Last"));
    setInt(plain, "first", 3);
    setFloat(plain, "first3pos", 0.75f);
    setInt(plain, "count", 9);
    setFloat(plain, "gain", 2.5f);
    setInt(plain, "second", 2);
    setFloat(plain, "second2value", 0.25f);
    setFloat(plain, "last", 4.5f);
    withDialog(plain, [](QDialog* dialog) {
        rename(dialog, "Gain (gain)", "level");
        click(dialog, "SpareAccept");
    });
    EXPECT_EQ(intValue(plain, "first"), 3);
    EXPECT_FLOAT_EQ(floatValue(plain, "first3pos"), 0.75f);
    EXPECT_EQ(intValue(plain, "count"), 9);
    EXPECT_FLOAT_EQ(floatValue(plain, "level"), 2.5f);
    EXPECT_EQ(intValue(plain, "second"), 2);
    EXPECT_FLOAT_EQ(floatValue(plain, "second2value"), 0.25f);
    EXPECT_FLOAT_EQ(floatValue(plain, "last"), 4.5f);
}

TEST_F(SpareRenameApplyTest, RenamesReachThePanelAfterItsRebuild) {
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "gain", "Gain"));
    setFloat(plain, "gain", 0.25f);
    buildPanel(plain);
    auto driver = PopupDriver::forDialog<QDialog>([](QDialog* dialog) {
        rename(dialog, "Gain (gain)", "level");
        click(dialog, "SpareAccept");
    });
    panel()->findChild<QToolButton*>(QStringLiteral("ParmInterfaceButton"))->click();
    EXPECT_TRUE(driver->opened());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(field(QStringLiteral("level")), nullptr);
    EXPECT_EQ(field(QStringLiteral("level"))->text(), QStringLiteral("0.25"));
    EXPECT_EQ(field(QStringLiteral("gain")), nullptr);
}

}  // namespace
