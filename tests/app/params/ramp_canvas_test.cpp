/*
 * Sends mouse and key events to a ramp canvas on a live engine session and checks hit testing,
 * dragging, adding, removing and painting. A test writes key parameters, then calls build, which
 * reads them back and makes a new editor around the canvas. Edits made on the canvas land in the
 * engine, where floatOf and count read them. After a change in the number of keys the test builds
 * again, because an editor is constructed from a fixed list of keys. Expected pixels follow from
 * the fixed editor width.
 */
#include "params/ramp_canvas.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "params/ramp_editor.h"
#include "params/ramp_keys.h"
#include "parm_test_session.h"
#include "popup_driver.h"

namespace {

using ParamsPanel::RampCanvas;
using ParamsPanel::RampEditor;

// Editors 209 px wide, so a float plot spans x 4..204 (W 200) and y 4..67 (H 63), and a colour
// strip x 6..202 (W 196) over y 1..21 with its markers below.
class RampCanvasTest : public ::testing::Test {
protected:
    // Order matters: box is created through engine, and editor, declared later, is destroyed
    // before engine closes the session.
    ParmTestSession engine;
    int box = engine.sop("box", "box1");
    std::unique_ptr<RampEditor> editor;
    // A child of editor, so it dangles once editor is reset; build sets it again.
    RampCanvas* canvas = nullptr;
    int hooks = 0;
    // Stays the same for each build in a test, so a new editor picks up the selection left by the
    // one before.
    QString statePrefix = uniqueRampStatePrefix();

    void SetUp() override {
        ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "lift", 1, ZV_PRM_SCRIPT_TYPE_RAMP_FLT), 0);
        ASSERT_GE(engine.addSpare(box, ZV_PARMTYPE_MULTIPARMLIST, "tint", 1, ZV_PRM_SCRIPT_TYPE_RAMP_RGB), 0);
        // Key 1 lands at x 4 + 0.25 * 200 = 54, y 67, and key 2 at x 154, y 4, the points that the
        // tests click.
        setKey("lift", 1, 0.25, 0.0);
        setKey("lift", 2, 0.75, 1.0);
    }

    // Looks the parameter up on each call, because adding or removing keys can shift value
    // indices. The name must exist: parm() gives an unknown one start index 0, so the write would
    // go to an unrelated value.
    void setFloat(const QString& name, double value, int component = 0) {
        const float single = static_cast<float>(value);
        zvSetParmFloatValues(engine.id(), box, &single, engine.parm(box, name).floatValueStart + component,
                             1);
    }
    float floatOf(const QString& name) {
        return engine.floatValue(box, engine.parm(box, name).floatValueStart);
    }
    void setKey(const QString& ramp, int instance, double pos, double value) {
        setFloat(QString("%1%2pos").arg(ramp).arg(instance), pos);
        // A tint key holds a colour, so value is ignored for it; its c parameter is set through
        // setFloat.
        if (ramp == "lift") {
            setFloat(QString("lift%1value").arg(instance), value);
        }
    }
    int count(const QString& ramp) { return engine.intValue(box, engine.parm(box, ramp).intValueStart); }

    RampCanvas& build(const QString& ramp) {
        const auto keys =
            ParamsPanel::readRampKeys(engine.id(), box, engine.parms(box), engine.parm(box, ramp));
        // make_unique alone would construct the new editor while the old one with the same state
        // key is still alive.
        editor.reset();
        editor = std::make_unique<RampEditor>(engine.id(), box, engine.parm(box, ramp), keys.keys,
                                              keys.interpLabels, "/obj/geo1/box1", statePrefix + ramp,
                                              [this](int) { ++hooks; });
        editor->resize(209, 120);
        editor->show();
        canvas = nullptr;
        for (QObject* child : editor->children()) {
            if (auto* found = dynamic_cast<RampCanvas*>(child)) {
                canvas = found;
            }
        }
        EXPECT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->width(), 209);
        return *canvas;
    }
};

TEST_F(RampCanvasTest, FloatMarkersHitWithinSixPixels) {
    RampCanvas& c = build("lift");
    EXPECT_EQ(c.height(), 72);
    struct Case {
        QPointF point;
        int key;
    };
    // Each direction is tested by itself, and 6 still hits: {60, 61} is 6 off in both x and y,
    // about 8.5 in a straight line, and hits, while 7 off in one direction misses.
    for (const Case& hit : {Case{{54, 67}, 0}, Case{{60, 61}, 0}, Case{{61, 67}, -1}, Case{{54, 60}, -1},
                            Case{{154, 4}, 1}, Case{{100, 30}, -1}}) {
        EXPECT_EQ(c.keyAt(hit.point), hit.key) << hit.point.x() << "," << hit.point.y();
    }
    setKey("lift", 2, 0.25, 0.0);
    EXPECT_EQ(build("lift").keyAt({54, 67}), 1);  // the later key lies on top
}

