// The panel around the body: scroll area, header, renames and cook messages.
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "engine/capi.h"
#include "params/panel_style.h"
#include "params_fixture.h"

using namespace ParamsPanel;

namespace {

// Starts from a box node named box1 inside the fixture's geo network. The accessors look widgets
// up by object name on each call, so they follow a rebuilt panel and give null when the widget
// isn't there; they need buildPanel to have run first.
class PanelTest : public ParamsTest {
protected:
    PanelTest() { box = create(geo, "box", "box1"); }

    QLineEdit* nameField() const { return panel()->findChild<QLineEdit*>(QStringLiteral("ParmNodeName")); }
    QLabel* nameError() const { return panel()->findChild<QLabel*>(QStringLiteral("ParmNodeNameError")); }
    QLabel* pathLabel() const { return panel()->findChild<QLabel*>(QStringLiteral("ParmNodePath")); }
    QLabel* messages() const { return panel()->findChild<QLabel*>(QStringLiteral("ParmCookMessages")); }

    // Types text into the name field and finishes the edit.
    void renameTo(const QString& text) {
        // Typing goes in at the selection, so selectAll makes the new text replace the old name
        // instead of extending it. Return then ends the edit, which is what sets off the rename.
        QLineEdit* name = nameField();
        focus(name);
        name->selectAll();
        QTest::keyClicks(name, text);
        QTest::keyClick(name, Qt::Key_Return);
    }

    // Asks the engine rather than the field, so a refused rename can be told apart from the text
    // still on show.
    QString nodeName(int node) {
        ZV_NodeInfo info{};
        zvGetNodeInfo(session, node, &info);
        return CApi(session).text(info.nameHandle);
    }

    int box = -1;
};

}  // namespace

TEST_F(PanelTest, ScrollAreaHoldsTheStyledPanelWithHeaderAndBody) {
    buildPanel(box);
    auto* area = qobject_cast<QScrollArea*>(scroll);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->parentWidget(), host);
    EXPECT_TRUE(area->widgetResizable());
    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(panel()->objectName(), QStringLiteral("ParmPanel"));
    EXPECT_EQ(panel()->styleSheet(), ParamsPanel::panelStyleSheet());
    // The point size is a floating-point value that passes through QFont, hence a tolerance rather
    // than equality.
    EXPECT_NEAR(panel()->font().pointSizeF(), ParamsPanel::kPanelPointSize, 1e-4);
    ASSERT_NE(nameField(), nullptr);
    EXPECT_EQ(nameField()->text(), QStringLiteral("box1"));
    EXPECT_EQ(nameField()->height(), 15);
    EXPECT_EQ(nameField()->maximumWidth(), 140);
    EXPECT_EQ(pathLabel()->text(), QStringLiteral("/obj/geo1/box1"));
    EXPECT_EQ(pathLabel()->toolTip(), QStringLiteral("/obj/geo1/box1"));
    // buildPanel has shown the host by now, so a false isVisible here means the label itself is
    // hidden, not merely that its window is.
    EXPECT_FALSE(nameError()->isVisible());
    // Without an export hook the button isn't created at all, rather than being disabled.
    EXPECT_EQ(panel()->findChild<QToolButton*>(QStringLiteral("ParmExportAssetButton")), nullptr);
    EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody")).size(), 1);
    EXPECT_NE(field(QStringLiteral("scale")), nullptr);
}

TEST_F(PanelTest, ExportButtonOnlyWithItsHook) {
    const int subnet = create(geo, "subnet", "subnet1");
    buildPanel(subnet, true);
    auto* button = panel()->findChild<QToolButton*>(QStringLiteral("ParmExportAssetButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Export Asset"));
    EXPECT_FALSE(button->icon().isNull());
    button->click();
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(changed, 0);
}

TEST_F(PanelTest, UnknownNodeGivesAnEmptyPanel) {
    // No node of this session is expected to have this id. The styled panel widget must still
    // exist, but without header and body.
    buildPanel(9999);
    EXPECT_EQ(panel()->objectName(), QStringLiteral("ParmPanel"));
    EXPECT_EQ(nameField(), nullptr);
    EXPECT_EQ(panel()->findChild<QWidget*>(QStringLiteral("ParmsBody")), nullptr);
    EXPECT_FALSE(panel()->styleSheet().isEmpty());
}

