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
#include "zorvan.h"

namespace zv {

struct CookJob {
    int32_t nodeId = 0;
    ZV_CookOptions options{};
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
    // Waits for the running job, if any; waiting jobs are dropped.
    ~CookQueue();
    CookQueue(const CookQueue&) = delete;
    CookQueue& operator=(const CookQueue&) = delete;

    // Refused once destruction has begun.
    SubmitResult submit(const CookJob& job);
    // Removes the waiting jobs whose node id the predicate accepts; the
    // predicate runs under the queue lock. Returns how many were removed.
    int32_t cancelIf(const NodePredicate& predicate);
    bool hasPending(int32_t nodeId) const;
    bool empty() const;

private:
    void runWorker();

    Handler handler;
    mutable std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<CookJob, TrackingAllocator<CookJob>> jobs;
    // jobs.size(), readable without the lock.
    std::atomic<std::size_t> waiting{0};
    std::atomic<bool> stopping{false};
    std::thread worker;
};

}  // namespace zv
