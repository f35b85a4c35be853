// The entry point of the wrangle compiler: snippet text in, program out.
#pragma once

#include <string_view>
#include <vector>

#include "wrangle/compiler/program.h"

namespace zv::wrangle {

// Longest snippet text a compile accepts, in bytes.
constexpr size_t kMaxSnippetBytes = 4194304;

// Replaces program by the compiled snippet and returns true, or returns false
// with exactly one diagnostic (the first error). Warnings go to the program.
bool compile(std::string_view source, const CompileOptions& options, Program& program,
             std::vector<Diagnostic>& diagnostics);

}  // namespace zv::wrangle