TEST_F(PanelTest, RenamesShowTheirErrorsAndKeepTheTypedText) {
    // Exists only to make the later rename to box2 collide.
    create(geo, "box", "box2");
    buildPanel(box);
    // Trimmed, this equals the current name, so the field is tidied and the rename hook stays
    // silent.
    renameTo(QStringLiteral("  box1 "));
    EXPECT_EQ(nameField()->text(), QStringLiteral("box1"));
    EXPECT_EQ(renamed, 0);

    renameTo(QStringLiteral("bad name!"));
    EXPECT_EQ(nameError()->text(), QStringLiteral("Invalid name \"bad name!\""));
    EXPECT_TRUE(nameError()->isVisible());
    // The refused text stays for the user to correct, while the engine keeps box1.
    EXPECT_EQ(nameField()->text(), QStringLiteral("bad name!"));
    EXPECT_EQ(nodeName(box), QStringLiteral("box1"));

    renameTo(QStringLiteral("box2"));
    EXPECT_EQ(nameError()->text(), QStringLiteral("Name conflict: \"box2\" already exists"));
    EXPECT_EQ(nameField()->text(), QStringLiteral("box2"));
    EXPECT_EQ(renamed, 0);

    // The current name with blanks only trims and hides the error.
    renameTo(QStringLiteral(" box1"));
    EXPECT_FALSE(nameError()->isVisible());
    EXPECT_EQ(nameField()->text(), QStringLiteral("box1"));
    EXPECT_EQ(renamed, 0);
}

TEST_F(PanelTest, SuccessfulRenameRebuildsTheBodyWithoutTheChangeHook) {
    buildPanel(box);
    // Fetched before the rename, because afterwards the same lookup could find the new body.
    QWidget* old = panel()->findChild<QWidget*>(QStringLiteral("ParmsBody"));
    renameTo(QStringLiteral("cube"));
    EXPECT_EQ(nodeName(box), QStringLiteral("cube"));
    EXPECT_EQ(nameField()->text(), QStringLiteral("cube"));
    EXPECT_FALSE(nameError()->isVisible());
    EXPECT_EQ(pathLabel()->text(), QStringLiteral("/obj/geo1/cube"));
    EXPECT_EQ(pathLabel()->toolTip(), QStringLiteral("/obj/geo1/cube"));
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(lastRenamed, box);
    EXPECT_EQ(changed, 0);
    // The replaced body is hidden at once but deleted later, so this pointer is still valid here.
    // Reading it after the events below would be a use after deletion.
    EXPECT_TRUE(old->isHidden());
    QApplication::processEvents();
    // processEvents alone doesn't run deleteLater requests when no event loop is active, so they
    // are sent explicitly before counting the bodies.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody")).size(), 1);
}

TEST_F(PanelTest, CookMessagesAreColouredLinesShownLiterally) {
    const int merge = create(geo, "object_merge", "merge1");
    buildPanel(merge);
    EXPECT_FALSE(messages()->isVisible());
    const ZV_ParmInfo path = record(merge, QStringLiteral("objpath1"));
    // The tags in the path show whether message text is escaped before it goes into the label's
    // rich text.
    ASSERT_EQ(zvSetParmStringValue(session, merge, "/obj/<b>none</b>", path.id, 0), ZV_RESULT_SUCCESS);
    int32_t type = 2;
    zvSetParmIntValues(session, merge, &type, record(merge, QStringLiteral("xformtype")).intValueStart, 1);
    zvSetParmStringValue(session, merge, "/obj/nothing", record(merge, QStringLiteral("xformpath")).id, 0);
    // Cooks and waits so that the messages exist before the panel is built again and reads them.
    zvCookNode(session, merge, nullptr);
    zvWaitCook(session, merge, -1);
    buildPanel(merge);
    ASSERT_TRUE(messages()->isVisible());
    const QString html = messages()->text();
    // The error line must come ahead of the warning's.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div style=\"color:#ff6f5e\">Error"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));

    // A change made in the panel re-reads the messages.
    type = 0;
    // Goes straight to the engine, so the panel doesn't notice it. With this value the missing
    // xformpath no longer causes an error, and only the warning about objpath1 is left.
    zvSetParmIntValues(session, merge, &type, record(merge, QStringLiteral("xformtype")).intValueStart, 1);
    zvCookNode(session, merge, nullptr);
    zvWaitCook(session, merge, -1);
    // Whichever check box is found first will do: clicking it sends a change through the panel,
    // which makes it read the messages again.
    QCheckBox* anyToggle = panel()->findChild<QCheckBox*>();
    ASSERT_NE(anyToggle, nullptr);
    anyToggle->click();
    EXPECT_EQ(changed, 1);
    const QString after = messages()->text();
    EXPECT_TRUE(messages()->isVisible());
    EXPECT_TRUE(after.startsWith(QStringLiteral("<div style=\"color:#f0cf5a\">Warning")))
        << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("&lt;b&gt;none&lt;/b&gt;"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("#ff6f5e")));
}
