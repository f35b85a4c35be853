// The rise of this process's peak resident memory over a stretch of code.
// The kernel's high-water mark is set back to the current resident size at
// the start (writing 5 to /proc/self/clear_refs), so the peak that
// getrusage reports afterwards belongs to that stretch alone; where the
// reset is refused, the rise over the earlier peak is measured instead.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace zv::test {

class PeakMemoryWatch {
public:
    PeakMemoryWatch() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        start_ = clear.good() ? residentBytes() : peakBytes();
    }

    // Bytes by which the peak rose above the start.
    int64_t rise() const {
        const int64_t peak = peakBytes();
        return peak > start_ ? peak - start_ : 0;
    }

    static int64_t peakBytes() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return int64_t{usage.ru_maxrss} * 1024;
    }

    static int64_t residentBytes() {
        std::ifstream statm("/proc/self/statm");
        int64_t size = 0;
        int64_t resident = 0;
        statm >> size >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }

private:
    int64_t start_ = 0;
};

}  // namespace zv::test
