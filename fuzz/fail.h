#pragma once

// A harness's finding: the broken promise, with the texts that show it, and
// an abort for the fuzzer to catch.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& a = {}, const std::string& b = {}) {
    std::fprintf(stderr, "%s\n", what);
    if (!a.empty() || !b.empty()) {
        std::fprintf(stderr, "--- first\n%s\n--- second\n%s\n", a.c_str(), b.c_str());
    }
    std::abort();
}

}  // namespace fuzz
