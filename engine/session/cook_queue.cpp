/*
 * Runs cook jobs one after another on a worker thread, fed by submit() from other threads. The
 * mutex guards the list of waiting jobs; two atomics mirror its length and the stop flag so that
 * the worker can poll briefly without locking before it sleeps on the condition variable. A job
 * leaves the list before its handler runs, so the lookups and cancellation concern waiting jobs
 * only. Stopping lets the running job end, and finish() then joins the thread and drops what still
 * waits.
 */
#include "session/cook_queue.h"

#include "core/spin_wait.h"

#include <cstddef>
#include <system_error>
#include <utility>

namespace zv {

static_assert(sizeof(CookOptions) == 32 && alignof(CookOptions) == 4);
static_assert(offsetof(CookOptions, refineCurves) == 16 && offsetof(CookOptions, refineDensity) == 20 &&
              offsetof(CookOptions, maxFaceSize) == 24 && offsetof(CookOptions, reserved1) == 28 &&
              offsetof(CookOptions, reserved3) == 30);
static_assert(sizeof(CookJob) == 36);

CookQueue::CookQueue(Handler handler) : handler_(std::move(handler)) {
    try {
        worker_ = std::thread(&CookQueue::runWorker, this);
    } catch (const std::system_error& e) {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

CookQueue::~CookQueue() {
    finish();
}

void CookQueue::finish() {
    stop();
    // The check lets finish() be called again, as the destructor does after an explicit call.
    if (worker_.joinable()) {
        worker_.join();
    }
    std::lock_guard lock(mutex_);
    jobs_.clear();
    waiting_.store(0);
}

void CookQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot test its wait condition, miss this change
        // and then sleep through the notification.
        stopping_ = true;
    }
    workAvailable_.notify_all();
}

CookQueue::SubmitResult CookQueue::submit(const CookJob& job) {
    // A quick refusal without the lock. The test repeated under the lock is the one that decides,
    // since stop() may run in between.
    if (stopping_) {
        return {};
    }
    int32_t replaced = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return {};
        }
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            // The new job goes to the back and does not inherit the old place: with nodes 3 and 7
            // waiting, another job for 3 leaves 7, 3 and reports one replaced.
            if (it->nodeId == job.nodeId) {
                it = jobs_.erase(it);
                ++replaced;
            } else {
                ++it;
            }
        }
        jobs_.push_back(job);
        waiting_.store(jobs_.size());
    }
    workAvailable_.notify_one();
    return {true, replaced};
}

int32_t CookQueue::cancelIf(const NodePredicate& predicate) {
    std::lock_guard lock(mutex_);
    int32_t removed = 0;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (predicate(it->nodeId)) {
            it = jobs_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    waiting_.store(jobs_.size());
    return removed;
}

bool CookQueue::hasPending(int32_t nodeId) const {
    std::lock_guard lock(mutex_);
    for (const CookJob& job : jobs_) {
        if (job.nodeId == nodeId) {
            return true;
        }
    }
    return false;
}

bool CookQueue::empty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

void CookQueue::runWorker() {
    bool idle = false;
    const auto wakeUp = [this] {
        return stopping_ || !jobs_.empty();
    };
    for (;;) {
        spinUntil([this] { return stopping_.load() || waiting_.load() > 0; }, kSpinBeforeSleep);
        std::unique_lock lock(mutex_);
        // idle means that a job has run since the last trim. Only then is the wait timed; after
        // the trim it is open-ended, so a quiet queue trims once.
        if (idle) {
            const auto deadline = std::chrono::steady_clock::now() + kIdleTrimDelay;
            if (!workAvailable_.wait_until(lock, deadline, wakeUp)) {
                lock.unlock();
                MemoryTracker::trim();
                idle = false;
                continue;
            }
        } else {
            workAvailable_.wait(lock, wakeUp);
        }
        // Tested before a job is taken, so jobs still waiting at a stop are never started.
        if (stopping_) {
            return;
        }
        const CookJob job = jobs_.front();
        jobs_.pop_front();
        waiting_.store(jobs_.size());
        // The handler runs unlocked, so jobs can be submitted or cancelled during a long cook.
        lock.unlock();
        idle = true;
        if (handler_) {
            handler_(job);
        }
    }
}

}  // namespace zv
