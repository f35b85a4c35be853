// The panel kit: engine strings, the style sheet, grids, folders, labels, width policies and radio tabs.
#include <QGridLayout>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include "params/elided_label.h"
#include "params/panel_layout.h"
#include "params/panel_style.h"
#include "params_fixture.h"

using namespace ParamsPanel;

TEST(PanelStyle, StartsWithTheFontSizeAndHoldsEveryRule) {
    const QString sheet = panelStyleSheet();
    EXPECT_TRUE(
        sheet.startsWith(QStringLiteral("#ParmPanel, #ParmPanel * { font-size: 8.66667pt; }\n\n#ParmPanel { "
                                        "background-color: #3d3d3d; }\n")));
    // Counts the lines that start with the panel's selector. The font rule is left out because a
    // comma follows its first #ParmPanel, and indented continuation lines do not match, so a rule
    // added on its own line changes the number.
    EXPECT_EQ(sheet.count(
                  QRegularExpression(QStringLiteral("^#ParmPanel[^,]"), QRegularExpression::MultilineOption)),
              43);
    // Compared character by character, including the line break inside the QLineEdit rule. The
    // expression selector matches the property of that name that NumericLineEdit sets, so the two
    // names must agree.
    const char* const rules[] = {
        "#ParmPanel QLineEdit[expression=\"true\"] { background-color: #3f6b3f; color: #eef6ee; }",
        "#ParmPanel QLineEdit[keyframe=\"on\"] { background-color: #4f8a3a; color: #f4fbf0; }",
        "#ParmPanel QLineEdit[keyframe=\"between\"] { background-color: #2c4a2c; color: #e6f2e6; }",
        "#ParmPanel QLineEdit { padding: 0px 3px; border: none; border-radius: 1px;\n  background-color: "
        "#131313;",
        "#ParmPanel QComboBox::down-arrow { image: url(:/icons/parm_menu_arrows.svg); width: 6px; height: "
        "9px; }",
        "#ParmPanel QCheckBox::indicator:checked { image: url(:/icons/parm_check.svg); }",
        "#ParmPanel QToolButton#ParmExportAssetButton:hover { background-color: #4f4f4f; }\n",
    };
    for (const char* rule : rules) {
        EXPECT_TRUE(sheet.contains(QLatin1String(rule))) << rule;
    }
    EXPECT_TRUE(
        sheet.endsWith(QLatin1String("#ParmExportAssetButton:hover { background-color: #4f4f4f; }\n")));
}

