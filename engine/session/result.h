// Outcome of a session operation; the values are those the C API returns.
#pragma once

#include <cstdint>

namespace zv {

enum class Result : int32_t {
    Success = 0,
    Failure = 1,
    ExpressionRejected = 5,
    InvalidArgument = 6,
    NoCookedGeometry = 7,
    InvalidNode = 210,
    WaitTimeout = 300,
    InvalidSession = 400,
};

}  // namespace zv
