// The window on the example graph generating C++ code: the dialog in colour on a real display.
// Under a virtual display ZV_CODE_SHOT names the PNG of the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include "codegen/code_dialog.h"
#include "mainwindow/main_window.h"

namespace {

TEST(CodeDialogSmoke, CppCodeOfTheExampleGraph) {
    MainWindow window;
    window.setBatchMode(true);
    window.show();
    window.loadGraphFile(QStringLiteral(ZV_CODEGEN_TEST_DIR "/../../../examples/graphs/first.zvg"));
    auto* button = window.findChild<QToolButton*>("generateCodeBtn");
    ASSERT_NE(button, nullptr);
    button->menu()->actions().at(0)->trigger();
    QApplication::processEvents();
    const QList<codegen::CodeDialog*> dialogs = window.findChildren<codegen::CodeDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    codegen::CodeDialog* dialog = dialogs[0];
    EXPECT_EQ(dialog->windowTitle(), QString("C++ Code \u2014 first"));
    EXPECT_TRUE(
        dialog->view()->toPlainText().contains("merge1.input(0, box1).input(1, xform1).input(2, grid1);"));
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The view's dark background and the comment colour of the header line.
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(QPoint(dialog->width() - 40, dialog->height() / 2) * ratio).name(), "#1e1e1e");
    bool commentColour = false;
    for (int x = 0; x < shot.width() && !commentColour; ++x) {
        for (int y = 0; y < shot.height() / 8 && !commentColour; ++y) {
            commentColour = shot.pixelColor(x, y).green() > shot.pixelColor(x, y).red() + 40;
        }
    }
    EXPECT_TRUE(commentColour);
    const QString file = qEnvironmentVariable("ZV_CODE_SHOT");
    if (!file.isEmpty()) {
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    }
}

}  // namespace
