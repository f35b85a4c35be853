/*
 * Drives a background job queue from the test thread and checks, through the handler callback,
 * what its worker ran and in which order. Several tests first park the worker inside a blocker
 * job, so that later submissions stay waiting and replacement or cancellation can be checked
 * without a race; releasing the blocker then lets the rest drain. Other tests bring their own
 * handlers to check single-threaded execution, destruction with jobs still waiting, an empty
 * handler and the release of cached memory after idle time. The test thread's waits for progress
 * are time-limited, so a stuck job shows up as a failed check.
 */
#include "session/cook_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/memory_tracker.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bounds failing runs only: the waits end as soon as their condition holds, so a passing test does
// not spend this time.
constexpr auto kWaitLimit = 20s;

// The marker rides in options.maxFaceSize, which the handlers here never interpret, so two jobs
// for one node can be told apart after they ran.
CookJob makeJob(int32_t nodeId, int32_t marker = 0) {
    CookJob job;
    job.nodeId = nodeId;
    job.options.maxFaceSize = marker;
    return job;
}

// Records the jobs the worker runs; jobs of held node ids wait until released.
class JobRecorder {
public:
    // Runs on the queue's worker. The start is published before the wait, so waitStarted can
    // return while the job is still held; the job reaches finished only once its id is no longer
    // held.
    void handle(const CookJob& job) {
        std::unique_lock lock(mutex);
        started.push_back(job.nodeId);
        changed.notify_all();
        // Waiting gives up the mutex, so the test thread can still call release or read the lists
        // while the worker is parked. An id that is not held passes straight through.
        changed.wait(lock, [&] { return !held.count(job.nodeId); });
        finished.push_back(job);
        changed.notify_all();
    }

    // Call this before submitting the job, or the worker may already have passed the check in
    // handle. No notification is needed, because adding an id cannot let a waiting job continue.
    void hold(int32_t nodeId) {
        std::lock_guard lock(mutex);
        held.insert(nodeId);
    }

    void releaseAll() {
        std::lock_guard lock(mutex);
        held.clear();
        changed.notify_all();
    }

    void release(int32_t nodeId) {
        std::lock_guard lock(mutex);
        held.erase(nodeId);
        changed.notify_all();
    }

    // The count runs from construction, not from this call, and false means that the time limit
    // passed first.
    bool waitStarted(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWaitLimit, [&] { return started.size() >= count; });
    }

    bool waitFinished(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWaitLimit, [&] { return finished.size() >= count; });
    }

    // Returns a copy taken under the lock, so the caller can walk it while the worker goes on
    // appending.
    std::vector<CookJob> finishedJobs() {
        std::lock_guard lock(mutex);
        return finished;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<int32_t> held;
    std::vector<int32_t> started;
    std::vector<CookJob> finished;
};

// A queue whose worker is busy with node `blocker` until the test releases it.
class CookQueueTest : public ::testing::Test {
protected:
    // Lies outside the ids 1 to 5 that the cancel tests submit, so the blocker cannot be confused
    // with a waiting job.
    static constexpr int32_t kBlocker = 1000;

    // A failed assertion must not leave the worker held while the queue joins it.
    void TearDown() override { recorder.releaseAll(); }

    // The hold comes first so that the worker is sure to stop in this job. Waiting for the start
    // then ensures that the blocker has left the waiting jobs, so later submissions queue up
    // behind it.
    void startBlocked(int32_t blocker = kBlocker) {
        recorder.hold(blocker);
        ASSERT_TRUE(queue.submit(makeJob(blocker, -1)).accepted);
        ASSERT_TRUE(recorder.waitStarted(1));
    }

    JobRecorder recorder;
    // Declared after the recorder and therefore destroyed before it, because the handler may still
    // use the recorder while the queue joins its worker.
    CookQueue queue{[this](const CookJob& job) {
        recorder.handle(job);
    }};
};

struct Submission {
    int32_t nodeId;
    int32_t marker;
    // How many waiting jobs this submission is expected to push out.
    int32_t replaced;
};

struct ReplacementCase {
    std::string name;
    int32_t blocker;
    std::vector<Submission> submissions;
    // Node id and marker of each job run after the blocker, in order.
    std::vector<std::pair<int32_t, int32_t>> expectedRuns;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ReplacementCase& c, std::ostream* os) {
    *os << c.name;
}

