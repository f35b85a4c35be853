// The curve view on a real session: painting, picking, handles, drags, adding and deleting
// keys, the context menu, framing and zoom, driven by events at plot coordinates.
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "anim_editor_fixture.h"
#include "popup_driver.h"

namespace {

using Anim::CurveView;

// The tests send made-up mouse, wheel, key and context menu events to the curve view, then read
// the keys back from the engine or sample pixels of a grabbed image. A test first writes keys or
// expressions to the engine, then calls view() to load the channels, and only then works out
// positions, because these depend on the current ranges. Key times are in seconds while at() takes
// frames, so at 24 frames per second a key at 1.0 is found at frame 24. The view, its selection
// and the lists and counters of the fixture are shared state that the events change.
class CurveViewTest : public AnimEditorTest {
protected:
    void mouse(QEvent::Type type, QPointF p, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        // This follows Qt's rules: a release reports the buttons still held, here none, while a
        // move names no button of its own but lists the held one.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, p, curveView.mapToGlobal(p),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
        // sendEvent returns after the view has handled the event, so the tests can check the
        // result on the next line.
        QApplication::sendEvent(&curveView, &event);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, modifiers);
        mouse(QEvent::MouseMove, to, modifiers);
        mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    void wheel(QPointF p, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt measures the wheel in eighths of a degree, and 120 of them make one ordinary notch.
        QWheelEvent event(p, curveView.mapToGlobal(p), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&curveView, &event);
    }
    // Opens the view's context menu at p and triggers the entry named pick.
    void menu(QPointF p, const QString& pick) {
        // The driver must exist before the event is sent, because the menu opens while the event
        // is being handled.
        PopupDriver driver([&](QMenu* m) -> QAction* {
            for (QAction* action : m->actions()) {
                if (action->text() == pick) {
                    return action;
                }
            }
            return nullptr;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, p.toPoint(), curveView.mapToGlobal(p.toPoint()));
        QApplication::sendEvent(&curveView, &event);
        EXPECT_TRUE(driver.opened());
    }
    QColor pixel(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(y)); }
    double fps() { return 24.0; }
};

TEST_F(CurveViewTest, PaintsTheGridAndTheMessageWithoutCurves) {
    view({});
    const QImage image = curveView.grab().toImage();
    const Anim::PlotGeometry g = curveView.plot();
    // Frame lines every 20 frames, value lines every 0.2 with the zero line lighter.
    const QColor line(56, 56, 56);
    const QColor background(38, 38, 38);
    // The line's position is seldom a whole pixel, so it may be drawn on either neighbouring
    // column.
    const bool at20 =
        pixel(image, std::floor(g.x(20)), 250) == line || pixel(image, std::ceil(g.x(20)), 250) == line;
    EXPECT_TRUE(at20);
    // Frame 10 and value 0.1 lie halfway between grid lines, so a step that is too fine would show
    // up here.
    EXPECT_EQ(pixel(image, g.x(10), 250), background);
    EXPECT_EQ(pixel(image, 80, g.y(0.0)), QColor(80, 80, 80));
    EXPECT_EQ(pixel(image, 80, g.y(0.2)), line);
    EXPECT_EQ(pixel(image, 80, g.y(0.1)), background);
    EXPECT_EQ(pixel(image, 10, 10), QColor(48, 48, 48));
    bool message = false;
    // The message crosses the zero line, so one pixel row is searched for its glyphs. The line
    // itself is grey 80, and a red above 100 can only come from the text.
    for (int x = 200; x < 450 && !message; ++x) {
        message = image.pixelColor(x, int(g.y(0.0) - 0.0)) != QColor(80, 80, 80) &&
                  image.pixelColor(x, int(g.y(0.0))).red() > 100;
    }
    EXPECT_TRUE(message);
}

TEST_F(CurveViewTest, PaintsCurvesAsTheEngineEvaluatesThem) {
    // The last key is at 100/24 s, which is frame 100, so the flat curve spans the whole default
    // range and can be sampled at frame 50.
    setKeys(size, 0, {key(0.0, -0.5, ZV_KEYFRAME_LINEAR), key(100.0 / 24.0, -0.5)});
    view({{size, 0}});
    const QImage image = curveView.grab().toImage();
    const Anim::PlotGeometry g = curveView.plot();
    // The grid's greys have equal red and green, so the margin of 60 picks out the curve. Two rows
    // either way allow for smoothed edges.
    const auto reddish = [&](double y) {
        bool found = false;
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = pixel(image, g.x(50), y + dy);
            found = found || c.red() > c.green() + 60;
        }
        return found;
    };
    EXPECT_TRUE(reddish(g.y(-0.5)));
    EXPECT_FALSE(reddish(g.y(0.0)));
}

