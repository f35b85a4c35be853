#include "session/status_cook_result.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "session/status_kinds.h"

namespace zv {

void ComposedCookResult::appendLine(TrackedString& text, bool isError, std::string_view line,
                                    int32_t verbosity) {
    if (!isError && verbosity == kVerbosityErrors) {
        return;
    }
    if (!text.empty()) {
        text += '\n';
    }
    text += isError ? "Error: " : "Warning: ";
    text += line;
}

int32_t ComposedCookResult::store(TrackedString text) {
    std::lock_guard lock(composedCookResultMutex_);
    composedCookResult_ = std::move(text);
    return static_cast<int32_t>(composedCookResult_.size() + 1);
}

bool ComposedCookResult::copy(char* out, int32_t size) const {
    if (!out || size < 1) {
        return false;
    }
    std::lock_guard lock(composedCookResultMutex_);
    const std::size_t length = std::min(composedCookResult_.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, composedCookResult_.data(), length);
    out[length] = '\0';
    return true;
}

}  // namespace zv