class CookQueueReplacementTest : public CookQueueTest,
                                 public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(CookQueueReplacementTest, WaitingJobsAreReplacedAndRunInOrder) {
    const ReplacementCase& c = GetParam();
    startBlocked(c.blocker);
    for (const Submission& s : c.submissions) {
        const CookQueue::SubmitResult result = queue.submit(makeJob(s.nodeId, s.marker));
        EXPECT_TRUE(result.accepted);
        EXPECT_EQ(result.replaced, s.replaced) << "node " << s.nodeId << " marker " << s.marker;
    }
    for (const Submission& s : c.submissions) {
        EXPECT_TRUE(queue.hasPending(s.nodeId));
    }
    EXPECT_FALSE(queue.empty());

    recorder.release(c.blocker);
    // The extra one is the blocker. The wait accepts more runs than expected, so the exact size is
    // checked separately to catch a job that should have been replaced.
    ASSERT_TRUE(recorder.waitFinished(1 + c.expectedRuns.size()));
    const std::vector<CookJob> runs = recorder.finishedJobs();
    ASSERT_EQ(runs.size(), 1 + c.expectedRuns.size());
    EXPECT_EQ(runs[0].nodeId, c.blocker);
    for (std::size_t i = 0; i < c.expectedRuns.size(); ++i) {
        EXPECT_EQ(runs[i + 1].nodeId, c.expectedRuns[i].first) << "run " << i;
        EXPECT_EQ(runs[i + 1].options.maxFaceSize, c.expectedRuns[i].second) << "run " << i;
    }
    // A running job does not count as pending, so this holds even if the worker has not yet
    // returned from the last handler call.
    EXPECT_TRUE(queue.empty());
    for (const Submission& s : c.submissions) {
        EXPECT_FALSE(queue.hasPending(s.nodeId));
    }
}

// In ReplacedNodeMovesToTheBack the waiting jobs, written as node:marker, go from 1:1, 2:2 to 2:2,
// 1:3, since the new job for node 1 removes the old one and joins the end. In
// RunningJobIsNotReplaced the submission has the blocker's own id, yet replaced stays 0 because
// the first job is already running.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookQueueReplacementTest,
    ::testing::Values(
        ReplacementCase{"LaterJobsForOneNodeLeaveTheLast", 3, {{5, 1, 0}, {5, 2, 1}, {5, 3, 1}}, {{5, 3}}},
        ReplacementCase{"ReplacedNodeMovesToTheBack", 3, {{1, 1, 0}, {2, 2, 0}, {1, 3, 1}}, {{2, 2}, {1, 3}}},
        ReplacementCase{
            "DistinctNodesKeepTheirOrder", 3, {{7, 1, 0}, {8, 2, 0}, {9, 3, 0}}, {{7, 1}, {8, 2}, {9, 3}}},
        ReplacementCase{"RunningJobIsNotReplaced", 3, {{3, 1, 0}}, {{3, 1}}},
        ReplacementCase{"OnlyTheSameNodeIsReplaced",
                        3,
                        {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {2, 4, 1}, {1, 5, 1}},
                        {{3, 3}, {2, 4}, {1, 5}}}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return info.param.name; });

struct CancelCase {
    std::string name;
    std::function<bool(int32_t)> predicate;
    int32_t removed;
    std::vector<int32_t> expectedRuns;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class CookQueueCancelTest : public CookQueueTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CookQueueCancelTest, RemovesMatchingWaitingJobsOnly) {
    const CancelCase& c = GetParam();
    startBlocked();
    for (int32_t id = 1; id <= 5; ++id) {
        ASSERT_TRUE(queue.submit(makeJob(id)).accepted);
    }

    EXPECT_EQ(queue.cancelIf(c.predicate), c.removed);
    // The blocker is still running here, so this also checks that empty() looks at waiting jobs
    // alone.
    EXPECT_EQ(queue.empty(), c.expectedRuns.empty());
    for (int32_t id = 1; id <= 5; ++id) {
        const bool kept = std::find(c.expectedRuns.begin(), c.expectedRuns.end(), id) != c.expectedRuns.end();
        EXPECT_EQ(queue.hasPending(id), kept) << "node " << id;
    }

    recorder.release(kBlocker);
    ASSERT_TRUE(recorder.waitFinished(1 + c.expectedRuns.size()));
    std::vector<int32_t> runs;
    for (const CookJob& job : recorder.finishedJobs()) {
        runs.push_back(job.nodeId);
    }
    std::vector<int32_t> expected{kBlocker};
    expected.insert(expected.end(), c.expectedRuns.begin(), c.expectedRuns.end());
    EXPECT_EQ(runs, expected);
}

