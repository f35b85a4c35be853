// A scratch folder per test, file helpers and writes under a file size limit.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zv::test {

class ScratchDir {
public:
    ScratchDir() {
        std::string name = (std::filesystem::temp_directory_path() / "zv_files_XXXXXX").string();
        if (mkdtemp(name.data())) {
            path = name;
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(path), std::filesystem::directory_iterator()));
    }

    std::filesystem::path path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs body with files limited to `bytes` (writes past it fail instead of
// raising SIGXFSZ) and returns its result.
template <class Body>
auto withFileSizeLimit(rlim_t bytes, Body&& body) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{bytes, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = body();
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &saved, nullptr);
    return result;
}

// Runs body with the address space limited to its current size plus room
// bytes (allocations past it fail) and returns its result.
template <class Body>
auto withAddressSpaceRoom(int64_t room, Body&& body) {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    statm >> pages;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlim_t capped = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + room);
    const rlimit small{std::min(capped, limit.rlim_cur), limit.rlim_max};
    setrlimit(RLIMIT_AS, &small);
    auto result = body();
    setrlimit(RLIMIT_AS, &limit);
    return result;
}

}  // namespace zv::test
