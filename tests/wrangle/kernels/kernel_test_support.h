// Kernel tables of every target that this build has and this processor runs.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <hwy/targets.h>

#include "wrangle/kernels/kernels.h"

namespace zv::wrangle::testing {

struct TargetTable {
    int64_t target = 0;
    std::string name;
    KernelFn entries[kKernelCount] = {};
};

// One table per target, each filled by that target's own table filler.
inline const std::vector<TargetTable>& targetTables() {
    static const std::vector<TargetTable> tables = [] {
        std::vector<TargetTable> out;
        for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            TargetTable table;
            table.target = target;
            table.name = simdTargetName();
            fillKernelTable(table.entries);
            out.push_back(table);
        }
        hwy::SetSupportedTargetsForTest(0);
        return out;
    }();
    return tables;
}

// Runs f with the dispatch pinned to target, then releases it.
template <class F>
void onTarget(int64_t target, F&& f) {
    hwy::SetSupportedTargetsForTest(target);
    f();
    hwy::SetSupportedTargetsForTest(0);
}

inline uint32_t bitsOf(float v) {
    return std::bit_cast<uint32_t>(v);
}
inline float floatOf(uint32_t w) {
    return std::bit_cast<float>(w);
}
inline uint32_t wordOf(int32_t v) {
    return static_cast<uint32_t>(v);
}

}  // namespace zv::wrangle::testing
