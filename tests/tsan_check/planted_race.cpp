// Two oneTBB tasks add to one long without synchronisation. The thread checker
// must report it, with the suppressions file as without: the program exits
// cleanly only if the race went unseen.
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_invoke.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

long plantedCounter = 0;
std::atomic<int> arrivals{0};
std::atomic<int> unmet{0};

// Each task waits, without ordering memory, until the other one has started, so
// that the two run on different threads.
void addUnsynchronised() {
    arrivals.fetch_add(1, std::memory_order_relaxed);
    for (long spins = 0; arrivals.load(std::memory_order_relaxed) < 2 && spins < 100000000; ++spins) {
        std::this_thread::yield();
    }
    if (arrivals.load(std::memory_order_relaxed) < 2) {
        unmet.fetch_add(1, std::memory_order_relaxed);
    }
    for (int i = 0; i < 1000; ++i) {
        plantedCounter = plantedCounter + 1;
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
