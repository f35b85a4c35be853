// Apply in the parameter interface editor: the node's spare parameters rebuilt in tree order
// with their values, expressions, keys and ramp points, refusals reported, and the panel
// rebuilt afterwards.
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <string>
#include <vector>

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
