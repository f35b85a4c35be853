// The checks a program passes before any executor runs it.
#pragma once

#include <string>

#include "wrangle/compiler/program.h"

namespace zv::wrangle {

constexpr int32_t kMaxRegisters = 65536;

// True when every register (with its type's components), kernel id, call
// index, jump target and runtime function is in range, each call has a type
// per register, and the program ends with End; otherwise false with the text.
bool verifyProgram(const Program& program, std::string& error);

}  // namespace zv::wrangle