TEST_F(CurveViewTest, PaintsASlopedCurveWithoutGaps) {
    setKeys(size, 0, {key(0.0, -0.5, ZV_KEYFRAME_LINEAR), key(100.0 / 24.0, 0.5)});
    view({{size, 0}});
    const QImage image = curveView.grab().toImage();
    const Anim::PlotGeometry g = curveView.plot();
    // Every column between the keys' markers holds the curve within two pixels of its value.
    for (int x = int(g.x(0)) + 5; x < int(g.x(100)) - 5; ++x) {
        // The curve climbs from -0.5 to 0.5 over 100 frames, so frame 25 should give -0.25. The
        // half pixel takes the middle of the column.
        const double y = g.y(-0.5 + g.frame(x + 0.5) / 100.0);
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            const QColor c = image.pixelColor(x, int(std::round(y)) + dy);
            found = c.red() > c.green() + 60;
        }
        ASSERT_TRUE(found) << x;
    }
}

TEST_F(CurveViewTest, PaintsKeyMarkersInListOrderWithTheirSelectionColours) {
    // With its value untied this key has two values at one time, 0.5 going out and -0.5 coming in,
    // and so gets a second circle.
    ZV_KeyframeEx loose = key(2.0, 0.5);
    loose.tieValue = 0;
    loose.inValue = -0.5;
    setKeys(size, 0, {key(1.0, 0.0), loose, key(3.0, 0.0)});
    setKeys(size, 1, {key(1.0, 0.5), key(3.0, 0.5)});
    view({{size, 0}, {size, 1}});
    const QColor green(100, 210, 100);
    curveView.curves[1].color = green;
    // A reference is the curve's index and then the key's, so this selects the loose key at frame
    // 48.
    curveView.selection = {{0, 1}};
    const QImage image = curveView.grab().toImage();
    const QColor selected(255, 230, 60);
    const QColor fill(30, 30, 30);
    // The outline lies 3 to 4 pixels from the centre. One matching side is enough, since the
    // fraction lost in rounding the centre shifts the circle by up to a pixel.
    const auto ringHas = [&](QPointF centre, const QColor& colour) {
        for (int dx = 3; dx <= 4; ++dx) {
            if (image.pixelColor(int(centre.x()) + dx, int(centre.y())) == colour ||
                image.pixelColor(int(centre.x()) - dx, int(centre.y())) == colour) {
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(pixel(image, at(24, 0.0).x(), at(24, 0.0).y()), fill);
    EXPECT_TRUE(ringHas(at(24, 0.0), QColor(230, 90, 90)));
    // The selected key and its in-value circle, then the next key back in the curve's colour.
    EXPECT_EQ(pixel(image, at(48, 0.5).x(), at(48, 0.5).y()), selected);
    EXPECT_EQ(pixel(image, at(48, -0.5).x(), at(48, -0.5).y()), selected);
    EXPECT_EQ(pixel(image, at(72, 0.0).x(), at(72, 0.0).y()), fill);
    EXPECT_TRUE(ringHas(at(72, 0.0), QColor(230, 90, 90)));
    EXPECT_EQ(pixel(image, at(24, 0.5).x(), at(24, 0.5).y()), fill);
    EXPECT_TRUE(ringHas(at(24, 0.5), green));
    EXPECT_TRUE(ringHas(at(72, 0.5), green));
}

TEST_F(CurveViewTest, HitKeyPrefersTheLastCurve) {
    setKeys(size, 0, {key(1.0, 0.0)});
    setKeys(size, 1, {key(1.0, 0.0), key(2.0, 0.5)});
    view({{size, 0}, {size, 1}});
    // Both curves have a key at this point, and the later one wins. The offset (6, -6) is about
    // 8.5 pixels long and still hits, while (8, 0) misses, so the reach is measured per axis and
    // not as a distance.
    const std::optional<CurveView::KeyRef> hit = curveView.hitKey(at(24, 0.0) + QPointF(6, -6));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, (CurveView::KeyRef{1, 0}));
    EXPECT_EQ(curveView.hitKey(at(48, 0.5)), (CurveView::KeyRef{1, 1}));
    EXPECT_FALSE(curveView.hitKey(at(24, 0.0) + QPointF(8, 0)).has_value());
}

TEST_F(CurveViewTest, HandlesFollowTheSegmentFunctions) {
    setKeys(
        size, 0,
        {key(0.0, 0.0, ZV_KEYFRAME_LINEAR), key(1.0, 0.0), key(2.0, 0.0, ZV_KEYFRAME_CUBIC), key(3.0, 0.0)});
    view({{size, 0}});
    // Side 0 is the in-side and side 1 the out-side. The shape of an in-side comes from the key
    // before it, which is why key 1 has no in-handle after a linear key.
    EXPECT_FALSE(curveView.handlePosition(0, 0, 1).has_value());  // linear segment
    EXPECT_FALSE(curveView.handlePosition(0, 1, 0).has_value());  // the linear key's next in-side
    EXPECT_FALSE(curveView.handlePosition(0, 0, 0).has_value());  // first key
    EXPECT_FALSE(curveView.handlePosition(0, 3, 1).has_value());  // last key
    const Anim::PlotGeometry g = curveView.plot();
    // Bezier: 0.5 s along a flat slope.
    const std::optional<QPointF> bezier = curveView.handlePosition(0, 1, 1);
    ASSERT_TRUE(bezier.has_value());
    // Half a second is 12 frames, so the handle is 12 times the pixels per frame to the right of
    // its key.
    EXPECT_NEAR(bezier->x() - g.x(24), 0.5 * 24 * g.ppf, 1e-9);
    EXPECT_NEAR(bezier->y(), g.y(0.0), 1e-9);
    // Cubic keys, and the in-side after a cubic key, have 40-pixel handles.
    for (const auto& [k, side] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{3, 0}}) {
        const std::optional<QPointF> handle = curveView.handlePosition(0, k, side);
        ASSERT_TRUE(handle.has_value()) << k << side;
        // In-handles point left and out-handles right, so only the distance is compared.
        EXPECT_NEAR(std::abs(handle->x() - g.x(24.0 * k)), 40.0, 1e-9) << k << side;
    }
}

TEST_F(CurveViewTest, AnOutHandlePulledLeftGivesTheShortestTime) {
    setKeys(size, 0, {key(1.0, 0.0), key(2.0, 0.5)});
    view({{size, 0}});
    curveView.selection = {{0, 0}};
    const QPointF handle = *curveView.handlePosition(0, 0, 1);
    mouse(QEvent::MouseButtonPress, handle);
    EXPECT_EQ(curveView.dragMode(), CurveView::DragMode::MoveHandle);
    // Frame 10 is left of the key at frame 24, where an out-handle would need a negative time. The
    // time is held at 1e-4 s instead, so a rise of 0.5 gives a slope of 5000 and a length of about
    // 0.5.
    mouse(QEvent::MouseMove, at(10, 0.5));
    mouse(QEvent::MouseButtonRelease, at(10, 0.5));
    const ZV_KeyframeEx k = keysOf(size, 0)[0];
    EXPECT_NEAR(k.slope, 0.5 / 1e-4, 1e-3);
    EXPECT_NEAR(k.accel, std::hypot(1e-4, 0.5), 1e-9);
    EXPECT_EQ(k.autoSlope, 0);
    EXPECT_DOUBLE_EQ(k.inSlope, k.slope);  // tied
    EXPECT_GE(edits, 1);
}

TEST_F(CurveViewTest, KeyDragsMoveWholeFramesAndNeverPassANeighbour) {
    setKeys(size, 0, {key(0.0, 0.0), key(1.0, 0.0), key(2.0, 0.0)});
    view({{size, 0}});
    const QPointF start = at(24, 0.0).toPoint();
    mouse(QEvent::MouseButtonPress, start);
    ASSERT_EQ(curveView.selection, (QList<CurveView::KeyRef>{{0, 1}}));
    // The offset counts from the press and is rounded to whole frames: 3.4 frames become 3, which
    // puts the key at frame 27.
    mouse(QEvent::MouseMove, start + QPointF(3.4 * curveView.plot().ppf, 0));
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[1].time, 1.0 + 3.0 / 24.0);
    // Thirty frames would put the key at 54, past its neighbour at 48. The move is refused as a
    // whole and not cut short, so the key stays at 27, where the previous move left it.
    mouse(QEvent::MouseMove, start + QPointF(30 * curveView.plot().ppf, 0));
    mouse(QEvent::MouseButtonRelease, start + QPointF(30 * curveView.plot().ppf, 0));
    const QList<ZV_KeyframeEx> keys = keysOf(size, 0);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_DOUBLE_EQ(keys[1].time, 1.0 + 3.0 / 24.0);
    EXPECT_DOUBLE_EQ(keys[1].value, 0.0);
    EXPECT_EQ(curveView.dragMode(), CurveView::DragMode::Idle);
}

