/*
 * Checks the pane splitter, the profile log and several actions of the main window: framing a
 * network, setting the camera, drawing polylines and saving screenshots. The splitter and log
 * tests need no main window, while the others run on WindowTest and act on its window directly.
 * Sizes, transforms and files are read back after each action, and refused input is tested beside
 * input that is accepted.
 */
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <array>

#include "mainwindow/pane_layout_splitter.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"
#include "profile_capture.h"
#include "viewport/ogl_view.h"
#include "viewport/profile_log.h"
#include "window_fixture.h"

namespace {

TEST(PaneLayoutSplitterTest, TogglesSwapPanesAndRestoreSizes) {
    QWidget host;
    host.resize(600, 800);
    // The host owns the splitter, which in turn owns the added panes, so nothing here is deleted
    // by hand.
    auto* splitter = new PaneLayoutSplitter(&host, 1, 1);
    splitter->setOrientation(Qt::Vertical);
    auto* params = new QFrame;
    auto* graph = new QFrame;
    splitter->addWidget(params);
    splitter->addWidget(graph);
    splitter->resize(600, 800);
    host.show();
    splitter->setSizes({300, 488});
    // QSplitter may adjust the sizes it is asked for, so the sizes it really took are kept for the
    // comparison at the end.
    const QList<int> vertical = splitter->sizes();
    // Handle 0 of a QSplitter is never shown; handle 1 is the one between the two panes.
    auto* button = splitter->handle(1)->findChild<QToolButton*>("paneLayoutButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(18, 10));

    button->click();
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->widget(0), graph);
    const QList<int> horizontal = splitter->sizes();
    // The first switch to horizontal splits the width evenly, give or take a pixel for an odd
    // width.
    EXPECT_LE(std::abs(horizontal[0] - horizontal[1]), 1);
    EXPECT_EQ(button->size(), QSize(10, 18));
    EXPECT_EQ(button->toolTip(), "Parameters above the graph");

    button->click();
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->widget(0), params);
    // The way back must bring the remembered sizes, not an even split.
    EXPECT_EQ(splitter->sizes(), vertical);
    EXPECT_EQ(button->toolTip(), "Graph on the left, parameters on the right");
}

TEST(ProfileLogTest, OneDecimalPerLine) {
    profileLog("upload", 1500.26);
    profileLog("paint", 0.04);
    const QStringList lines = profileLines();
    ASSERT_GE(lines.size(), 2);
    // Only the last two lines are checked, since the log may hold lines from before. Values are
    // rounded to one fixed decimal: 1500.26 becomes 1500.3 and 0.04 becomes 0.0.
    EXPECT_EQ(lines[lines.size() - 2], "upload 1500.3");
    EXPECT_EQ(lines.last(), "paint 0.0");
    { ProfileTimer timer("span"); }
    // The timer writes its line when its scope ends. The duration varies, so only the label is
    // checked.
    EXPECT_TRUE(profileLines().last().startsWith("span "));
}

TEST_F(WindowTest, FramingNeverMagnifiesBeyondOneToOne) {
    window.resize(1400, 900);
    window.show();
    const nodegraph::NodeId a = create("geo", {0, 0});
    const nodegraph::NodeId b = create("geo", {100, 50});
    ASSERT_NE(b, nodegraph::InvalidNodeId);
    // Two small nodes in a large window would allow a scale above 1. Starting from 0.3 shows that
    // framing does enlarge the view, but stops at exactly 1.
    window.editorView().setupScale(0.3);
    window.frameCurrentNetwork();
    EXPECT_DOUBLE_EQ(window.editorView().transform().m11(), 1.0);
    EXPECT_TRUE(window.editorView()
                    .mapToScene(window.editorView().viewport()->rect())
                    .boundingRect()
                    .contains(scene().nodeGraphicsObject(a)->sceneBoundingRect()));
}

TEST_F(WindowTest, ViewportCameraNeedsSixNumbers) {
    const auto before = window.viewport3D().camera().position();
    // Five numbers are ignored as a whole. With six, the first three are the eye and the last
    // three the target.
    window.setViewportCamera({1, 2, 3, 4, 5});
    EXPECT_EQ(window.viewport3D().camera().position(), before);
    window.setViewportCamera({0, 5, 10, 0, 0, 1});
    const auto eye = window.viewport3D().camera().position();
    const auto target = window.viewport3D().camera().target();
    EXPECT_EQ((std::array<float, 6>{eye.x, eye.y, eye.z, target.x, target.y, target.z}),
              (std::array<float, 6>{0, 5, 10, 0, 0, 1}));
}

TEST_F(WindowTest, PolylineDrawingNeedsOneSelectedAddNode) {
    QPushButton* draw = window.form().drawPolylineBtn;
    draw->setChecked(true);
    // Pick mode follows the button while nothing is selected. Selecting a node of another type
    // must undo all of it: the check mark, the button's enabled state, pick mode and the guide
    // points.
    EXPECT_TRUE(window.viewport3D().pickMode());
    const nodegraph::NodeId node = create("geo");
    scene().nodeGraphicsObject(node)->setSelected(true);
    EXPECT_EQ(window.sync().selectedAddNode(), -1);
    EXPECT_FALSE(draw->isChecked());
    EXPECT_FALSE(draw->isEnabled());
    EXPECT_FALSE(window.viewport3D().pickMode());
    EXPECT_TRUE(window.viewport3D().guide().points.empty());
}

TEST_F(WindowTest, ScreenshotsNeedAWritableImageFormat) {
    window.resize(800, 600);
    window.show();
    QTemporaryDir dir;
    EXPECT_TRUE(window.saveWindowScreenshot(dir.filePath("shot.png")));
    QImage image(dir.filePath("shot.png"));
    EXPECT_EQ(image.size(), window.size());
    // The suffix decides the image format, so an unknown one fails, as does a folder that does not
    // exist.
    EXPECT_FALSE(window.saveWindowScreenshot(dir.filePath("shot.unknownformat")));
    EXPECT_FALSE(window.saveWindowScreenshot(dir.filePath("missing/shot.png")));
}

}  // namespace
