#pragma once

// A session's background cook worker: waiting jobs, oldest first, run one at a
// time on a single thread. A later job for a node replaces its waiting one.
// After a job, 1.5 s without work trims the memory tracker once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/memory_tracker.h"
#include "nodes/cook_options.h"

namespace zv {

struct CookJob {
    int32_t nodeId = 0;
    CookOptions options{};
};

class CookQueue {
public:
    using Handler = std::function<void(const CookJob&)>;
    using NodePredicate = std::function<bool(int32_t)>;

    struct SubmitResult {
        bool accepted = false;
        // Waiting jobs of the same node that the new job replaced.
        int32_t replaced = 0;
    };

    static constexpr std::chrono::milliseconds kIdleTrimDelay{1500};
    // How long the worker keeps polling for the next job before it sleeps.
    static constexpr std::chrono::microseconds kSpinBeforeSleep{200};

    // Starts the worker; throws std::system_error when the thread cannot start.
    // The handler runs on the worker and must not throw.
    explicit CookQueue(Handler handler);
    // Stops, then waits for the running job, if any; waiting jobs are dropped.
    ~CookQueue();
    CookQueue(const CookQueue&) = delete;
    CookQueue& operator=(const CookQueue&) = delete;

    // Refuses further jobs and lets the worker end after the running one.
    void stop();
    // Stops, then waits for the running job, if any; waiting jobs are dropped.
    void finish();
    // Refused once stopped.
    SubmitResult submit(const CookJob& job);
    // Removes the waiting jobs whose node id the predicate accepts; the
    // predicate runs under the queue lock. Returns how many were removed.
    int32_t cancelIf(const NodePredicate& predicate);
    bool hasPending(int32_t nodeId) const;
    bool empty() const;

private:
    void runWorker();

    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::deque<CookJob, TrackingAllocator<CookJob>> jobs_;
    // jobs_.size(), readable without the lock.
    std::atomic<std::size_t> waiting_{0};
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace zv
