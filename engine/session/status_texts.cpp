/*
 * Derives status values and texts from the cook counters and the last API message. Values are read
 * straight from atomics without a lock, while statusMutex_ guards the message and the kept texts.
 * cacheStatusString composes and keeps a text per type, and copyCachedStatusString later copies
 * that kept text, even if the counters have changed since.
 */
#include "session/status_texts.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "core/valid_utf8.h"

namespace zv {

namespace {

bool validType(int32_t type) {
    return type >= 0 && type < StatusTexts::kTypeCount;
}

void appendDecimal(TrackedString& text, int32_t value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

}  // namespace

// Reading active first could miss a job: active reads 0, the job starts and leaves the queue, then
// queued reads 0 and the session looks idle while cooking.
int32_t sessionCookState(const CookActivity& activity) {
    // Queued first: a starting job counts as active before it leaves the queue.
    if (activity.queuedCount > 0 || activity.activeCount > 0) {
        return 4;
    }
    return activity.lastCookResult != 0 ? 2 : 0;
}

int32_t StatusTexts::getStatus(const CookActivity& activity, int32_t type) {
    switch (type) {
        case kStatusCallResult:
            return 0;
        case kStatusCookResult:
            return activity.lastCookResult;
        case kStatusCookState:
            return sessionCookState(activity);
        default:
            return static_cast<int32_t>(Result::InvalidArgument);
    }
}

TrackedString StatusTexts::composeStatusString(const CookActivity& activity, int32_t type) const {
    std::lock_guard lock(statusMutex_);
    return composeLocked(activity, type);
}

// The caller must hold statusMutex_, because lastApiMessage_ is read here. The mutex is not
// recursive, so locked code calls this instead of composeStatusString.
TrackedString StatusTexts::composeLocked(const CookActivity& activity, int32_t type) const {
    switch (type) {
        case kStatusCallResult:
            return lastApiMessage_.empty() ? TrackedString("Last API call succeeded") : lastApiMessage_;
        case kStatusCookResult:
            return TrackedString(activity.lastCookResult != 0 ? "Last cook failed" : "Last cook succeeded");
        case kStatusCookState: {
            // Queued first: a starting job counts as active before it leaves the queue.
            const int32_t queued = activity.queuedCount;
            const int32_t active = activity.activeCount;
            if (queued > 0 || active > 0) {
                TrackedString text("Cooking (queued: ");
                appendDecimal(text, queued);
                text += ", active: ";
                appendDecimal(text, active);
                text += ")";
                return text;
            }
            return TrackedString(activity.lastCookResult != 0 ? "Ready with cook errors" : "Ready");
        }
        default:
            return TrackedString("Invalid status type");
    }
}

bool StatusTexts::cacheStatusString(const CookActivity& activity, int32_t type, int32_t verbosity,
                                    int32_t* length) {
    // The type is checked before it indexes statusTexts_; a refusal leaves the kept text and the
    // length alone.
    if (!validType(type) || verbosity < kVerbosityErrors || verbosity > kVerbosityAll || !length) {
        return false;
    }
    std::lock_guard lock(statusMutex_);
    statusTexts_[type] = composeLocked(activity, type);
    *length = static_cast<int32_t>(statusTexts_[type].size() + 1);
    return true;
}

// A text is never cut: "Ready" needs a size of at least 6. Before anything is cached for a type,
// its text is empty and only the NUL is copied.
bool StatusTexts::copyCachedStatusString(int32_t type, char* out, int32_t size) const {
    if (!validType(type) || !out || size < 1) {
        return false;
    }
    std::lock_guard lock(statusMutex_);
    const TrackedString& text = statusTexts_[type];
    if (static_cast<uint64_t>(size) < text.size() + 1) {
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

void StatusTexts::setLastApiMessage(std::string_view text) {
    // Converted before locking, so the mutex is held only for the move.
    TrackedString message = toValidUtf8(text);
    std::lock_guard lock(statusMutex_);
    lastApiMessage_ = std::move(message);
}

}  // namespace zv