TEST_F(CurveViewTest, ShiftDragsKeepToOneAxis) {
    const struct {
        QPointF move;
        bool timeChanges;
        bool valueChanges;
    } cases[] = {{{30, 10}, true, false}, {{30, 30}, false, true}, {{10, 30}, false, true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh key, since the drag before it has moved the old one.
        setKeys(size, 0, {key(1.0, 0.0)});
        view({{size, 0}});
        const QPointF start = at(24, 0.0).toPoint();
        drag(start, start + c.move, Qt::ShiftModifier);
        const ZV_KeyframeEx k = keysOf(size, 0)[0];
        EXPECT_EQ(k.time != 1.0, c.timeChanges) << c.move.x() << "," << c.move.y();
        EXPECT_EQ(k.value != 0.0, c.valueChanges) << c.move.x() << "," << c.move.y();
    }
}

TEST_F(CurveViewTest, IntegerChannelsStayWholeAndCarryTheInValue) {
    const int divrate = engine.parm(box, QStringLiteral("divrate")).id;
    ZV_KeyframeEx k = key(1.0, 4.0);
    k.tieValue = 0;
    k.inValue = 3.0;
    setKeys(divrate, 0, {k});
    view({{divrate, 0}});
    curveView.setRanges({0, 100, 0, 10});
    const QPointF start = at(24, 4.0).toPoint();
    // Screen y grows downwards, so subtracting moves up. The 0.67 is rounded to a whole step of 1,
    // and both values take that same step: 4 becomes 5 and the in-value 3 becomes 4.
    drag(start, start - QPointF(0, 20));  // 0.67 up
    const ZV_KeyframeEx moved = keysOf(divrate, 0)[0];
    EXPECT_DOUBLE_EQ(moved.value, 5.0);
    EXPECT_DOUBLE_EQ(moved.inValue, 4.0);
}

TEST_F(CurveViewTest, DoubleClickAddsOnTheNearestCurveOnly) {
    // One curve: the key goes to it at the pointer, however far from its line.
    view({{size, 0}});
    // The time snaps to the nearest frame, 10.3 to 10, while the value is taken from the pointer
    // unrounded.
    mouse(QEvent::MouseButtonDblClick, at(10.3, -0.5));
    QList<ZV_KeyframeEx> keys = keysOf(size, 0);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_DOUBLE_EQ(keys[0].time, 10.0 / 24.0);
    EXPECT_NEAR(keys[0].value, -0.5, 1e-9);
    EXPECT_EQ(curveView.selection, (QList<CurveView::KeyRef>{{0, 0}}));
    EXPECT_EQ(edits, 1);
    // Two flat curves 50 px apart: only within 10 px of one of them; never in the strip.
    zvRemoveParmExpression(engine.id(), box, size, 0);
    // With the range 0 to 2 set below, one unit is 150 pixels high, so adding 50/150 raises this
    // curve 50 pixels above 1.0.
    const float y = 1.0f + 50.0f / 150.0f;
    zvSetParmFloatValues(engine.id(), box, &y, engine.parm(box, QStringLiteral("size")).floatValueStart + 1,
                         1);
    view({{size, 0}, {size, 1}});
    curveView.setRanges({0, 100, 0, 2});
    // Halfway between the curves the pointer is 25 pixels from both, too far to choose either.
    mouse(QEvent::MouseButtonDblClick, at(50, 1.0) + QPointF(0, -25));
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0) + Anim::keyCount(engine.id(), box, size, 1), 0);
    mouse(QEvent::MouseButtonDblClick, QPointF(at(50, 0).x(), 10));
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0) + Anim::keyCount(engine.id(), box, size, 1), 0);
    // The pointer is 8 pixels below the upper curve and 42 above the lower one, so only the upper
    // one gets a key.
    mouse(QEvent::MouseButtonDblClick, at(50, y) + QPointF(0, 8));
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0), 0);
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 1), 1);
}

