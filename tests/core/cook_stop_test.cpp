/*
 * Checks how long work looks for a request to stop: by units counted, by element index, by
 * stretches of a vector being grown, moved or copied, and between the stretches of a parallel
 * loop. A CookStop carries a source to the code that polls it. The sources here count their polls,
 * ask to stop from some poll on, or both. Tests compare the number of polls, or run the work
 * inside stopsInterrupted and look at what it left behind. CookStopScope makes a stop current,
 * which is how parallelForPages and its bodies find it without an argument.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/cook_stop.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

// A source that counts its polls and asks to stop from the given poll on.
class CountingSource {
public:
    // Polls are numbered from 0, so a stopFrom of 5 stops at the sixth poll and 0 at the first. A
    // negative value never asks to stop.
    explicit CountingSource(int64_t stopFrom = -1) : stopFrom_(stopFrom) {}
    bool cookInterrupted() const {
        // fetch_add gives the number before the increment, so two threads polling at once get
        // different numbers. Relaxed order is enough because no other data is published through
        // the count.
        const int64_t poll = polls.fetch_add(1, std::memory_order_relaxed);
        return stopFrom_ >= 0 && poll >= stopFrom_;
    }
    CookStop stop() const { return CookStop(this); }

    // Mutable because cookInterrupted() is const yet has to count, and atomic because loop bodies
    // may poll from several threads.
    mutable std::atomic<int64_t> polls{0};

private:
    int64_t stopFrom_;
};

TEST(StopCounter, LooksOnceTheWorkSinceTheLastLookReachesTheInterval) {
    // The interval is 4, and a look drops the units collected so far instead of carrying a
    // remainder. With {3, 3, 3} the second add reaches 6 and looks, and the third starts again at
    // 3, so there is one look; carrying 2 over would give a second. A single add of 400 also looks
    // once.
    const struct {
        std::initializer_list<int64_t> adds;
        int64_t looks;
    } cases[] = {
        {{}, 0},        {{1, 1, 1}, 0},       {{1, 1, 1, 1}, 1}, {{4}, 1},          {{400}, 1},
        {{3, 3, 3}, 1}, {{3, 3, 3, 3, 3}, 2}, {{0, 0, 0}, 0},    {{2, 2, 2, 2}, 2},
    };
    for (const auto& c : cases) {
        const CountingSource source;
        StopCounter counter(source.stop(), 4);
        for (const int64_t units : c.adds) {
            counter.add(units);
        }
        EXPECT_EQ(source.polls.load(), c.looks) << c.adds.size() << " adds";
    }
}

TEST(StopCounter, ALookThatFindsTheStopThrowsTheInterruption) {
    const test::StopAfterPolls stop(1);
    StopCounter counter(stop.stop(), 10);
    // These ten units bring the first poll, which StopAfterPolls(1) lets pass. The ten added in
    // the loop bring the second, which throws.
    counter.add(9);
    counter.add(1);
    EXPECT_TRUE(test::stopsInterrupted([&] {
        for (int i = 0; i < 10; ++i) {
            counter.add(1);
        }
    }));
}

TEST(CheckStretch, LooksAtTheStartOfEveryStretchButTheFirst) {
    const CountingSource source;
    // The index runs up to and including 3 * kStopStretch. Index 0 asks nothing, so the looks fall
    // at one, two and three times kStopStretch.
    for (int64_t i = 0; i < 3 * kStopStretch + 1; ++i) {
        checkStretch(source.stop(), i);
    }
    EXPECT_EQ(source.polls.load(), 3);
}

TEST(ResizeLooking, GrowsAStretchAtATimeWithALookBetweenTwo) {
    const size_t stretch = fillStretch<std::vector<uint8_t>>();
    for (const size_t n : {size_t{10}, stretch, 2 * stretch + 3}) {
        const CountingSource source;
        std::vector<uint8_t> v(5, 7);
        resizeLooking(v, n, source.stop());
        ASSERT_EQ(v.size(), n);
        EXPECT_EQ(v[4], 7);
        EXPECT_EQ(v[n - 1], 0);
        // What counts is the growth from 5 elements, not the final size. Reaching 2 * stretch + 3
        // adds 2 * stretch - 2 elements, which is two pieces with a look for each.
        EXPECT_EQ(source.polls.load(), n > stretch + 5 ? 2 : 0) << n;
    }
    const test::StopAfterPolls stop(1);
    std::vector<uint8_t> v;
    EXPECT_TRUE(test::stopsInterrupted([&] { resizeLooking(v, 3 * stretch, stop.stop()); }));
    // The first look passes and one stretch is added; the second throws, so the vector keeps the
    // part already grown.
    EXPECT_EQ(v.size(), stretch);
}

TEST(ResizeLooking, StretchesHoldTheSameBytesWhateverTheElement) {
    struct Page {
        uint8_t bytes[4096];
    };
    const size_t stretch = fillStretch<std::vector<Page>>();
    // fillStretch counts elements, so a larger element gives a smaller count and the bytes handled
    // between two looks stay equal.
    EXPECT_EQ(stretch * sizeof(Page), fillStretch<std::vector<uint8_t>>());
    const CountingSource source;
    std::vector<Page> v;
    resizeLooking(v, 3 * stretch, source.stop());
    EXPECT_EQ(v.size(), 3 * stretch);
    EXPECT_EQ(source.polls.load(), 3);
}

TEST(ReserveLooking, AtLeastDoublesAndMovesALongListAStretchAtATime) {
    const size_t stretch = fillStretch<std::vector<uint8_t>>();
    for (const size_t n : {size_t{10}, stretch, 2 * stretch + 3}) {
        const CountingSource source;
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; i += 4097) {
            // The marks run from 1 to 251 and so differ from the zeros around them; a piece moved
            // to the wrong place would show in the comparison.
            v[i] = static_cast<uint8_t>(i % 251 + 1);
        }
        const std::vector<uint8_t> before = v;
        const size_t capacity = v.capacity();
        reserveLooking(v, n + 1, source.stop());
        EXPECT_TRUE(v == before) << n;
        EXPECT_GE(v.capacity(), 2 * capacity) << n;
        // 2 * stretch + 3 elements move in three pieces, the last of three bytes, with a look for
        // each.
        EXPECT_EQ(source.polls.load(), n > stretch ? 3 : 0) << n;
        reserveLooking(v, v.capacity(), source.stop());
        EXPECT_GE(v.capacity(), 2 * capacity) << n;
        // A request that the capacity already covers must not double it again, which would reach
        // four times the starting capacity.
        EXPECT_LT(v.capacity(), 4 * capacity) << n;
    }
    std::vector<uint8_t> v(4);
    // Doubling 4 gives 8, which is too little, so the requested size decides.
    reserveLooking(v, 100, CookStop());
    EXPECT_GE(v.capacity(), 100u);
    const test::StopAfterPolls stop(1);
    std::vector<uint8_t> full(3 * stretch, 1);
    EXPECT_TRUE(test::stopsInterrupted([&] { reserveLooking(full, full.size() + 1, stop.stop()); }));
    // An interrupted move leaves the list at its full size, unlike an interrupted resize or copy,
    // which ends with the part done.
    EXPECT_EQ(full.size(), 3 * stretch);
}

TEST(CopyLooking, CopiesAStretchAtATimeWithALookBeforeEach) {
    const size_t stretch = fillStretch<std::vector<uint8_t>>();
    for (const size_t n : {size_t{0}, size_t{10}, stretch, 2 * stretch + 3}) {
        const CountingSource source;
        std::vector<uint8_t> from(n);
        for (size_t i = 0; i < n; i += 4097) {
            from[i] = static_cast<uint8_t>(i % 251 + 1);
        }
        std::vector<uint8_t> to(3, 9);
        copyLooking(to, from, source.stop());
        EXPECT_TRUE(to == from) << n;
        EXPECT_EQ(source.polls.load(), n > stretch ? 3 : 0) << n;
    }
    const test::StopAfterPolls stop(1);
    const std::vector<uint8_t> from(3 * stretch, 1);
    std::vector<uint8_t> to;
    EXPECT_TRUE(test::stopsInterrupted([&] { copyLooking(to, from, stop.stop()); }));
    EXPECT_EQ(to.size(), stretch);
}

TEST(CookStopScope, MakesItsStopCurrentAndRestoresTheOneBefore) {
    EXPECT_FALSE(CookStop::current().requested());
    const CountingSource outer;
    const CountingSource inner(0);
    {
        const CookStopScope a(outer.stop());
        EXPECT_FALSE(CookStop::current().requested());
        EXPECT_EQ(outer.polls.load(), 1);
        {
            // The inner stop hides the outer one: the poll goes to inner, which asks to stop at
            // once, and outer stays at one poll.
            const CookStopScope b(inner.stop());
            EXPECT_TRUE(CookStop::current().requested());
        }
        EXPECT_FALSE(CookStop::current().requested());
        EXPECT_EQ(outer.polls.load(), 2);
        EXPECT_EQ(inner.polls.load(), 1);
    }
    EXPECT_FALSE(CookStop::current().requested());
    EXPECT_EQ(outer.polls.load(), 2);
}

// Visits every element of [0, count) with the source's stop current; false
// when the loop was interrupted. visits counts each element's calls.
bool visitPages(int64_t count, const CountingSource& source, std::vector<std::atomic<int>>& visits) {
    const CookStopScope scope(source.stop());
    return !test::stopsInterrupted([&] {
        geo::parallelForPages(count, [&](int64_t first, int64_t last) {
            EXPECT_LE(last - first, kStopStretch);
            for (int64_t i = first; i < last; ++i) {
                visits[static_cast<size_t>(i)].fetch_add(1);
            }
        });
    });
}

TEST(ParallelForPages, LooksAtTheCurrentStopBetweenStretches) {
    const struct {
        int64_t count;
        int64_t stopFrom;
        bool completes;
    } cases[] = {
        {kStopStretch, 0, true},       // one stretch never asks
        {kStopStretch + 1, -1, true},  // asks, and no stop comes
        {kStopStretch + 1, 0, false},  // the second stretch finds the stop
        {20 * kStopStretch + 7, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const CountingSource source(c.stopFrom);
        std::vector<std::atomic<int>> visits(static_cast<size_t>(c.count));
        EXPECT_EQ(visitPages(c.count, source, visits), c.completes);
        // Rounds up: kStopStretch + 1 elements are two stretches with one look between them, and
        // 20 * kStopStretch + 7 are 21 stretches.
        const int64_t stretches = (c.count + kStopStretch - 1) / kStopStretch;
        if (c.completes) {
            EXPECT_EQ(source.polls.load(), stretches - 1);
            for (const auto& v : visits) {
                ASSERT_EQ(v.load(), 1);
            }
        } else {
            EXPECT_LT(source.polls.load(), stretches);
        }
    }
}

TEST(ParallelForPages, BodiesRunWithTheLoopsStopCurrentOnEveryThread) {
    const CountingSource source;
    const CookStopScope scope(source.stop());
    std::atomic<int64_t> calls{0};
    const int64_t count = 64 * kStopStretch;
    geo::parallelForPages(count, [&](int64_t, int64_t) {
        calls.fetch_add(1);
        CookStop::current().check();
    });
    EXPECT_GE(calls.load(), 64);
    // The loop itself looks 63 times between its 64 stretches, and each body polls once more
    // through the current stop. A body running on a thread without that stop would leave the sum
    // short.
    EXPECT_EQ(source.polls.load(), 63 + calls.load());
}

}  // namespace
}  // namespace zv
