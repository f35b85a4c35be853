// Two oneTBB tasks add to one long without synchronisation. The thread checker
// must report it, with the suppressions file as without: the program exits
// cleanly only if the race went unseen.
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_invoke.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRounds = 16;

// Volatile, so that the compiler keeps every access after the wait.
volatile long plantedCounter = 0;
std::atomic<int> arrivals{0};
std::atomic<int> unmet{0};

// In each round, each task waits, without ordering memory, until the other one
// has reached the round, so that the two run on different threads. The checker
// can miss a single round now and then.
void addUnsynchronised() {
    for (int round = 1; round <= kRounds; ++round) {
        arrivals.fetch_add(1, std::memory_order_relaxed);
        for (long spins = 0; arrivals.load(std::memory_order_relaxed) < 2 * round && spins < 100000000;
             ++spins) {
            std::this_thread::yield();
        }
        if (arrivals.load(std::memory_order_relaxed) < 2 * round) {
            unmet.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        for (int i = 0; i < 1000; ++i) {
            plantedCounter = plantedCounter + 1;
        }
    }
}

}  // namespace

int main() {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
    tbb::parallel_invoke(addUnsynchronised, addUnsynchronised);
    if (unmet.load(std::memory_order_relaxed) != 0) {
        std::fprintf(stderr, "the two tasks did not both run\n");
        return 2;
    }
    std::puts("the planted race went unreported");
    return 0;
}
