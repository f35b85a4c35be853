#pragma once

// Copying a document text that the session keeps into a caller's buffer.

#include <cstdint>
#include <cstring>

#include "core/memory_tracker.h"
#include "zorvan.h"

namespace zv::capi {

// The whole text with its NUL, or INVALID_ARGUMENT (nothing written) when the
// buffer is shorter than text plus one.
inline ZV_Result copyKeptText(const TrackedString& text, char* buffer, int32_t bufferSize) {
    if (static_cast<int64_t>(text.size()) >= static_cast<int64_t>(bufferSize)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return ZV_RESULT_SUCCESS;
}

}  // namespace zv::capi
