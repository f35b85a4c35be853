#pragma once

// The exact kernel's work on a thread of its own, so that a stop ends the
// cook's wait for it at once: taking the kernel's state of a large cut apart
// alone takes seconds. Abandoned work learns so at its next check, leaves
// and releases what it holds on its own thread.

#include <atomic>
#include <functional>
#include <memory>

#include "core/cook_stop.h"

namespace zv::geo::meshbool {

class Abandon {
public:
    // Throws, to leave the work, once the cook has stopped waiting for it.
    void check() const;
    // A stop for the work's counted looks, requested once the cook has
    // stopped waiting for it; its throw ends the work as quietly.
    CookStop stop() const { return CookStop(this); }
    bool cookInterrupted() const { return abandoned_.load(std::memory_order_relaxed); }

private:
    friend class KernelJob;

    std::atomic<bool> abandoned_{false};
};

// Runs work on a thread of its own and waits for it, asking stop every few
// milliseconds; rethrows what work threw and hands held back. Held lives
// while work runs: it owns what work reads and writes. Once stop is
// requested, work is abandoned and released with held on its thread, and
// this throws CookError kCookInterrupted.
std::shared_ptr<void> runOnKernelThread(std::shared_ptr<void> held, std::function<void(const Abandon&)> work,
                                        const CookStop& stop);

}  // namespace zv::geo::meshbool
