// Key and expression reads, which take no API lock, while cooks of a long
// chain evaluate the same channels.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capi_test_support.h"

namespace {

class KeyReadRaceTest : public CapiSession {
protected:
    // The parameter index of the object's "t", found by the keys code 0 sets.
    int32_t translateIndex(ZV_NodeId object) {
        const int32_t parms = info(object).parmCount;
        for (int32_t i = 0; i < parms; ++i) {
            int32_t count = 0;
            if (zvGetAnimCurveKeyCount(session, object, i, 0, &count) == ZV_RESULT_SUCCESS && count > 0) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(KeyReadRaceTest, ReadsDuringCooksOfAHundredNodeChain) {
    const std::vector<ZV_NodeId> chain = objectChain(100);
    // Keys at (0, 0) and (4, 4) with both tangents 1 form a straight line where value equals time,
    // so the reader can expect exactly 2 at time 2.
    const ZV_Keyframe curve[] = {{0, 0, 1, 1}, {4, 4, 1, 1}};
    for (const ZV_NodeId id : chain) {
        ASSERT_EQ(zvSetTransformAnimCurve(session, id, 0, curve, 2), ZV_RESULT_SUCCESS);
    }
    const int32_t t = translateIndex(chain.front());
    ASSERT_GE(t, 0);
    // Goes on component 1, beside the keys on component 0, so the last node is the one that must
    // report an expression.
    ASSERT_EQ(zvSetParmExpression(session, chain.back(), "$T * 2", t, 1), ZV_RESULT_SUCCESS);

    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        const double times[] = {0, 1, 2};
        // The second condition forces one full round even if the cooks finish before this thread
        // starts.
        while (!done.load() || reads.load() == 0) {
            for (const ZV_NodeId id : {chain.front(), chain[50], chain.back()}) {
                ZV_KeyframeEx keys[2];
                double values[3] = {};
                uint8_t has = 0;
                int32_t handle = -1;
                // The order matters: keys and values are looked at only after the call that fills
                // them has succeeded.
                if (zvGetAnimCurve(session, id, t, 0, keys, 0, 2) != ZV_RESULT_SUCCESS || keys[1].time != 4 ||
                    zvGetAnimCurveValues(session, id, t, 0, times, values, 3) != ZV_RESULT_SUCCESS ||
                    values[2] != 2 || zvParmHasExpression(session, id, "t", 1, &has) != ZV_RESULT_SUCCESS ||
                    has != (id == chain.back() ? 1 : 0) ||
                    zvGetParmExpression(session, id, "t", 1, &handle) != ZV_RESULT_SUCCESS) {
                    unexpected.fetch_add(1);
                }
            }
            reads.fetch_add(1);
        }
    });
    for (int i = 0; i < 20; ++i) {
        // The time moves from 0 to 1.9 in steps of 0.1, so each cook meets new channel values.
        ASSERT_EQ(zvSetTime(session, i * 0.1), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCookNode(session, chain.back(), nullptr), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, chain.back(), -1), ZV_RESULT_SUCCESS);
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