TEST_F(CurveViewTest, CtrlClickAddsAKeyAtOnce) {
    setKeys(size, 0, {key(1.0, 0.0)});
    view({{size, 0}});
    // Frame 47.6 snaps to 48, which is 2.0 s. The key is added on the press, and the mode stays
    // Idle, so moving the mouse before the release does not drag it.
    mouse(QEvent::MouseButtonPress, at(47.6, 0.5), Qt::ControlModifier);
    EXPECT_EQ(curveView.dragMode(), CurveView::DragMode::Idle);
    mouse(QEvent::MouseButtonRelease, at(47.6, 0.5), Qt::ControlModifier);
    const QList<ZV_KeyframeEx> keys = keysOf(size, 0);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_DOUBLE_EQ(keys[1].time, 2.0);
    EXPECT_NEAR(keys[1].value, 0.5, 1e-9);
    EXPECT_EQ(curveView.selection, (QList<CurveView::KeyRef>{{0, 1}}));
}

TEST_F(CurveViewTest, FrameAllSkipsInfiniteValues) {
    ASSERT_EQ(zvSetParmExpression(engine.id(), box, "1/0", t, 0), 0);
    view({{t, 0}});
    curveView.frameAll();
    double value = 0.0;
    const double time = 1.0;
    zvGetAnimCurveValues(engine.id(), box, t, 0, &time, &value, 1);
    // This guards the test itself: if the engine gave a finite value here, the ranges checked
    // below would prove nothing.
    ASSERT_TRUE(std::isinf(value));
    // With no finite value left, the view falls back to -1 to 1 and adds 12 percent of that
    // height, 0.24, at each end.
    EXPECT_NEAR(curveView.ranges().vLo, -1.24, 1e-9);
    EXPECT_NEAR(curveView.ranges().vHi, 1.24, 1e-9);
    EXPECT_FALSE(curveView.grab().toImage().isNull());
}

