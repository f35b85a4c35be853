#include "geo/meshbool/kernel_thread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zv::geo::meshbool {

namespace {

// How long the cook waits for the work between two looks at its stop.
constexpr auto kStopPoll = std::chrono::milliseconds(5);

// Thrown by an abandoned work's check; ends the work quietly.
struct Abandoned {};

}  // namespace

void Abandon::check() const {
    if (abandoned_.load(std::memory_order_relaxed)) {
        throw Abandoned{};
    }
}

// Shared by the cook and the kernel's thread. Once done, or once abandoned
// (whichever comes first, under the mutex), the other side owns held.
class KernelJob {
public:
    KernelJob(std::shared_ptr<void> held, std::function<void(const Abandon&)> work)
        : held_(std::move(held)), work_(std::move(work)) {}

    void run() {
        try {
            work_(abandon_);
        } catch (const Abandoned&) {
        } catch (...) {
            error_ = std::current_exception();
        }
        work_ = nullptr;
        std::shared_ptr<void> release;
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
            if (abandon_.abandoned_.load(std::memory_order_relaxed)) {
                release = std::move(held_);
            }
        }
        finished_.notify_one();
    }

    std::shared_ptr<void> wait(const CookStop& stop) {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (stop.requested()) {
                abandon_.abandoned_.store(true, std::memory_order_relaxed);
                throw CookError{kCookInterrupted};
            }
            finished_.wait_for(lock, kStopPoll);
        }
        // The cook's thread alone keeps what it takes from here on.
        if (const std::exception_ptr error = std::exchange(error_, nullptr)) {
            std::rethrow_exception(error);
        }
        return std::move(held_);
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    Abandon abandon_;
    std::exception_ptr error_;
    std::shared_ptr<void> held_;
    std::function<void(const Abandon&)> work_;
};

std::shared_ptr<void> runOnKernelThread(std::shared_ptr<void> held, std::function<void(const Abandon&)> work,
                                        const CookStop& stop) {
    stop.check();
    const auto job = std::make_shared<KernelJob>(std::move(held), std::move(work));
    std::thread([job] { job->run(); }).detach();
    return job->wait(stop);
}

}  // namespace zv::geo::meshbool
