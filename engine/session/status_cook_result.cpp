/*
 * Composes a node's messages line by line and keeps one text behind a mutex. store replaces it and
 * copy hands it out, so a copy returns whatever was stored last, for any node.
 */
#include "session/status_cook_result.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "zorvan.h"

namespace zv {

void ComposedCookResult::appendLine(TrackedString& text, bool isError, std::string_view line,
                                    int32_t verbosity) {
    if (!isError && verbosity == ZV_STATUSVERBOSITY_ERRORS) {
        return;
    }
    // Added lines carry a prefix and are never empty, so a non-empty text means a line precedes;
    // skipped warnings leave no blank lines.
    if (!text.empty()) {
        text += '\n';
    }
    text += isError ? "Error: " : "Warning: ";
    text += line;
}

int32_t ComposedCookResult::store(TrackedString text) {
    std::lock_guard lock(composedCookResultMutex);
    composedCookResult = std::move(text);
    return static_cast<int32_t>(composedCookResult.size() + 1);
}

bool ComposedCookResult::copy(char* out, int32_t size) const {
    if (!out || size < 1) {
        return false;
    }
    std::lock_guard lock(composedCookResultMutex);
    // One byte is reserved for the NUL: size 4 yields three characters.
    const std::size_t length = std::min(composedCookResult.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, composedCookResult.data(), length);
    out[length] = '\0';
    return true;
}

}  // namespace zv
