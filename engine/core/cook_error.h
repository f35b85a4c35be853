// The exception with which a cook fails.
#pragma once

namespace zv {

// Thrown by value. `message` must outlive the throw: a string literal or the
// character data of a text member of the failing node. It may be null.
struct CookError {
    const char* message = nullptr;
};

}  // namespace zv
