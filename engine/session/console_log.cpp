/*
 * Keeps the session's messages in a queue whose ids are consecutive, so that an id turns into a
 * position by subtraction instead of a search. Adding assigns the next id, optionally echoes the
 * message and then drops the oldest ones beyond the count and byte limits. Readers remember the
 * last id they saw, ask how many messages follow it, copy their records and fetch the texts by id.
 * One mutex guards the queue, the byte total and the next id; each public call locks it
 * separately, so messages can leave between two calls.
 */
#include "session/console_log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zv {

static_assert(sizeof(ZV_ConsoleMessage) == 32);
static_assert(offsetof(ZV_ConsoleMessage, type) == 4 && offsetof(ZV_ConsoleMessage, nodeId) == 8 &&
              offsetof(ZV_ConsoleMessage, time) == 16 && offsetof(ZV_ConsoleMessage, textLength) == 24);

namespace {

bool echoRequested() {
    const char* value = std::getenv("ZORVAN_CONSOLE_STDOUT");
    return value && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

const char* echoPrefix(ZV_ConsoleMessageType type) {
    switch (type) {
        case ZV_CONSOLEMSG_WARNING:
            return "Warning: ";
        case ZV_CONSOLEMSG_ERROR:
            return "Error: ";
        default:
            return "";
    }
}

void appendDecimal(TrackedString& text, int64_t value) {
    // The longest 64-bit value, the most negative one, takes 20 characters, so the conversion
    // cannot run out of room.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

TrackedString heldText(std::string_view text) {
    if (text.size() <= ConsoleLog::kMaxMessageText) {
        return TrackedString(text);
    }
    TrackedString cut(text.substr(0, ConsoleLog::kMaxMessageText));
    cut += "...";
    return cut;
}

}  // namespace

ConsoleLog::ConsoleLog() : echoToStdout(echoRequested()) {}

// The text is copied and cut before the lock is taken, which keeps that work out of the critical
// section. The echo happens under the lock so that lines reach standard output in id order.
int32_t ConsoleLog::add(ZV_ConsoleMessageType type, int32_t nodeId, double time, std::string_view text) {
    ConsoleMessage message{0, type, nodeId, time, heldText(text)};
    std::lock_guard lock(mutex);
    const int32_t id = nextId;
    message.id = id;
    if (echoToStdout) {
        std::printf("%s%s\n", echoPrefix(type), message.text.c_str());
        std::fflush(stdout);
    }
    const std::size_t length = message.text.size();
    messages.push_back(std::move(message));
    // Counted only once held, so that held ids stay consecutive.
    ++nextId;
    textBytes += length;
    // The newest message always stays. Texts cut to the maximum take 65539 bytes each with their
    // dots: 63 of them (4128957 bytes) fit, and a 64th (4194496 bytes) pushes the oldest out.
    while (messages.size() > 1 && (messages.size() > kMaxMessages || textBytes > kMaxTextBytes)) {
        textBytes -= messages.front().text.size();
        messages.pop_front();
    }
    return id;
}

// The caller must hold the mutex. With ids 5 to 9 held, afterId 6 gives 6 - 5 + 1 = 2, the
// position of id 7; afterId 20 gives 16, clamped to 5, meaning nothing follows. An afterId older
// than the front starts at the oldest held message.
std::size_t ConsoleLog::firstAfterLocked(int32_t afterId) const {
    if (messages.empty() || afterId < messages.front().id) {
        return 0;
    }
    const int64_t position = int64_t{afterId} - messages.front().id + 1;
    return static_cast<std::size_t>(std::min<int64_t>(position, static_cast<int64_t>(messages.size())));
}

int32_t ConsoleLog::countAfter(int32_t afterId) const {
    std::lock_guard lock(mutex);
    return static_cast<int32_t>(messages.size() - firstAfterLocked(afterId));
}

bool ConsoleLog::copyAfter(int32_t afterId, ZV_ConsoleMessage* out, int32_t start, int32_t count) const {
    std::lock_guard lock(mutex);
    const std::size_t first = firstAfterLocked(afterId);
    const int64_t remaining = static_cast<int64_t>(messages.size() - first);
    // The sum is taken in 64 bits so that a large start and count cannot wrap around and pass. A
    // count of 0 succeeds even when start equals the number remaining.
    if (!out || start < 0 || count < 0 || int64_t{start} + count > remaining) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const ConsoleMessage& message = messages[first + static_cast<std::size_t>(start + i)];
        out[i].id = message.id;
        out[i].type = message.type;
        out[i].nodeId = message.nodeId;
        out[i].time = message.time;
        // Counts the terminating NUL, so a buffer of exactly this size receives the whole text
        // from copyText.
        out[i].textLength = static_cast<int32_t>(message.text.size() + 1);
    }
    return true;
}

bool ConsoleLog::copyText(int32_t id, char* out, int32_t size) const {
    if (!out || size <= 0) {
        return false;
    }
    std::lock_guard lock(mutex);
    if (messages.empty() || id < messages.front().id || id > messages.back().id) {
        return false;
    }
    const TrackedString& text = messages[static_cast<std::size_t>(id - messages.front().id)].text;
    // One byte is kept for the NUL: a size of 4 turns "hello" into "hel".
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return true;
}

// nextId is left alone, so a reader that still holds an id from before the clear sees the messages
// added later as new.
void ConsoleLog::clear() {
    std::lock_guard lock(mutex);
    messages.clear();
    textBytes = 0;
}

void ConsoleLog::addPrintOutput(int32_t nodeId, double time, std::string_view printText,
                                int64_t suppressedPrints) {
    std::size_t pos = 0;
    // A final line without a line feed is still added, while a line feed at the very end adds no
    // empty message. Empty lines in between are kept: "a\n\nb" gives three messages, the second
    // empty.
    while (pos < printText.size()) {
        const std::size_t lineFeed = printText.find('\n', pos);
        const std::size_t end = lineFeed == std::string_view::npos ? printText.size() : lineFeed;
        std::string_view line = printText.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        add(ZV_CONSOLEMSG_INFO, nodeId, time, line);
        pos = end + 1;
    }
    if (suppressedPrints > 0) {
        TrackedString text;
        appendDecimal(text, suppressedPrints);
        text += " more printf calls were suppressed (the limit is ";
        appendDecimal(text, kPrintLimit);
        text += " per cook)";
        add(ZV_CONSOLEMSG_WARNING, nodeId, time, text);
    }
}

}  // namespace zv
