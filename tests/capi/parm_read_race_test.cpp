// Parameter reads, which take no API lock, while cooks of a long chain run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capi/parm_test_support.h"

namespace {

class ParmReadRace : public ParmSession {};

TEST_F(ParmReadRace, RecordsAndValuesReadDuringCooks) {
    const std::vector<ZV_NodeId> chain = objectChain(100);
    const int32_t t = record(chain[0], "t").floatValueStart;
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};

    std::thread reader([&] {
        // The buffers belong to the reader thread and are large enough for the counts requested
        // below, so the two threads share only the session, the chain and the atomics.
        std::vector<ZV_ParmInfo> infos(64);
        std::vector<int32_t> ints(32);
        std::vector<float> floats(32);
        std::vector<int32_t> handles(4);
        ZV_ParmChoiceInfo choices[8];
        while (!done.load()) {
            // For 100 nodes this visits 1, 8, 15 and so on up to 99; the first node, which the
            // main thread writes to, is skipped.
            for (size_t i = 1; i < chain.size(); i += 7) {
                for (const ZV_Result r : {zvGetParameters(session, chain[i], infos.data(), 0, 64),
                                          zvGetParmIntValues(session, chain[i], ints.data(), 0, 32),
                                          zvGetParmFloatValues(session, chain[i], floats.data(), 0, 32),
                                          zvGetParmStringValues(session, chain[i], 0, handles.data(), 0, 4),
                                          zvGetParmChoiceLists(session, chain[i], choices, 0, 8)}) {
                    // FAILURE is accepted because a read that starts at the end of an array
                    // reports it, as happens at start 0 when a node has no values of that kind.
                    if (r != ZV_RESULT_SUCCESS && r != ZV_RESULT_FAILURE) {
                        unexpected.fetch_add(1);
                    }
                }
            }
        }
    });
    for (int i = 0; i < 30; ++i) {
        // A new translation on the first object gives the cook of the last one a change to carry
        // down the chain in each round.
        setFloats(chain[0], t, {static_cast<float>(i), 0.0f, 0.0f});
        ASSERT_EQ(zvCookNode(session, chain.back(), nullptr), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, chain.back(), -1), ZV_RESULT_SUCCESS);
    }
    // The flag has to be set before the join, as the reader loops until it sees it. The counter is
    // read after the join, when it can no longer change.
    done.store(true);
    reader.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(cookState(chain.back()), 3);
}

}  // namespace
