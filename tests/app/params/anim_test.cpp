/*
 * Checks the functions that read and write the animation of a node: rate and time, key state, key
 * times, channel list and whole curves. Each AnimTest opens its own session with one box, writes
 * keys through the C API or Anim::setKeys and reads them back through Anim. Unknown sessions,
 * nodes and parameters are tried along the way and must give a fallback or an empty result. The
 * last two tests need no session, since one searches a plain list and the other deals with hooks
 * that are global and therefore have to be cleared after use.
 */
#include "params/anim.h"

#include <gtest/gtest.h>

#include "parm_test_session.h"

namespace {

class AnimTest : public ::testing::Test {
protected:
    // The order of these three matters: each initialiser uses the members above it.
    ParmTestSession engine;
    int box = engine.sop("box", "box1");
    int size = engine.parm(box, "size").id;

    void key(int parm, int component, double time) { zvAddKeyframe(engine.id(), box, parm, component, time); }
    ZV_KeyframeEx makeKey(double time, double value, bool autoSlope) {
        ZV_KeyframeEx key = zvKeyframeEx_Create();
        key.time = time;
        key.value = value;
        key.autoSlope = autoSlope ? 1 : 0;
        // A marker value: finding 5.0 again after a write shows that the slope was kept, anything
        // else that it was recomputed.
        key.slope = 5.0;
        return key;
    }
};

// The session starts at 60 frames per second. A rate of zero or less, or an unknown session, reads
// as 24, so callers can divide by it; the time of an unknown session reads as 0.
TEST_F(AnimTest, FrameRateAndTimeFallBack) {
    EXPECT_DOUBLE_EQ(Anim::fps(engine.id()), 60.0);
    engine.setFps(0);
    EXPECT_DOUBLE_EQ(Anim::fps(engine.id()), 24.0);
    engine.setFps(-5);
    EXPECT_DOUBLE_EQ(Anim::fps(engine.id()), 24.0);
    EXPECT_DOUBLE_EQ(Anim::fps(9999), 24.0);
    engine.setTime(1.5);
    EXPECT_DOUBLE_EQ(Anim::currentTime(engine.id()), 1.5);
    EXPECT_DOUBLE_EQ(Anim::currentTime(9999), 0.0);
}

// The state is 0 for a component without keys, 1 when it has keys but none at the asked time, and
// 2 when one lies within half a frame.
TEST_F(AnimTest, KeyStateUsesHalfAFrame) {
    ASSERT_GE(size, 0);
    EXPECT_EQ(Anim::keyState(engine.id(), box, size, 0, 1.0), 0);
    key(size, 0, 1.0);
    struct Case {
        double fps;
        double time;
        int state;
    };
    // At 60 fps half a frame is 1/120 s; at 24 fps and when the rate is not positive it is 1/48 s.
    for (const Case& c : {Case{60, 1.008, 2}, Case{60, 1.009, 1}, Case{24, 1.02, 2}, Case{24, 1.021, 1},
                          Case{0, 1.02, 2}, Case{0, 1.021, 1}, Case{-1, 0.9795, 2}, Case{24, 3.0, 1}}) {
        // With the key at 1.0 and 60 fps the limit is 0.00833 s: 1.008 is inside and 1.009
        // outside. At 24 fps it is 0.02083 s, so 1.02 is inside and 1.021 outside. The limit holds
        // before the key too: 0.9795 is 0.0205 s early and still counts.
        engine.setFps(c.fps);
        EXPECT_EQ(Anim::keyState(engine.id(), box, size, 0, c.time), c.state)
            << c.fps << " fps at " << c.time;
    }
    // Keys belong to a single component: the one on component 0 does not show on component 1.
    EXPECT_EQ(Anim::keyState(engine.id(), box, size, 1, 1.0), 0);
    EXPECT_EQ(Anim::keyState(engine.id(), box, 9999, 0, 1.0), 0);
}

TEST_F(AnimTest, NodeKeyTimesCollapseNearDuplicates) {
    EXPECT_TRUE(Anim::nodeKeyTimes(engine.id(), box).isEmpty());
    key(size, 0, 1.0);
    key(size, 1, 1.0000005);
    // This key is 1.2 microseconds from the first but only 0.7 from the second, which was dropped.
    // It stays, so each time is compared with the last one kept and not with the last one seen.
    key(size, 2, 1.0000012);
    const int t = engine.parm(box, "t").id;
    key(t, 0, 0.5);
    key(t, 1, 0.5);
    const QList<double> times = Anim::nodeKeyTimes(engine.id(), box);
    // Five keys on two parameters give three times, in rising order over all parameters and not
    // grouped by them.
    ASSERT_EQ(times.size(), 3);
    EXPECT_DOUBLE_EQ(times[0], 0.5);
    EXPECT_DOUBLE_EQ(times[1], 1.0);
    EXPECT_DOUBLE_EQ(times[2], 1.0000012);
    EXPECT_TRUE(Anim::nodeKeyTimes(engine.id(), 9999).isEmpty());
}

TEST_F(AnimTest, ChannelsListKeyableComponents) {
    const QList<Anim::ChannelEntry> channels = Anim::channels(engine.id(), box);
    const ZV_ParmInfo t = engine.parm(box, "t");
    const ZV_ParmInfo scale = engine.parm(box, "scale");
    int seen = 0;
    for (const Anim::ChannelEntry& entry : channels) {
        const ZV_ParmInfo record = engine.parm(box, entry.name);
        EXPECT_TRUE(record.type == ZV_PARMTYPE_INT || record.type == ZV_PARMTYPE_TOGGLE ||
                    record.type == ZV_PARMTYPE_FLOAT || record.type == ZV_PARMTYPE_COLOR)
            << entry.name.toStdString();
        EXPECT_EQ(entry.integer, record.type == ZV_PARMTYPE_INT || record.type == ZV_PARMTYPE_TOGGLE);
        if (entry.parm == t.id) {
            // Components of a vector get a letter after the name, tx to tz, while a single value
            // such as scale keeps the bare name.
            EXPECT_EQ(entry.label, QString("t") + QString("xyz")[entry.component]);
            ++seen;
        }
        if (entry.parm == scale.id) {
            EXPECT_EQ(entry.label, "scale");
            EXPECT_EQ(entry.component, 0);
            ++seen;
        }
    }
    // Three components of t and the one of scale.
    EXPECT_EQ(seen, 4);
    for (int i = 1; i < channels.size(); ++i) {
        // Parameters come in rising id order, and within one the components follow each other
        // without a gap.
        const bool ordered = channels[i - 1].parm < channels[i].parm ||
                             (channels[i - 1].parm == channels[i].parm &&
                              channels[i - 1].component + 1 == channels[i].component);
        EXPECT_TRUE(ordered) << i;
    }
    EXPECT_TRUE(Anim::channels(engine.id(), 9999).isEmpty());
}

TEST_F(AnimTest, SetKeysReplacesAndRecomputesAutomaticSlopes) {
    // Given out of time order on purpose; the stored curve comes back sorted.
    const QList<ZV_KeyframeEx> given{makeKey(2.0, 4.0, true), makeKey(0.0, 0.0, true),
                                     makeKey(1.0, 1.0, false)};
    ASSERT_TRUE(Anim::setKeys(engine.id(), box, size, 0, given));
    const QList<ZV_KeyframeEx> stored = Anim::keys(engine.id(), box, size, 0);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_DOUBLE_EQ(stored[0].time, 0.0);
    EXPECT_DOUBLE_EQ(stored[2].time, 2.0);
    EXPECT_DOUBLE_EQ(stored[1].slope, 5.0);  // not automatic: kept as given
    EXPECT_NE(stored[2].slope, 5.0);         // automatic: recomputed from its neighbour
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0), 3);

    // An empty list is a valid curve: it removes all keys and still reports success, unlike the
    // unknown parameter below.
    EXPECT_TRUE(Anim::setKeys(engine.id(), box, size, 0, {}));
    EXPECT_EQ(Anim::keyCount(engine.id(), box, size, 0), 0);
    EXPECT_TRUE(Anim::keys(engine.id(), box, size, 0).isEmpty());
    EXPECT_FALSE(Anim::setKeys(engine.id(), box, 9999, 0, given));
}

