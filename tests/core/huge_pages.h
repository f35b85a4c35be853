// What the kernel says about transparent huge pages for this process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

// True when the kernel can back memory with transparent huge pages at all.
inline bool hugePagesAvailable() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    return !line.empty() && line.find("[never]") == std::string::npos;
}

// The "THPeligible" value of the mapping holding the address, or -1.
inline int hugePageEligible(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        uintptr_t from = 0;
        uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("THPeligible:", 0) == 0) {
            return std::stoi(line.substr(12));
        }
    }
    return -1;
}
