#pragma once

// The composed text of a node's warnings and errors, kept by the session
// (one text shared by all nodes) until the next composition.

#include <cstdint>
#include <mutex>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

class ComposedCookResult {
public:
    // Builds the text of a node's messages ({kind, text}, kind 0 a warning,
    // 1 an error), one line each: "Error: " or "Warning: " and the text,
    // joined by line feeds. Verbosity 0 keeps errors only.
    template <class Messages>
    static TrackedString composeText(const Messages& nodeMessages, int32_t verbosity) {
        TrackedString text;
        for (const auto& message : nodeMessages) {
            appendLine(text, message.kind != 0, message.text, verbosity);
        }
        return text;
    }

    // Keeps the text and returns its length + 1.
    int32_t store(TrackedString text);
    // Copies the kept text and a NUL, cut to fit; false for a null buffer or
    // a size below 1.
    bool copy(char* out, int32_t size) const;

private:
    static void appendLine(TrackedString& text, bool isError, std::string_view line, int32_t verbosity);

    mutable std::mutex composedCookResultMutex;
    TrackedString composedCookResult;
};

}  // namespace zv
