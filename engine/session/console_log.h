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
#include "zorvan.h"

namespace zv {

struct ConsoleMessage {
    int32_t id = 0;
    ZV_ConsoleMessageType type = ZV_CONSOLEMSG_INFO;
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
    int32_t add(ZV_ConsoleMessageType type, int32_t nodeId, double time, std::string_view text);
    // Number of held messages with an id above afterId.
    int32_t countAfter(int32_t afterId) const;
    // Fills out[0..count) with the messages after afterId, from position start
    // among them; false when the range is not held or out is null.
    bool copyAfter(int32_t afterId, ZV_ConsoleMessage* out, int32_t start, int32_t count) const;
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
            add(message.kind == 0 ? ZV_CONSOLEMSG_WARNING : ZV_CONSOLEMSG_ERROR, nodeId, time, message.text);
        }
    }

private:
    std::size_t firstAfterLocked(int32_t afterId) const;

    mutable std::mutex mutex;
    std::deque<ConsoleMessage, TrackingAllocator<ConsoleMessage>> messages;
    uint64_t textBytes = 0;
    int32_t nextId = 1;
    bool echoToStdout = false;
};

}  // namespace zv
