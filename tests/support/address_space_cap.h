// Caps the process's address space a little above what it maps now, so that
// any big allocation fails; the old limit comes back on destruction.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace zv::test {

class AddressSpaceCap {
public:
    explicit AddressSpaceCap(uint64_t headroom) {
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        statm >> pages;
        getrlimit(RLIMIT_AS, &saved_);
        rlimit capped = saved_;
        capped.rlim_cur = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + headroom;
        applied_ = pages > 0 && capped.rlim_cur < saved_.rlim_max && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

}  // namespace zv::test