TEST_F(RampCanvasTest, ValuesAboveOneStretchTheAxis) {
    setKey("lift", 1, 0.25, 1.0);
    EXPECT_EQ(build("lift").keyAt({54, 4}), 0);
    setKey("lift", 2, 0.75, 2.0);
    RampCanvas& c = build("lift");
    // The axis now runs 0..2, so value 1 falls halfway, at 67 - 63 / 2 = 35.5, and value 2 takes
    // the top.
    EXPECT_EQ(c.keyAt({54, 35.5}), 0);
    EXPECT_EQ(c.keyAt({154, 4}), 1);
}

TEST_F(RampCanvasTest, DragKeepsItsRangeUntilRelease) {
    setKey("lift", 2, 0.75, 2.0);
    RampCanvas& c = build("lift");
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(154, 4));
    EXPECT_EQ(editor->selected(), 1);
    QTest::mouseMove(&c, QPoint(104, 51));
    // The range from the press, 2, still applies: 16 px above the base give 2 * 16 / 63 = 0.508.
    EXPECT_NEAR(floatOf("lift2value"), 2 * (67 - 51) / 63.0, 1e-5);
    EXPECT_FLOAT_EQ(floatOf("lift2pos"), 0.5f);
    EXPECT_EQ(c.keyAt({104, 51}), 1);  // still drawn on the 0..2 axis
    EXPECT_EQ(editor->keys().size(), 2u);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(104, 51));
    // With the range back at 1 the same value is drawn at 67 - 0.508 * 63 = 35 instead of 51.
    const double y = 67 - floatOf("lift2value") * 63;
    EXPECT_EQ(c.keyAt({104, y}), 1);  // back on the 0..1 axis
    EXPECT_GE(hooks, 1);

    // A drag across the other key keeps both keys' places in the list.
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(104, int(y)));
    // x 14 is position (14 - 4) / 200 = 0.05, left of the other key at 0.25.
    QTest::mouseMove(&c, QPoint(14, 60));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(14, 60));
    EXPECT_LT(editor->keys()[1].pos, editor->keys()[0].pos);
    EXPECT_EQ(editor->keys()[1].instance, 2);
}

TEST_F(RampCanvasTest, ClickOnEmptySpaceAddsAKey) {
    RampCanvas& c = build("lift");
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(104, 30));
    EXPECT_EQ(count("lift"), 3);
    EXPECT_FLOAT_EQ(floatOf("lift3pos"), 0.5f);
    // The new key takes the curve's value midway between 0 and 1; the clicked height would have
    // given (67 - 30) / 63 = 0.587.
    EXPECT_FLOAT_EQ(floatOf("lift3value"), 0.5f);
    // The next editor selects the new key; with the button already up, its drag is dropped.
    RampCanvas& next = build("lift");
    EXPECT_EQ(editor->selected(), 2);
    QTest::mouseMove(&next, QPoint(30, 30));
    EXPECT_FLOAT_EQ(floatOf("lift3pos"), 0.5f);
}

TEST_F(RampCanvasTest, ColourMarkersAndStrip) {
    setKey("tint", 1, 0.5, 0);
    setKey("tint", 2, 0.5625, 0);  // x 104 and 116.25
    RampCanvas& c = build("tint");
    EXPECT_EQ(c.height(), 32);
    // The point is 6.125 px from each marker, so colour markers reach a little further than float
    // ones; 7.25 px, at x 123.5, is a miss.
    EXPECT_EQ(c.keyAt({110.125, 25}), 0);  // equally near both: the lower index
    EXPECT_EQ(c.keyAt({117, 20}), 1);
    EXPECT_EQ(c.keyAt({123.5, 25}), -1);
    EXPECT_EQ(c.keyAt({104, 19}), -1);
    // Directly above the first marker but on the strip, so the click adds a key instead of
    // grabbing the marker.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(104, 10));
    EXPECT_EQ(count("tint"), 3);
}

