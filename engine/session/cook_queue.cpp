#include "session/cook_queue.h"

#include "core/spin_wait.h"

#include <cstddef>
#include <system_error>
#include <utility>

namespace zv {

static_assert(sizeof(ZV_CookOptions) == 32 && alignof(ZV_CookOptions) == 4);
static_assert(offsetof(ZV_CookOptions, refineCurves) == 16 && offsetof(ZV_CookOptions, refineDensity) == 20 &&
              offsetof(ZV_CookOptions, maxFaceSize) == 24 && offsetof(ZV_CookOptions, reserved1) == 28 &&
              offsetof(ZV_CookOptions, reserved3) == 30);
static_assert(sizeof(CookJob) == 36);

CookQueue::CookQueue(Handler handler) : handler(std::move(handler)) {
    try {
        worker = std::thread(&CookQueue::runWorker, this);
    } catch (const std::system_error& e) {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

CookQueue::~CookQueue() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    workAvailable.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
    std::lock_guard lock(mutex);
    jobs.clear();
    waiting.store(0);
}

CookQueue::SubmitResult CookQueue::submit(const CookJob& job) {
    if (stopping) {
        return {};
    }
    int32_t replaced = 0;
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            return {};
        }
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->nodeId == job.nodeId) {
                it = jobs.erase(it);
                ++replaced;
            } else {
                ++it;
            }
        }
        jobs.push_back(job);
        waiting.store(jobs.size());
    }
    workAvailable.notify_one();
    return {true, replaced};
}

int32_t CookQueue::cancelIf(const NodePredicate& predicate) {
    std::lock_guard lock(mutex);
    int32_t removed = 0;
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (predicate(it->nodeId)) {
            it = jobs.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    waiting.store(jobs.size());
    return removed;
}

bool CookQueue::hasPending(int32_t nodeId) const {
    std::lock_guard lock(mutex);
    for (const CookJob& job : jobs) {
        if (job.nodeId == nodeId) {
            return true;
        }
    }
    return false;
}

bool CookQueue::empty() const {
    std::lock_guard lock(mutex);
    return jobs.empty();
}

void CookQueue::runWorker() {
    bool idle = false;
    const auto wakeUp = [this] {
        return stopping || !jobs.empty();
    };
    for (;;) {
        spinUntil([this] { return stopping.load() || waiting.load() > 0; }, kSpinBeforeSleep);
        std::unique_lock lock(mutex);
        if (idle) {
            const auto deadline = std::chrono::steady_clock::now() + kIdleTrimDelay;
            if (!workAvailable.wait_until(lock, deadline, wakeUp)) {
                lock.unlock();
                MemoryTracker::trim();
                idle = false;
                continue;
            }
        } else {
            workAvailable.wait(lock, wakeUp);
        }
        if (stopping) {
            return;
        }
        const CookJob job = jobs.front();
        jobs.pop_front();
        waiting.store(jobs.size());
        lock.unlock();
        idle = true;
        if (handler) {
            handler(job);
        }
    }
}

}  // namespace zv