TEST_F(CurveViewTest, ThePressInTheStripAsksForTheNearestWholeFrame) {
    view({});
    mouse(QEvent::MouseButtonPress, QPointF(at(12.4, 0).x(), 10));
    mouse(QEvent::MouseMove, QPointF(at(35.6, 0).x(), 12));
    mouse(QEvent::MouseButtonRelease, QPointF(at(35.6, 0).x(), 12));
    // The press rounds 12.4 to 12 and the move rounds 35.6 to 36, both passed on in seconds. The
    // release asks for nothing more.
    EXPECT_EQ(requested, (QList<double>{12.0 / 24.0, 36.0 / 24.0}));
}

TEST_F(CurveViewTest, DeletingTheLastKeyLeavesTheChannelUnanimated) {
    setKeys(size, 0, {key(1.0, 0.5)});
    view({{size, 0}});
    // Delete acts on the selection, so the key has to be clicked first.
    mouse(QEvent::MouseButtonPress, at(24, 0.5));
    mouse(QEvent::MouseButtonRelease, at(24, 0.5));
    QTest::keyClick(&curveView, Qt::Key_Delete);
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0), 0);
    EXPECT_TRUE(curveView.curves[0].keys.isEmpty());
    EXPECT_TRUE(curveView.selection.isEmpty());
    // The channel keeps the deleted key's value as its plain value and does not jump back to a
    // default.
    EXPECT_FLOAT_EQ(engine.floatValue(box, engine.parm(box, QStringLiteral("size")).floatValueStart), 0.5f);
}

