// printf-style formatting of the wrangle language's "sprintf", "printf",
// "warning" and "error".
#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv::wrangle {

class Executor;
struct CallDesc;

// The text of one lane: the format is string operand k, its arguments the
// operands after it.
void formatPrintf(TrackedString& out, Executor& ex, const CallDesc& call, int k, int lane);

// Appends one int or float (its 32-bit word) formatted with spec (flags,
// width, precision) and a conversion letter; letters without a number
// conversion append nothing.
void formatScalar(TrackedString& out, std::string_view spec, char conversion, bool isInt, uint32_t bits);

}  // namespace zv::wrangle
