// printf-style formatting of the wrangle language's "sprintf", "printf",
// "warning" and "error".
#pragma once

#include <cstdint>
#include <string_view>

namespace zv::wrangle {

class Executor;
class ScratchText;
struct CallDesc;

// What a conversion letter without a number or string conversion (such as
// n or p) gives: nothing, its argument consumed, or its own text, no
// argument consumed.
enum class OtherConversions : uint8_t { Nothing, Literal };

// The text of one lane: the format is string operand k, its arguments the
// operands after it. The executor counts the work of every conversion.
void formatPrintf(ScratchText& out, Executor& ex, const CallDesc& call, int k, int lane,
                  OtherConversions others = OtherConversions::Nothing);

// Appends one int or float (its 32-bit word) formatted with spec (flags,
// width, precision) and a conversion letter, at most 127 bytes; letters
// without a number conversion append nothing. Counts the conversion's work.
void formatScalar(ScratchText& out, Executor& ex, std::string_view spec, char conversion, bool isInt,
                  uint32_t bits);

}  // namespace zv::wrangle
