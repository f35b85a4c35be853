/*
 * Checks an int64 to int64 hash map that probes linearly over a power-of-two number of slots and
 * doubles them once half are taken. expectedHome works out a key's home slot without asking the
 * map, and keysWithHome uses it to pick keys that collide on purpose. The tests also read keys,
 * spareKeys and count directly, so they pin down the slot layout as well as the answers. Growth,
 * clearing, refused keys and stop requests in the middle of a growth are covered.
 */
#include "core/index_hash_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"
#include "memory_live_bytes.h"
#include "support/stop_requests.h"

namespace zv::geo {
namespace {

class IndexHashMapTest : public LiveBytesTest {};

// The home slot as the map's operators rely on it: the first multiply and
// xor-shift of the 64-bit finaliser.
int64_t expectedHome(int64_t key, int64_t slots) {
    // Unsigned, so the right shifts bring in zeros and the multiply wraps; a negative key would
    // otherwise shift in ones.
    auto h = static_cast<uint64_t>(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // The mask needs a power-of-two slot count. It keeps only the low bits, so a key at home in
    // slot 127 of 128 is at home in slot 63 of 64.
    return static_cast<int64_t>(h & static_cast<uint64_t>(slots - 1));
}

// The first `n` non-negative keys whose home slot in a map of `slots` slots is `home`.
std::vector<int64_t> keysWithHome(int64_t home, int64_t slots, int n) {
    std::vector<int64_t> keys;
    // home must lie in 0 to slots - 1: no key matches another value, and the loop would never
    // gather n keys.
    for (int64_t k = 0; static_cast<int>(keys.size()) < n; ++k) {
        if (expectedHome(k, slots) == home) {
            keys.push_back(k);
        }
    }
    return keys;
}

TEST_F(IndexHashMapTest, NewMapHasNoSlotsAndFindsNothing) {
    IndexHashMap map;
    EXPECT_EQ(map.slotCount(), 0);
    EXPECT_EQ(map.count, 0);
    for (int64_t key : {0LL, 1LL, -1LL, 1LL << 40}) {
        EXPECT_FALSE(map.find(key).has_value()) << key;
    }
    // Growing a map without slots leaves it without; the first insert makes the first 64.
    map.grow();
    EXPECT_EQ(map.slotCount(), 0);
}

TEST_F(IndexHashMapTest, ThirtyThirdInsertDoublesTheSlots) {
    IndexHashMap map;
    EXPECT_TRUE(map.insert(1000, 0));
    EXPECT_EQ(map.slotCount(), 64);
    // Together with key 1000 this fills 32 of 64 slots, exactly half. The load is tested before an
    // insert, so the next one is the first to double.
    for (int64_t i = 1; i < 32; ++i) {
        EXPECT_TRUE(map.insert(1000 + i * 7919, i));
    }
    EXPECT_EQ(map.slotCount(), 64);
    EXPECT_EQ(map.count, 32);
    EXPECT_TRUE(map.insert(1000 + 32 * 7919, 32));
    EXPECT_EQ(map.slotCount(), 128);
    EXPECT_EQ(map.count, 33);
    EXPECT_EQ(map.spareKeys.size(), 64u);
    for (int64_t i = 0; i <= 32; ++i) {
        ASSERT_EQ(map.find(1000 + i * 7919), std::optional<int64_t>(i)) << i;
    }
    EXPECT_FALSE(map.find(1000 + 33 * 7919).has_value());
}

// 1,100,000 pairs in 4,194,304 slots: the new slots are made a stretch at a
// time, then the re-insertion looks at the start of each stretch of old
// slots but the first.
TEST_F(IndexHashMapTest, AGrowthLooksAtTheStopAndAStopWhileMakingSlotsKeepsTheMap) {
    constexpr int64_t kPairs = 1100000;
    // Each scenario needs a map of its own, since grow changes it. 2,097,152 slots take 1,048,576
    // pairs before doubling, so 1,100,000 pairs end in 4,194,304.
    const auto filled = [] {
        IndexHashMap map;
        for (int64_t i = 0; i < kPairs; ++i) {
            map.insert(i * 7919, i);
        }
        return map;
    };
    const int64_t slots = filled().slotCount();
    ASSERT_EQ(slots, 4194304);
    // Taking the re-insertion's looks from the total leaves those made while the new slots are
    // built.
    const int64_t reinsertLooks = slots / kStopStretch - 1;
    const test::CountPolls counted;
    IndexHashMap grown = filled();
    grown.grow(counted.stop());
    const int64_t makeLooks = counted.polls() - reinsertLooks;
    // With at least two such looks, 0 and makeLooks - 1 below are different stops: at the first
    // and at the last look of slot making.
    ASSERT_GE(makeLooks, 2);
    EXPECT_EQ(grown.slotCount(), 2 * slots);
    EXPECT_EQ(grown.find((kPairs - 1) * 7919), std::optional<int64_t>(kPairs - 1));
    for (const int64_t polls : {int64_t{0}, makeLooks - 1}) {
        const test::StopAfterPolls stop(polls);
        IndexHashMap map = filled();
        EXPECT_TRUE(test::stopsInterrupted([&] { map.grow(stop.stop()); })) << polls;
        EXPECT_EQ(map.slotCount(), slots) << polls;
        EXPECT_EQ(map.count, kPairs) << polls;
        for (int64_t i = 0; i < kPairs; i += 9973) {
            ASSERT_EQ(map.find(i * 7919), std::optional<int64_t>(i)) << polls << " " << i;
        }
    }
    // One poll more lets slot making finish, so the stop falls into the re-insertion. The old
    // pairs are not checked after that; the map only has to work again once cleared.
    const test::StopAfterPolls late(makeLooks);
    IndexHashMap map = filled();
    EXPECT_TRUE(test::stopsInterrupted([&] { map.grow(late.stop()); }));
    map.clear();
    EXPECT_TRUE(map.insert(5, 6));
    EXPECT_EQ(map.find(5), std::optional<int64_t>(6));
    EXPECT_FALSE(map.find(7919).has_value());
    EXPECT_EQ(map.count, 1);
}

TEST_F(IndexHashMapTest, PresentKeyKeepsItsFirstValue) {
    IndexHashMap map;
    EXPECT_TRUE(map.insert(42, 1));
    EXPECT_FALSE(map.insert(42, 2));
    EXPECT_EQ(map.find(42), std::optional<int64_t>(1));
    EXPECT_EQ(map.count, 1);
}

TEST_F(IndexHashMapTest, InsertOrFindStoresOnceThenAnswersTheFirstValue) {
    IndexHashMap map;
    struct Step {
        int64_t key;
        int64_t value;
        std::optional<int64_t> answer;
    };
    // The steps run on one map, so each answer depends on the rows above: 42 stores 1, then
    // answers 1 to both 2 and 5. kEmpty answers -1 and is not counted.
    const Step steps[] = {
        {42, 1, std::nullopt},         {42, 2, 1}, {7, 3, std::nullopt}, {7, 4, 3}, {42, 5, 1},
        {IndexHashMap::kEmpty, 6, -1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(map.insertOrFind(step.key, step.value), step.answer) << step.key << " " << step.value;
    }
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.find(42), std::optional<int64_t>(1));
    EXPECT_EQ(map.find(7), std::optional<int64_t>(3));

    // Growth keeps the answers; a cleared map stores afresh over old values.
    for (int64_t i = 100; i < 140; ++i) {
        ASSERT_FALSE(map.insertOrFind(i, i).has_value()) << i;
    }
    EXPECT_EQ(map.slotCount(), 128);
    EXPECT_EQ(map.insertOrFind(120, 0), std::optional<int64_t>(120));
    map.clear();
    EXPECT_FALSE(map.insertOrFind(120, 9).has_value());
    EXPECT_EQ(map.insertOrFind(120, 0), std::optional<int64_t>(9));
    EXPECT_EQ(map.insertOrFind(IndexHashMap::kEmpty, 6), std::optional<int64_t>(-1));
    EXPECT_EQ(map.count, 1);
}

TEST_F(IndexHashMapTest, EmptyKeyIsNeverStoredButStillAllocatesAndGrows) {
    IndexHashMap map;
    EXPECT_FALSE(map.insert(IndexHashMap::kEmpty, 5));
    EXPECT_EQ(map.slotCount(), 64);
    EXPECT_EQ(map.count, 0);
    EXPECT_FALSE(map.find(IndexHashMap::kEmpty).has_value());

    for (int64_t i = 0; i < 32; ++i) {
        ASSERT_TRUE(map.insert(i, i));
    }
    // 32 pairs in 64 slots are at the limit, and the growth comes before the refusal, so the slots
    // double while count stays 32.
    EXPECT_FALSE(map.insert(IndexHashMap::kEmpty, 5));
    EXPECT_EQ(map.slotCount(), 128);
    EXPECT_EQ(map.count, 32);
    // A present key on a full map grows it too before the probe answers.
    IndexHashMap full;
    for (int64_t i = 0; i < 32; ++i) {
        ASSERT_TRUE(full.insert(i, i));
    }
    EXPECT_FALSE(full.insert(3, 99));
    EXPECT_EQ(full.slotCount(), 128);
    EXPECT_EQ(full.find(3), std::optional<int64_t>(3));
}

TEST_F(IndexHashMapTest, CollidingKeysFollowTheProbeSequenceAndKeepOrderAcrossGrowth) {
    // Three keys whose home is the last slot at both 64 and 128 slots: the probe
    // wraps to slots 0 and 1.
    const std::vector<int64_t> k = keysWithHome(127, 128, 3);
    IndexHashMap map;
    for (std::size_t i = 0; i < k.size(); ++i) {
        ASSERT_TRUE(map.insert(k[i], static_cast<int64_t>(i)));
    }
    EXPECT_EQ(map.keys[63], k[0]);
    EXPECT_EQ(map.keys[0], k[1]);
    EXPECT_EQ(map.keys[1], k[2]);

    // Called directly, grow doubles even far below half load, here with 3 pairs in 64 slots.
    map.grow();
    ASSERT_EQ(map.slotCount(), 128);
    EXPECT_EQ(map.count, 3);
    // Re-inserted in ascending old-slot order: k[1] (slot 0), k[2] (slot 1), k[0] (slot 63).
    EXPECT_EQ(map.keys[127], k[1]);
    EXPECT_EQ(map.keys[0], k[2]);
    EXPECT_EQ(map.keys[1], k[0]);
    EXPECT_EQ(map.spareKeys[63], k[0]);
    for (std::size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(map.find(k[i]), std::optional<int64_t>(static_cast<int64_t>(i)));
    }
}

TEST_F(IndexHashMapTest, FindStopsAtTheFirstEmptySlotOfTheProbe) {
    const std::vector<int64_t> colliding = keysWithHome(10, 64, 2);
    IndexHashMap map;
    ASSERT_TRUE(map.insert(colliding[0], 7));
    // Slot 10 holds the other key and slot 11 is empty, which ends the probe.
    EXPECT_FALSE(map.find(colliding[1]).has_value());
    ASSERT_TRUE(map.insert(colliding[1], 8));
    EXPECT_EQ(map.keys[11], colliding[1]);
    EXPECT_EQ(map.find(colliding[1]), std::optional<int64_t>(8));
}

TEST_F(IndexHashMapTest, ClearForgetsKeysAndKeepsSlots) {
    IndexHashMap fresh;
    // Unlike grow, clear gives a map without slots its first 64.
    fresh.clear();
    EXPECT_EQ(fresh.slotCount(), 64);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_FALSE(fresh.find(0).has_value());

    IndexHashMap map;
    for (int64_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(map.insert(i * 3, i));
    }
    ASSERT_EQ(map.slotCount(), 128);
    map.clear();
    EXPECT_EQ(map.slotCount(), 128);
    EXPECT_EQ(map.count, 0);
    for (int64_t i = 0; i < 40; ++i) {
        EXPECT_FALSE(map.find(i * 3).has_value()) << i;
    }
    EXPECT_TRUE(map.insert(3, 100));
    EXPECT_EQ(map.find(3), std::optional<int64_t>(100));
    EXPECT_EQ(map.count, 1);
}

TEST_F(IndexHashMapTest, ManyPairsSurviveRepeatedGrowth) {
    IndexHashMap map;
    for (int64_t i = 0; i < 5000; ++i) {
        // Multiples of 1024 have ten zero low bits. Masked without mixing, they would share 16
        // homes in 16384 slots, so this test leans on the hash.
        ASSERT_TRUE(map.insert(i * 1024, -i - 2));
    }
    // 8192 slots take 4096 pairs, so the 4097th insert doubles them to 16384.
    EXPECT_EQ(map.slotCount(), 16384);
    EXPECT_LE(2 * map.count, map.slotCount());
    for (int64_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(map.find(i * 1024), std::optional<int64_t>(-i - 2)) << i;
    }
    EXPECT_FALSE(map.find(1).has_value());
}

}  // namespace
}  // namespace zv::geo