TEST_F(CurveViewTest, RubberBandAndShiftClickSelect) {
    setKeys(size, 0, {key(1.0, 0.0), key(2.0, 0.5), key(3.0, 0.0)});
    view({{size, 0}});
    // The band covers frames 10 to 60, so it takes the keys at 24 and 48 and leaves the one at 72,
    // which the shift-click then adds.
    drag(at(10, 0.9), at(60, -0.9));
    EXPECT_EQ(curveView.selection, (QList<CurveView::KeyRef>{{0, 0}, {0, 1}}));
    mouse(QEvent::MouseButtonPress, at(72, 0.0), Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, at(72, 0.0), Qt::ShiftModifier);
    EXPECT_EQ(curveView.selection.size(), 3);
    // A plain click on an empty spot clears the selection.
    mouse(QEvent::MouseButtonPress, at(90, 0.9));
    mouse(QEvent::MouseButtonRelease, at(90, 0.9));
    EXPECT_TRUE(curveView.selection.isEmpty());
}

TEST_F(CurveViewTest, TieAndUntieSlopesFromTheMenu) {
    ZV_KeyframeEx k = key(1.0, 0.5);
    k.tieValue = 0;
    k.inValue = 0.25;
    k.slope = 2.0;
    k.inSlope = -1.0;
    setKeys(size, 0, {k});
    view({{size, 0}});
    // Untying clears the slope and length ties and the automatic slope, and leaves the split value
    // as it was.
    menu(at(24, 0.5), QStringLiteral("Untie Slopes"));
    ZV_KeyframeEx untied = keysOf(size, 0)[0];
    EXPECT_EQ(untied.tieValue, 0);
    EXPECT_EQ(untied.tieSlope, 0);
    EXPECT_EQ(untied.tieAccel, 0);
    EXPECT_EQ(untied.autoSlope, 0);
    // Tying joins the value as well: the in-value goes from 0.25 to the key's own 0.5, and the
    // in-slope takes over the out-slope.
    menu(at(24, 0.5), QStringLiteral("Tie Slopes"));
    const ZV_KeyframeEx tied = keysOf(size, 0)[0];
    EXPECT_EQ(tied.tieValue, 1);
    EXPECT_DOUBLE_EQ(tied.inValue, 0.5);
    EXPECT_DOUBLE_EQ(tied.inSlope, tied.slope);
    menu(at(24, 0.5), QStringLiteral("Flatten Slopes"));
    EXPECT_DOUBLE_EQ(keysOf(size, 0)[0].slope, 0.0);
}

