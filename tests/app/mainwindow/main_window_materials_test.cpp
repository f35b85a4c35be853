// The material library of the main window reaches the viewport's drawable.
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include "mainwindow/ui_mainwindow.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"
#include "window_fixture.h"

using namespace zorvan3DView;

namespace {

TEST_F(WindowTest, MaterialLibraryChangesReachTheDrawable) {
    Ui_MainWindow& ui = window.form();
    // The cast gives null if the viewport holds another kind of drawable, so the assertion has to
    // come before the first use.
    auto* drawable = dynamic_cast<GLObject*>(window.viewport3D().m_drawable.get());
    ASSERT_NE(drawable, nullptr);
    EXPECT_TRUE(drawable->materials().isEmpty());
    ui.addMaterialBtn->click();
    EXPECT_EQ(ui.materialsList->count(), 1);
    EXPECT_TRUE(ui.removeMaterialBtn->isEnabled());
    // The added material gets its name without typing. As it is the sole one, removing it must
    // empty the drawable's materials and disable the button.
    EXPECT_TRUE(drawable->materials().contains("material"));
    ui.removeMaterialBtn->click();
    EXPECT_TRUE(drawable->materials().isEmpty());
    EXPECT_FALSE(ui.removeMaterialBtn->isEnabled());
}

}  // namespace