TEST_F(RampCanvasTest, DraggingAColourMarkerDownRemovesIt) {
    setKey("tint", 1, 0.5, 0);
    setKey("tint", 2, 0.9, 0);
    RampCanvas& c = build("tint");
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(104, 25));
    QTest::mouseMove(&c, QPoint(104, 62));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(104, 62));
    EXPECT_EQ(count("tint"), 1);
    // The remaining key is now instance 1, at x 6 + 0.9 * 196 = 182.4. As the last key it cannot
    // be removed, so the same pull downwards just moves it sideways.
    RampCanvas& last = build("tint");
    QTest::mousePress(&last, Qt::LeftButton, {}, QPoint(182, 25));
    QTest::mouseMove(&last, QPoint(30, 62));
    QTest::mouseRelease(&last, Qt::LeftButton, {}, QPoint(30, 62));
    EXPECT_EQ(count("tint"), 1);
    EXPECT_NEAR(floatOf("tint1pos"), 24 / 196.0, 1e-5);
}

TEST_F(RampCanvasTest, RightClickMenuAndDeleteKeys) {
    RampCanvas& c = build("lift");
    // No driver waits here: a right click away from the markers opens no menu and leaves the
    // selection alone.
    QTest::mouseClick(&c, Qt::RightButton, {}, QPoint(100, 30));
    EXPECT_EQ(editor->selected(), 0);
    bool enabled = false;
    {
        // The driver has to exist before the click, as its timer finds the menu once it is open.
        // The enclosing block ends its life before the next driver is made.
        PopupDriver dismiss([&](QMenu* menu) {
            enabled = menu->actions().value(0)->isEnabled();
            return nullptr;
        });
        QTest::mouseClick(&c, Qt::RightButton, {}, QPoint(154, 4));
        EXPECT_TRUE(dismiss.opened());
    }
    EXPECT_TRUE(enabled);
    EXPECT_EQ(editor->selected(), 1);
    EXPECT_EQ(count("lift"), 2);
    {
        // Action 0 removes the clicked key, here the first, and leaves the one at (154, 4).
        PopupDriver remove([](QMenu* menu) { return menu->actions().value(0); });
        QTest::mouseClick(&c, Qt::RightButton, {}, QPoint(54, 67));
        EXPECT_TRUE(remove.opened());
    }
    EXPECT_EQ(count("lift"), 1);
    RampCanvas& one = build("lift");
    // The last key withstands Backspace, and its menu action is disabled, so choosing that below
    // changes nothing either.
    QTest::keyClick(&one, Qt::Key_Backspace);
    EXPECT_EQ(count("lift"), 1);
    {
        PopupDriver dismiss([&](QMenu* menu) {
            enabled = menu->actions().value(0)->isEnabled();
            return menu->actions().value(0);
        });
        QTest::mouseClick(&one, Qt::RightButton, {}, QPoint(154, 4));
    }
    EXPECT_FALSE(enabled);
    EXPECT_EQ(count("lift"), 1);
    // A second key makes removal possible again, and the rebuilt editor knows of both keys before
    // Delete is pressed.
    editor->addKey(0.5, false);
    RampCanvas& two = build("lift");
    QTest::keyClick(&two, Qt::Key_Delete);
    EXPECT_EQ(count("lift"), 1);
}

TEST_F(RampCanvasTest, PaintsMarkersAndStrip) {
    RampCanvas& c = build("lift");
    editor->select(1);
    QImage image = c.grab().toImage();
    EXPECT_EQ(image.pixelColor(154, 4), QColor(255, 160, 40));
    EXPECT_EQ(image.pixelColor(54, 67), QColor(235, 235, 235));
    EXPECT_EQ(image.pixelColor(1, 40), QColor(42, 42, 42));

    setFloat("tint1c", 1.0, 0);
    setFloat("tint1c", 0.0, 1);
    setFloat("tint1c", 0.0, 2);
    setKey("tint", 1, 0.0, 0);
    setKey("tint", 2, 1.0, 0);
    setFloat("tint2c", 0.0, 0);
    setFloat("tint2c", 0.0, 1);
    setFloat("tint2c", 1.0, 2);
    RampCanvas& strip = build("tint");
    image = strip.grab().toImage();
    // Two pixels in from the strip's edge a linear blend is already 2 / 196, about 1 percent,
    // blue, so the limits allow for a small mix. x 8 also keeps clear of the selection line at x
    // 6.
    const QColor left = image.pixelColor(8, 10);
    const QColor right = image.pixelColor(201, 10);
    EXPECT_TRUE(left.red() > 245 && left.green() == 0 && left.blue() < 10) << left.name().toStdString();
    EXPECT_TRUE(right.blue() > 245 && right.green() == 0 && right.red() < 10) << right.name().toStdString();
    EXPECT_GT(image.pixelColor(6, 10).green(), 40);  // the selected key's orange line over the red
    EXPECT_EQ(image.pixelColor(100, 30), QColor(42, 42, 42));
}

}  // namespace
