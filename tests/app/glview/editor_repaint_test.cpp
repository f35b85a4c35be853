// The network editor on a real display: what the screen shows of it after a load, an undo and
// a redo is what the scene holds, without stale pieces of nodes that are gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QUndoStack>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>

#include "assistant/assistant_controller.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"

namespace {

// The pixels of the editor's viewport as the screen shows them, and as a fresh render gives them.
struct EditorPixels {
    QImage onScreen;
    QImage rendered;
};

// Five rounds of event processing and a 50 ms wait each give pending repaints at least 250 ms to
// reach the screen before anything is read. The screen image depends on the partial updates made
// so far, while the grabbed one is drawn anew, so a difference between them points to an area that
// was not repainted.
EditorPixels editorPixels(MainWindow& window) {
    QWidget* viewport = window.editorView().viewport();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
    EditorPixels pixels;
    // Window id 0 reads from the desktop and not from one window, hence the mapping of the origin
    // to global coordinates. Whatever covers the viewport would be in this image too.
    pixels.onScreen = window.screen()
                          ->grabWindow(0, origin.x(), origin.y(), viewport->width(), viewport->height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
    // Both images end in the same format without alpha, so only colour is compared.
    pixels.rendered = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return pixels;
}

// How many pixels differ by more than tolerance in any channel.
int differing(const QImage& a, const QImage& b, int tolerance) {
    // Only the area common to both images is compared, from the top left corner; a difference in
    // size adds nothing to the count.
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The limit itself still passes: with a tolerance of 8, channels of 100 and 108 match
            // and 100 and 109 do not. A pixel counts once, however many channels differ.
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

TEST(EditorRepaint, AnotherGraphLeavesNoPiecesOfTheLastOne) {
    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.show();
    // The screen can only be grabbed once the window is really shown on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.loadGraphFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../examples/graphs/first.zvg"));
    ASSERT_TRUE(window.selectNodeByPath(QStringLiteral("/obj/geo1/merge1")));
    window.frameCurrentNetwork();
    window.editorView().scale(1.7, 1.7);
    const EditorPixels before = editorPixels(window);
    // Checks the first graph before it is replaced, so that a display that differs from the start
    // is not taken for leftovers of the old graph.
    EXPECT_LT(differing(before.onScreen, before.rendered, 8), 50);
    window.document().markSaved();
    // Stands in for the file dialog and answers with a fixed path, so it has to be set before the
    // shortcut is sent.
    window.document().setFileDialog([](const DocumentController::FileRequest&) {
        return QStringLiteral(QT_TESTCASE_SOURCEDIR "/app/smoke_box_graph.zvg");
    });
    QTest::keyClick(&window.editorView(), Qt::Key_O, Qt::ControlModifier);
    // Without this check the comparison below could pass while the old graph is still open.
    ASSERT_TRUE(window.document().graphFile().endsWith(QStringLiteral("smoke_box_graph.zvg")));
    const EditorPixels after = editorPixels(window);
    EXPECT_LT(differing(after.onScreen, after.rendered, 8), 50);
}

TEST(EditorRepaint, AnUndoneBuildLeavesNothingBehind) {
    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.loadGraphFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../examples/graphs/first.zvg"));
    ASSERT_TRUE(window.selectNodeByPath(QStringLiteral("/obj/geo1/merge1")));
    // The images are dropped; the call is made for its waiting, so the loaded graph is painted
    // before the plan adds to it.
    editorPixels(window);
    // Two nodes and one connection: output 0 of the box goes to input 0 of the xform, which is
    // also the display node.
    const QJsonObject proposal = QJsonDocument::fromJson(R"({"nodes": [{"id": "b", "type": "box"},
        {"id": "x", "type": "xform", "inputs": [{"from": "b", "output": 0, "input": 0}]}],
        "display": "x", "message": "A box"})")
                                     .object();
    QList<QString> warnings;
    bool repair = false;
    // An empty result is what the test takes as success; the plan must be applied for the undo
    // below to have something to remove.
    ASSERT_TRUE(window.assistant()
                    .applyAssistantPlan(window.assistant().assistantContext(), proposal, warnings, repair)
                    .isEmpty());
    EditorPixels built = editorPixels(window);
    EXPECT_LT(differing(built.onScreen, built.rendered, 8), 50);
    window.editorScene().undoStack().undo();
    // The undone state is painted and grabbed before the redo, so the two changes cannot merge
    // into one repaint.
    const EditorPixels undone = editorPixels(window);
    EXPECT_LT(differing(undone.onScreen, undone.rendered, 8), 50);
    window.editorScene().undoStack().redo();
    const EditorPixels redone = editorPixels(window);
    EXPECT_LT(differing(redone.onScreen, redone.rendered, 8), 50);
}

}  // namespace