TEST_F(CurveViewTest, FrameAllFitsKeysOrTheTimeline) {
    setKeys(size, 0, {key(10.0 / 24.0, 0.0), key(10.5 / 24.0, 1.0)});
    view({{size, 0}});
    curveView.frameAll();
    // The keys are only half a frame apart, so 5 frames are added on both sides, giving 5 to 15.5.
    // The margin is then 6 percent of that wider span.
    EXPECT_NEAR(curveView.ranges().fLo, 5.0 - 0.06 * 10.5, 1e-9);
    EXPECT_NEAR(curveView.ranges().fHi, 15.5 + 0.06 * 10.5, 1e-9);
    EXPECT_LT(curveView.ranges().vLo, 0.0);
    EXPECT_GT(curveView.ranges().vHi, 1.0);
    view({{t, 0}});
    curveView.frameAll();
    // Channel t has no keys, so the span comes from the timeline: 4 s at 24 frames per second are
    // 96 frames.
    EXPECT_NEAR(curveView.ranges().fLo, -0.06 * 96, 1e-9);
    EXPECT_NEAR(curveView.ranges().fHi, 96 + 0.06 * 96, 1e-9);
    EXPECT_NEAR(curveView.ranges().vLo, -1.0 - 0.24, 1e-9);  // flat 0 widened by 1
    EXPECT_NEAR(curveView.ranges().vHi, 1.0 + 0.24, 1e-9);
}

// Without keys the frame span runs between the timeline's two ends, whichever comes first.
TEST_F(CurveViewTest, FrameAllWithoutKeysSpansTheTimelineInEitherOrder) {
    // The options hold the rate, the start and the end in seconds. With -5 counted as 24, a start
    // of 3 and an end of 1 give frames 24 to 72. An empty span at frame 24 gets 5 frames on both
    // sides, 19 to 29.
    const struct {
        const char* what;
        ZV_TimelineOptions timeline;
        double first;
        double last;
    } cases[] = {
        {"in order", {24, 0, 4}, 0, 96},
        {"end before start", {24, 4, 0}, 0, 96},
        {"end before zero", {24, 3, -1}, -24, 72},
        {"a rate that is not positive counts as 24", {-5, 3, 1}, 24, 72},
        {"an empty span is widened", {0, 1, 1}, 19, 29},
    };
    view({{t, 0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the engine's timeline changes between cases. The view is not loaded again, so
        // frameAll has to read the options afresh on each call.
        ASSERT_EQ(zvSetTimelineOptions(engine.id(), &c.timeline), 0);
        curveView.frameAll();
        const double span = c.last - c.first;
        EXPECT_NEAR(curveView.ranges().fLo, c.first - 0.06 * span, 1e-9);
        EXPECT_NEAR(curveView.ranges().fHi, c.last + 0.06 * span, 1e-9);
    }
}

TEST_F(CurveViewTest, WheelZoomsAboutThePointer) {
    view({{size, 0}});
    const QPointF p = at(50, 0.0);
    // Shift zooms the values alone and Ctrl the frames alone, by a factor of 1.15 per notch. The
    // other axis must keep its exact range.
    wheel(p, 1, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(curveView.ranges().fLo, 0.0);
    EXPECT_DOUBLE_EQ(curveView.ranges().fHi, 100.0);
    EXPECT_NEAR(curveView.ranges().vHi - curveView.ranges().vLo, 2.0 / 1.15, 1e-9);
    wheel(p, 1, Qt::ControlModifier);
    EXPECT_NEAR(curveView.ranges().fHi - curveView.ranges().fLo, 100.0 / 1.15, 1e-9);
    EXPECT_NEAR(curveView.ranges().vHi - curveView.ranges().vLo, 2.0 / 1.15, 1e-9);
    // Far in and far out, the view still paints and returns.
    for (int direction : {1, -1}) {
        for (int i = 0; i < 400; ++i) {
            // Unlimited, 400 notches would scale by about 10 to the power of 24, far more than
            // doubles can resolve around frame 50. The zoom must stop before the two ends of the
            // range meet. The point is worked out anew each time because the ranges move under it.
            wheel(at(50, 1.0), direction);
        }
        EXPECT_FALSE(curveView.grab().toImage().isNull());
        EXPECT_LT(curveView.ranges().fLo, curveView.ranges().fHi);
    }
}

}  // namespace