// EvenIds matches 2 and 4 among the ids 1 to 5, so cancelIf returns 2 and the jobs 1, 3 and 5 run
// in their old order.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookQueueCancelTest,
    ::testing::Values(CancelCase{"All", [](int32_t) { return true; }, 5, {}},
                      CancelCase{"None", [](int32_t) { return false; }, 0, {1, 2, 3, 4, 5}},
                      CancelCase{"EvenIds", [](int32_t id) { return id % 2 == 0; }, 2, {1, 3, 5}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(CookQueueTest, CancelLeavesTheRunningJobAlone) {
    startBlocked();
    // The predicate would match the blocker too, so a result of 0 shows that the running job is
    // not offered for removal.
    EXPECT_EQ(queue.cancelIf([](int32_t) { return true; }), 0);
    recorder.release(kBlocker);
    ASSERT_TRUE(recorder.waitFinished(1));
    EXPECT_EQ(recorder.finishedJobs().at(0).nodeId, kBlocker);
}

TEST(CookQueueWorker, RunsOneJobAtATimeOnOneThread) {
    constexpr int kThreads = 4;
    constexpr int kJobsPerThread = 25;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::mutex mutex;
    std::condition_variable done;
    std::set<std::thread::id> workerThreads;
    std::set<int32_t> ran;

    {
        CookQueue queue([&](const CookJob& job) {
            // fetch_add returns the old value, so adding 1 gives the number of handler calls in
            // progress, including this one.
            const int now = inside.fetch_add(1) + 1;
            int seen = maxInside.load();
            // A failed exchange reloads seen, so the loop ends once this value is stored or an
            // equal or larger maximum is already there.
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
            }
            // Widens the window in which an overlapping call would be counted.
            std::this_thread::sleep_for(200us);
            inside.fetch_sub(1);
            std::lock_guard lock(mutex);
            workerThreads.insert(std::this_thread::get_id());
            ran.insert(job.nodeId);
            done.notify_all();
        });

        std::vector<std::thread> submitters;
        for (int t = 0; t < kThreads; ++t) {
            submitters.emplace_back([&queue, t] {
                for (int j = 0; j < kJobsPerThread; ++j) {
                    // The ids run from 0 to 99 without repeats. A repeated id could replace a
                    // waiting job, and ran would then never reach 100 entries.
                    queue.submit(makeJob(t * kJobsPerThread + j));
                }
            });
        }
        for (std::thread& s : submitters) {
            s.join();
        }

        // Declared after the queue, so the lock is released before the queue's destructor runs and
        // cannot block a handler that still needs the mutex.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, kWaitLimit, [&] { return ran.size() == kThreads * kJobsPerThread; }));
    }
    EXPECT_EQ(maxInside.load(), 1);
    ASSERT_EQ(workerThreads.size(), 1u);
    EXPECT_NE(*workerThreads.begin(), std::this_thread::get_id());
}

TEST(CookQueueStop, WaitsForTheRunningJobAndDropsWaitingOnes) {
    std::mutex mutex;
    std::condition_variable changed;
    bool firstStarted = false;
    std::vector<int32_t> ran;
    // Starts with the opposite of the expected values, so the final checks fail if the handler
    // never stores a result.
    CookQueue::SubmitResult refused{true, -1};
    std::atomic<bool> destroyed{false};
    bool finishedBeforeDestroyed = false;

    // The handler goes through this raw pointer because reset() clears the unique_ptr before it
    // deletes the queue, while job 1 is still submitting. It is set before the first submission,
    // so the worker never sees it null.
    CookQueue* self = nullptr;
    auto queue = std::make_unique<CookQueue>([&](const CookJob& job) {
        if (job.nodeId == 1) {
            {
                std::lock_guard lock(mutex);
                firstStarted = true;
                changed.notify_all();
            }
            // Keep the worker busy until destruction has begun and refuses work.
            const auto deadline = Clock::now() + kWaitLimit;
            CookQueue::SubmitResult result;
            while ((result = self->submit(makeJob(9))).accepted && Clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            // Gives a destructor that did not wait for the job enough time to return and set
            // destroyed before the flag is read.
            std::this_thread::sleep_for(50ms);
            std::lock_guard lock(mutex);
            refused = result;
            finishedBeforeDestroyed = !destroyed;
        }
        std::lock_guard lock(mutex);
        ran.push_back(job.nodeId);
    });
    self = queue.get();

    ASSERT_TRUE(queue->submit(makeJob(1)).accepted);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kWaitLimit, [&] { return firstStarted; }));
    }
    // Job 1 occupies the worker until submissions are refused, so jobs 2 and 3 can only wait and
    // must be dropped by the destructor.
    ASSERT_TRUE(queue->submit(makeJob(2)).accepted);
    ASSERT_TRUE(queue->submit(makeJob(3)).accepted);

    queue.reset();
    destroyed = true;

    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, std::vector<int32_t>{1});
    EXPECT_TRUE(finishedBeforeDestroyed);
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.replaced, 0);
}

