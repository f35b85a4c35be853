#pragma once

// Session status without the API lock: the cook activity counters, the status
// value and text of each status type, and the call-result message. Texts are
// composed and kept by one call and copied out by a second.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "core/memory_tracker.h"
#include "session/result.h"
#include "session/status_kinds.h"

namespace zv {

// Written by cook requests and the cook worker, read by status callers.
struct CookActivity {
    // Jobs submitted and not yet started.
    std::atomic<int32_t> queuedCount{0};
    // Jobs running. A starting job raises this before it lowers queuedCount.
    std::atomic<int32_t> activeCount{0};
    // 0 when the last finished job succeeded, 1 when it failed.
    std::atomic<int32_t> lastCookResult{0};
};

// 4 while a job waits or runs, else 2 after a failed job, else 0.
int32_t sessionCookState(const CookActivity& activity);

class StatusTexts {
public:
    static constexpr int32_t kTypeCount = 3;

    // The status value of a type; InvalidArgument's value for a type outside 0 to 2.
    static int32_t getStatus(const CookActivity& activity, int32_t type);

    TrackedString composeStatusString(const CookActivity& activity, int32_t type) const;
    // Composes and keeps the text of a type and writes its length + 1; false
    // for a type or verbosity outside 0 to 2 or a null pointer.
    bool cacheStatusString(const CookActivity& activity, int32_t type, int32_t verbosity, int32_t* length);
    // Copies the kept text of a type and a NUL; false, copying nothing, when
    // it does not fit.
    bool copyCachedStatusString(int32_t type, char* out, int32_t size) const;
    // Replaces the call-result message, which quotes callers' and documents'
    // texts: each ill-formed run of bytes in it is kept as U+FFFD.
    void setLastApiMessage(std::string_view text);

private:
    TrackedString composeLocked(const CookActivity& activity, int32_t type) const;

    mutable std::mutex statusMutex_;
    TrackedString statusTexts_[kTypeCount];
    TrackedString lastApiMessage_;
};

}  // namespace zv
