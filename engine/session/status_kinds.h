// The kinds of session status and how much of a result text is composed;
// the values are those of the C API.
#pragma once

#include <cstdint>

namespace zv {

enum StatusType : int32_t {
    kStatusCallResult = 0,
    kStatusCookResult = 1,
    kStatusCookState = 2,
};

enum StatusVerbosity : int32_t {
    kVerbosityErrors = 0,
    kVerbosityWarnings = 1,
    kVerbosityAll = 2,
};

}  // namespace zv
