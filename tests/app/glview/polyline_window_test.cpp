// The draw-polyline tool in the window on a real display: a stroke clicked on the ground into
// the empty Add node of a loaded graph lands where the user clicks and closes onto its first point.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/capi.h"
#include "engine/engine_interface.h"
#include "mainwindow/main_window.h"
#include "mainwindow/ui_mainwindow.h"
#include "viewport/ogl_view.h"
#include "viewport/orbit_camera.h"

namespace {

// A press and a release of the left button at pos.
void click(zorvan3DView::OGLView& view, QPointF pos) {
    // A press has the left button in its held state, while a release reports none held, as in real
    // input.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pos, view.mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    // Runs whatever the click queued, so the next click meets the finished state.
    QApplication::processEvents();
}

// Searches the node's parameter records by name. The record is returned by value, so it stays
// usable after the list is gone; an unknown name gives nullopt.
std::optional<ZV_ParmInfo> parm(const CApi& api, int node, const char* name) {
    for (const ZV_ParmInfo& record : api.parmRecords(node)) {
        if (api.text(record.nameHandle) == QLatin1String(name)) {
            return record;
        }
    }
    return std::nullopt;
}

// Runs the tool from end to end: a graph file is loaded, its Add node selected, the stroke clicked
// into the view, and the result read back from the engine's parameters rather than from the
// window. The node is written without parameters, so every point found later comes from the
// clicks.
TEST(PolylineWindow, AStrokeIntoTheEmptyAddNodeOfALoadedGraphClosesOntoItsFirstPoint) {
    QTemporaryDir dir;
    const QString graph = dir.filePath("add.zvg");
    QFile file(graph);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "zorvan.graph", "version": 1, "nodes": [
        {"path": "/obj/geo1", "type": "geo"},
        {"path": "/obj/geo1/add1", "type": "add", "flags": {"display": true}}]})");
    // Closing flushes the text to disk before the window opens the file by name.
    file.close();

    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.loadGraphFile(graph);
    ASSERT_TRUE(window.selectNodeByPath(QStringLiteral("/obj/geo1/add1")));
    QPushButton* draw = window.form().drawPolylineBtn;
    ASSERT_TRUE(draw->isEnabled());
    draw->click();
    ASSERT_TRUE(draw->isChecked());

    zorvan3DView::OGLView& view = window.viewport3D();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The clicks are plain screen positions, so the camera has to stay put for the stroke: if it
    // moved, the last click, on the same pixel as the first, would hit another spot on the ground.
    const zorvan3DView::Matrix4<float> before = view.camera().viewMatrix();
    // Positions are fractions of the size the layout really gave the view, which is settled once
    // the window is exposed.
    const double w = view.width();
    const double h = view.height();
    // Three points on the ground below the horizon, then a click on the first one.
    const QPointF first(0.3 * w, 0.7 * h);
    for (const QPointF point : {first, QPointF(0.6 * w, 0.75 * h), QPointF(0.45 * w, 0.9 * h), first}) {
        click(view, point);
        const zorvan3DView::Matrix4<float> now = view.camera().viewMatrix();
        // Compared element by element without tolerance, after each click, so the message names
        // the click that moved the camera.
        EXPECT_TRUE(std::equal(std::begin(before.m), std::end(before.m), std::begin(now.m)))
            << "the camera moved at the click at " << point.x() << ", " << point.y();
    }

    IEngine& engine = window.engineAdapter();
    // Stays -1 if no node has the path, which the assertion after the loop catches before the id
    // is used.
    int add = -1;
    for (int id : engine.allNodes()) {
        if (engine.getNodePath(id) == "/obj/geo1/add1") {
            add = id;
        }
    }
    ASSERT_GE(add, 0);
    const CApi api(engine.getSession());
    const std::optional<ZV_ParmInfo> points = parm(api, add, "points");
    const std::optional<ZV_ParmInfo> prims = parm(api, add, "prims");
    const std::optional<ZV_ParmInfo> stroke = parm(api, add, "prim0");
    ASSERT_TRUE(points && prims && stroke);
    EXPECT_EQ(api.intValue(add, points->intValueStart), 3);
    EXPECT_EQ(api.intValue(add, prims->intValueStart), 1);
    // Points 0 to 2 in order and then point 0 again. The fourth click adds no point of its own,
    // which is why points stays at 3 while the primitive has four entries.
    EXPECT_EQ(api.stringValue(add, stroke->stringValueStart), QStringLiteral("0-2 0"));
}

}  // namespace