TEST(CookQueueWorker, DrainsJobsWithoutAHandler) {
    CookQueue queue{CookQueue::Handler()};
    for (int32_t id = 0; id < 3; ++id) {
        ASSERT_TRUE(queue.submit(makeJob(id)).accepted);
    }
    const auto limit = Clock::now() + kWaitLimit;
    // With no handler to report runs, polling empty() is the way to see that the worker still
    // takes jobs off the queue.
    while (!queue.empty() && Clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(queue.empty());
}

// The idle trim empties the tracker's big-block cache; the tests watch it.
class CookQueueIdleTrimTest : public ::testing::Test {
protected:
    static constexpr uint64_t kBigBlock = 4 * MemoryTracker::kBigThreshold;

    // Takes the tracker's own mutex, since the worker can change the cache at the same time.
    static int32_t cachedBlocks() {
        std::lock_guard lock(MemoryTracker::big_blocks.mutex);
        return MemoryTracker::big_blocks.count;
    }

    static void cacheOneBigBlock() { MemoryTracker::deallocate(MemoryTracker::allocate(kBigBlock)); }

    // The first moment the cache is seen empty.
    static Clock::time_point waitForEmptyCache() {
        const auto limit = Clock::now() + kWaitLimit;
        while (cachedBlocks() != 0 && Clock::now() < limit) {
            std::this_thread::sleep_for(5ms);
        }
        return Clock::now();
    }

    // The cache is static and shared by the whole process, so blocks left over from earlier tests
    // have to go first.
    void SetUp() override { MemoryTracker::trim(); }

    // Runs a job that leaves a big block in the cache; returns when it ended.
    Clock::time_point runCachingJob(int32_t nodeId) {
        // The lock is held across the submission, so the job cannot record its end until the wait
        // gives the mutex up, and before is sure to exclude it.
        std::unique_lock lock(mutex);
        const std::size_t before = jobEnds.size();
        queue.submit(makeJob(nodeId));
        if (!changed.wait_for(lock, kWaitLimit, [&] { return jobEnds.size() > before; })) {
            ADD_FAILURE() << "job " << nodeId << " never ran";
            return Clock::now();
        }
        return jobEnds.back();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Clock::time_point> jobEnds;
    // The block is cached before the end time is recorded, so runCachingJob returns only after the
    // cache was filled. As the last member, the queue is destroyed before the mutex and list its
    // handler uses.
    CookQueue queue{[this](const CookJob&) {
        cacheOneBigBlock();
        std::lock_guard lock(mutex);
        jobEnds.push_back(Clock::now());
        changed.notify_all();
    }};
};

TEST_F(CookQueueIdleTrimTest, TrimsOnceAfterAQuietPeriod) {
    const Clock::time_point jobEnd = runCachingJob(1);
    EXPECT_GT(cachedBlocks(), 0);
    const Clock::time_point emptied = waitForEmptyCache();
    ASSERT_EQ(cachedBlocks(), 0) << "the idle worker never trimmed";
    // The job's end is taken inside the handler, before the worker can become idle, so the
    // measured span cannot fall short of the real idle time.
    EXPECT_GE(emptied - jobEnd, CookQueue::kIdleTrimDelay);

    // No job since that trim: the worker waits without trimming again.
    cacheOneBigBlock();
    std::this_thread::sleep_for(CookQueue::kIdleTrimDelay + 500ms);
    EXPECT_GT(cachedBlocks(), 0);
}

TEST_F(CookQueueIdleTrimTest, ASubmissionPostponesTheTrim) {
    runCachingJob(1);
    // If the delay still counted from job 1, the trim would come about two thirds of it after job
    // 2, and the last check would fail.
    std::this_thread::sleep_for(CookQueue::kIdleTrimDelay / 3);
    const Clock::time_point secondEnd = runCachingJob(2);
    const Clock::time_point emptied = waitForEmptyCache();
    ASSERT_EQ(cachedBlocks(), 0) << "the idle worker never trimmed";
    EXPECT_GE(emptied - secondEnd, CookQueue::kIdleTrimDelay);
}

}  // namespace
}  // namespace zv
