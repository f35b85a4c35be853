#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

#include "params/menu_combo_box.h"
#include "params/panel_style.h"
#include "params_fixture.h"

namespace {

class MenuComboBoxTest : public ParamsTest {};

TEST_F(MenuComboBoxTest, ShownMenusHaveNoPopupUntilUsedAndKeepTheirStyledSize) {
    const int xform = create(geo, "xform", "xform1");
    buildPanel(xform);
    const QList<ParamsPanel::MenuComboBox*> menus = panel()->findChildren<ParamsPanel::MenuComboBox*>();
    ASSERT_GE(menus.size(), 2);
    for (ParamsPanel::MenuComboBox* menu : menus) {
        EXPECT_TRUE(menu->isVisible());
        EXPECT_FALSE(menu->hasPopup());
        EXPECT_NEAR(menu->font().pointSizeF(), ParamsPanel::kPanelPointSize, 1e-4);
    }
    ParamsPanel::MenuComboBox* menu = menus.front();
    const QSize measured = menu->sizeHint();
    // Once shown, a style change takes QComboBox's own path: it builds the popup and measures
    // the box again, which must give the size it already had.
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(menu, &change);
    EXPECT_TRUE(menu->hasPopup());
    EXPECT_EQ(menu->sizeHint(), measured);
    EXPECT_NEAR(menu->view()->font().pointSizeF(), ParamsPanel::kPanelPointSize, 1e-4);
    EXPECT_EQ(menu->view()->model()->rowCount(), menu->count());
}

}  // namespace