TEST(PanelLayout, GridsRowsAndPolicies) {
    QWidget owner;
    QGridLayout* grid = newGrid(&owner);
    EXPECT_EQ(grid->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(grid->horizontalSpacing(), 6);
    EXPECT_EQ(grid->verticalSpacing(), 4);
    EXPECT_EQ(grid->columnStretch(1), 1);
    auto* label = new QLabel(QStringLiteral("A"));
    auto* field = new QLabel(QStringLiteral("B"));
    addRow(grid, label, field);
    // A null label still takes up a row: column 0 of row 2 stays empty, and the spanning widget
    // below lands in row 3.
    addRow(grid, nullptr, new QLabel);
    auto* wide = new QLabel;
    addSpanning(grid, wide);
    // Rows go at rowCount(), which an empty grid reports as 1.
    ASSERT_NE(grid->itemAtPosition(1, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), label);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), field);
    EXPECT_EQ(grid->itemAtPosition(2, 0), nullptr);
    ASSERT_NE(grid->itemAtPosition(3, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(3, 0)->widget(), wide);
    EXPECT_EQ(grid->itemAtPosition(3, 1)->widget(), wide);

    QLineEdit stretchy;
    stretchy.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    makeStretchable(&stretchy);
    // With Ignored the layout disregards the width hint, so a long text cannot widen the panel.
    // The vertical policy is kept, and the minimum of 24 stops the field from vanishing.
    EXPECT_EQ(stretchy.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(stretchy.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(stretchy.minimumWidth(), 24);
    QPushButton button(QStringLiteral("A long button text"));
    makeShrinkable(&button);
    // An explicit minimum width takes precedence over the button's minimum size hint, which would
    // otherwise hold it at the width of its text.
    EXPECT_EQ(button.minimumWidth(), 16);

    QHBoxLayout* rowLayout = nullptr;
    // The row comes back without a parent, so the test owns it; its layout is handed out through
    // the reference argument and belongs to the row.
    std::unique_ptr<QWidget> row(fieldRow(rowLayout));
    EXPECT_EQ(row->layout(), rowLayout);
    EXPECT_EQ(rowLayout->spacing(), 3);
    EXPECT_EQ(rowLayout->contentsMargins(), QMargins());
}

TEST(PanelLayout, FoldersSpanTheirGridAndCollapse) {
    QWidget owner;
    QGridLayout* grid = newGrid(&owner);
    QWidget* simple = nullptr;
    // Returns the inner grid for the folder's own rows and hands out the folder widget through the
    // last argument.
    QGridLayout* simpleGrid = addSimple(grid, QStringLiteral("Simple"), simple);
    auto* header = simple->findChild<QLabel*>(QStringLiteral("ParmSimpleHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("Simple"));
    EXPECT_EQ(header->height(), 17);
    EXPECT_EQ(simpleGrid->contentsMargins(), QMargins(0, 4, 0, 2));
    ASSERT_NE(grid->itemAtPosition(1, 1), nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), simple);

    QWidget* collapsible = nullptr;
    addCollapsible(grid, QStringLiteral("Open"), collapsible);
    ASSERT_NE(grid->itemAtPosition(2, 0), nullptr);
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), collapsible);
    // isVisible() is true only when all parents are shown too, so the body checks below need the
    // owner on screen.
    owner.show();
    auto* button = collapsible->findChild<QToolButton*>(QStringLiteral("ParmFolderHeader"));
    auto* body = collapsible->findChild<QFrame*>(QStringLiteral("ParmFolderBody"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(body->isVisible());
    // The header is a checkable button: the first click unchecks it, which hides the body and
    // turns the arrow to the right, and the second restores both.
    button->click();
    EXPECT_EQ(button->arrowType(), Qt::RightArrow);
    EXPECT_FALSE(body->isVisible());
    button->click();
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(body->isVisible());
}

TEST(PanelLayout, ElidedLabelShrinksBelowItsText) {
    ElidedLabel label(QStringLiteral("A rather long label text"));
    QLabel plain(QStringLiteral("A rather long label text"));
    // Only the width is reduced; the height stays that of a plain label, so rows keep their normal
    // height.
    EXPECT_EQ(label.minimumSizeHint().width(), 16);
    EXPECT_EQ(label.minimumSizeHint().height(), plain.minimumSizeHint().height());
    ElidedLabel shortLabel(QStringLiteral("a"));
    // 16 is an upper limit and not a fixed width: a text narrower than that may ask for less.
    EXPECT_LE(shortLabel.minimumSizeHint().width(), 16);
}

namespace {

// The centre pixel of a tab's icon: the "on" icon has a light dot there.
QColor iconCentre(const QTabWidget& tabs, int index) {
    // In a 9 by 9 pixmap the pixels run from 0 to 8, so (4, 4) is the exact centre.
    const QImage image = tabs.tabIcon(index).pixmap(9, 9).toImage();
    return image.pixelColor(4, 4);
}

}  // namespace

TEST(PanelLayout, RadioTabsMarkTheCurrentTab) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("A"));
    tabs.addTab(new QWidget, QStringLiteral("B"));
    tabs.addTab(new QWidget, QStringLiteral("C"));
    makeRadioTabs(&tabs);
    // The first tab added becomes the current one, and makeRadioTabs has to mark it at once,
    // without waiting for a tab change.
    EXPECT_EQ(iconCentre(tabs, 0), QColor("#e0e0e0"));
    EXPECT_EQ(iconCentre(tabs, 1), QColor("#131313"));
    tabs.setCurrentIndex(2);
    // A change has to update two icons: the tab that was left loses its dot and the new one gains
    // it.
    EXPECT_EQ(iconCentre(tabs, 0), QColor("#131313"));
    EXPECT_EQ(iconCentre(tabs, 2), QColor("#e0e0e0"));
    // The icon holds pixmaps in three sizes, also on a tab that has not been current.
    EXPECT_EQ(tabs.tabIcon(1).availableSizes().size(), 3);
}
