// Operand access, the lane loop and the stretches of long walks shared by the
// runtime functions.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/cook_stop_work.h"
#include "wrangle/compiler/program.h"
#include "wrangle/runtime/executor.h"

namespace zv::wrangle::rt {

// Register of operand k; -1 (absent) past the end of the list.
inline int32_t operandReg(const CallDesc& call, size_t k) {
    return k < call.regs.size() ? call.regs[k] : -1;
}
inline Type operandType(const CallDesc& call, size_t k) {
    return k < call.types.size() ? call.types[k] : Type{0};
}

// Word of a lane; an absent register reads 0 and ignores writes.
inline uint32_t laneWord(const Executor& ex, int32_t reg, int lane) {
    return reg >= 0 ? ex.reg(reg)[lane] : 0u;
}
inline void setLaneWord(Executor& ex, int32_t reg, int lane, uint32_t word) {
    if (reg >= 0) {
        ex.reg(reg)[lane] = word;
    }
}
inline int32_t laneInt(const Executor& ex, int32_t reg, int lane) {
    return static_cast<int32_t>(laneWord(ex, reg, lane));
}
inline float laneFloat(const Executor& ex, int32_t reg, int lane) {
    return std::bit_cast<float>(laneWord(ex, reg, lane));
}
inline const TrackedString& laneString(const Executor& ex, int32_t reg, int lane) {
    return ex.strings.get(reg >= 0 ? laneInt(ex, reg, lane) : -1);
}

// Work of runtime calls in steps, a step being about what a kernel spends on
// one lane; the executor counts kCallLaneSteps per lane of every call, and
// a call counts with Executor::work what a lane costs beyond that. Bytes
// read, compared or written and array words touched count one step each.
inline constexpr uint64_t kStringSteps = 256;      // a new string, besides its bytes
inline constexpr uint64_t kConversionSteps = 512;  // one number through the C library
inline constexpr uint64_t kCharacterSteps = 64;    // each character that conversion writes
inline constexpr uint64_t kHostSteps = 1024;       // a channel, ramp or message request
inline constexpr uint64_t kRecordSteps = 16;       // an edit record or an element compared
inline constexpr uint64_t kNoiseSteps = 128;       // one noise value
inline constexpr uint64_t kReadSteps = 256;        // an attribute value read from an input
inline constexpr uint64_t kVisitSteps = 64;        // a point a search looks at

// f(lane) for every active lane below the lane count, in lane order.
template <class F>
void forActiveLanes(Executor& ex, F&& f) {
    for (int lane = 0; lane < ex.laneCount; ++lane) {
        if (ex.active(lane)) {
            f(lane);
        }
    }
}

// The end of the stretch of an index walk that is at from: the next
// multiple of kStopStretch, at most end. Looks at the executor's stop when
// from is such a multiple: for a call's walks over the elements of an array
// or the bytes of a text, which the memory budget alone bounds.
inline size_t stretchEnd(const Executor& ex, size_t from, size_t end) {
    constexpr auto kStretch = static_cast<size_t>(kStopStretch);
    checkStretch(ex.stop(), static_cast<int64_t>(from));
    return std::min(end, (from / kStretch + 1) * kStretch);
}

}  // namespace zv::wrangle::rt