TEST(AnimKeyAt, FirstKeyWithinTolerance) {
    QList<ZV_KeyframeEx> keys(3, ZV_KeyframeEx{});
    keys[0].time = 1.0;
    keys[1].time = 1.01;
    keys[2].time = 2.0;
    EXPECT_EQ(Anim::keyAt({}, 1.0, 1.0), -1);
    EXPECT_EQ(Anim::keyAt(keys, 1.01, 0.0), 1);
    EXPECT_EQ(Anim::keyAt(keys, 1.005, 0.0), -1);
    // Both 1.0 and 1.01 are within 0.05 of 1.008. The second is nearer, but the first in the list
    // wins. With a tolerance of zero only an equal time matches.
    EXPECT_EQ(Anim::keyAt(keys, 1.008, 0.05), 0);
    EXPECT_EQ(Anim::keyAt(keys, 1.9, 0.05), -1);
}

TEST(AnimHooks, CalledOnlyWhenInstalled) {
    // No hook is installed at this point, and both calls must simply do nothing.
    Anim::notifyEdited(3);
    Anim::requestTime(1.0);
    int edited = -1;
    double requested = -1.0;
    Anim::setEditedHook([&](int node) { edited = node; });
    Anim::setTimeHook([&](double seconds) { requested = seconds; });
    Anim::notifyEdited(7);
    Anim::requestTime(2.5);
    EXPECT_EQ(edited, 7);
    EXPECT_DOUBLE_EQ(requested, 2.5);
    Anim::setEditedHook({});
    Anim::setTimeHook({});
    Anim::notifyEdited(9);
    Anim::requestTime(3.0);
    // The old values prove that an emptied hook is no longer called.
    EXPECT_EQ(edited, 7);
    EXPECT_DOUBLE_EQ(requested, 2.5);
}

}  // namespace
