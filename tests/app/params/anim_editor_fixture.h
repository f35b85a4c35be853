// A real engine session with a Box whose channels the tests key through the C API, and a
// curve view sized so that its plot coordinates are known.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <QApplication>
#include <QList>
#include <QString>

#include "params/anim.h"
#include "params/curve_view.h"
#include "parm_test_session.h"

// Builds the session and one box for each test, looks up the ids of three of its parameters and
// records what the two Anim hooks report: edits counts the edits, requested collects the asked
// times in seconds.
class AnimEditorTest : public ::testing::Test {
protected:
    AnimEditorTest() {
        box = engine.sop("box", "box1");
        engine.setFps(24.0);
        size = engine.parm(box, QStringLiteral("size")).id;
        t = engine.parm(box, QStringLiteral("t")).id;
        scale = engine.parm(box, QStringLiteral("scale")).id;
        Anim::setEditedHook([this](int) { ++edits; });
        Anim::setTimeHook([this](double seconds) { requested.append(seconds); });
    }
    ~AnimEditorTest() override {
        // The hooks are global and their lambdas hold this fixture's address, so they must be
        // emptied before it goes.
        Anim::setEditedHook({});
        Anim::setTimeHook({});
    }

    // A bezier key with automatic slopes off and flat, tied slopes.
    static ZV_KeyframeEx key(double time, double value, int function = ZV_KEYFRAME_BEZIER) {
        // Starts from the engine's defaults; what is not set here, such as the slopes and the
        // ties, keeps them. inValue equals value, so the curve does not jump at the key.
        ZV_KeyframeEx k = zvKeyframeEx_Create();
        k.time = time;
        k.value = value;
        k.inValue = value;
        k.autoSlope = 0;
        k.accel = 0.5;
        k.inAccel = 0.5;
        k.function = function;
        return k;
    }

    void setKeys(int parm, int component, const QList<ZV_KeyframeEx>& keys) {
        // A failed ASSERT leaves only this helper, and the test goes on with its next line.
        ASSERT_EQ(zvSetAnimCurveEx(engine.id(), box, parm, component, keys.constData(),
                                   static_cast<int32_t>(keys.size())),
                  0);
    }

    QList<ZV_KeyframeEx> keysOf(int parm, int component) {
        return Anim::keys(engine.id(), box, parm, component);
    }

    // A shown view of 600 x 324 (plot 544 x 300) over the box's channels.
    Anim::CurveView& view(const QList<std::pair<int, int>>& channels) {
        curveView.session = engine.id();
        curveView.node = box;
        curveView.curves.clear();
        const QList<Anim::ChannelEntry> all = Anim::channels(engine.id(), box);
        for (const auto& [parm, component] : channels) {
            Anim::CurveView::Curve curve;
            curve.parm = parm;
            curve.component = component;
            curve.color = QColor(230, 90, 90);
            for (const Anim::ChannelEntry& entry : all) {
                curve.integer = entry.parm == parm ? entry.integer : curve.integer;
            }
            curveView.curves.append(curve);
        }
        curveView.resize(600, 324);
        curveView.reloadKeys();
        return curveView;
    }

    // Takes a frame number, not seconds. The point holds for the current ranges and size only, so
    // ask again after either changes.
    QPointF at(double frame, double value) const {
        const Anim::PlotGeometry g = curveView.plot();
        return {g.x(frame), g.y(value)};
    }

    // Declared first so that it is destroyed last, after the curve view that uses its id.
    ParmTestSession engine;
    int box = -1;
    int size = -1;
    int t = -1;
    int scale = -1;
    int edits = 0;
    QList<double> requested;
    Anim::CurveView curveView;
};
