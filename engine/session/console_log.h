#pragma once

// The session console: a bounded, numbered list of messages that cooks
// produce, read incrementally by the id of the last message seen. Optionally
// echoes every message to standard output (ZORVAN_CONSOLE_STDOUT).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

// The values are those of the C API.
enum class ConsoleMessageType : int32_t { Info = 0, Warning = 1, Error = 2 };

// One message as copied out; textLength is the buffer size its text needs.
struct ConsoleMessageInfo {
    int32_t id;
    ConsoleMessageType type;
    int32_t nodeId;
    double time;
    int32_t textLength;
};

struct ConsoleMessage {
    int32_t id = 0;
    ConsoleMessageType type = ConsoleMessageType::Info;
    int32_t nodeId = 0;
    double time = 0.0;
    TrackedString text;
};

class ConsoleLog {
public:
    static constexpr std::size_t kMaxMessages = 10000;
    static constexpr uint64_t kMaxTextBytes = 4194304;
    // Longer texts keep this many bytes followed by "...".
    static constexpr std::size_t kMaxMessageText = 65536;
    // Print calls per cook beyond which a node's output is suppressed.
    static constexpr int kPrintLimit = 1000;

    // Reads ZORVAN_CONSOLE_STDOUT: echo when set, not empty and not "0".
    ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    // Returns the new message's id; the oldest messages leave beyond the limits.
    int32_t add(ConsoleMessageType type, int32_t nodeId, double time, std::string_view text);
    // Number of held messages with an id above afterId.
    int32_t countAfter(int32_t afterId) const;
    // Fills out[0..count) with the messages after afterId, from position start
    // among them; false when the range is not held or out is null.
    bool copyAfter(int32_t afterId, ConsoleMessageInfo* out, int32_t start, int32_t count) const;
    // Copies the text of a held message and a NUL, cut to fit the buffer.
    bool copyText(int32_t id, char* out, int32_t size) const;
    // Drops every message; numbering continues.
    void clear();

    // A cook's print output: one info message per line (a carriage return
    // before the line feed is dropped), then a warning when prints were
    // suppressed.
    void addPrintOutput(int32_t nodeId, double time, std::string_view printText, int64_t suppressedPrints);
    // A node's messages ({kind, text}, kind 0 a warning, 1 an error) in list order.
    template <class Messages>
    void addNodeMessages(int32_t nodeId, double time, const Messages& nodeMessages) {
        for (const auto& message : nodeMessages) {
            add(message.kind == 0 ? ConsoleMessageType::Warning : ConsoleMessageType::Error, nodeId, time,
                message.text);
        }
    }

private:
    std::size_t firstAfterLocked(int32_t afterId) const;

    mutable std::mutex mutex_;
    std::deque<ConsoleMessage, TrackingAllocator<ConsoleMessage>> messages_;
    uint64_t textBytes_ = 0;
    int32_t nextId_ = 1;
    bool echoToStdout_ = false;
};

}  // namespace zv
