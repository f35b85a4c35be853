// The calls of no family: sessions, version and memory statistics.
#include "capi/capi_call.h"

namespace zv::capi {

void reportCallFailure(uint32_t sessionId, const char* reason) noexcept {
    // The function is noexcept and is called from guarded's handlers, so an exception escaping
    // here would end the process. Storing the message may itself fail, for instance when memory
    // has already run out.
    try {
        if (const std::shared_ptr<Session> session = findSession(sessionId)) {
            session->setLastApiMessage(reason);
        }
    } catch (...) {
        // The failure is already reported through the result code.
    }
}

}  // namespace zv::capi

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvCreateSession(int32_t* sessionId) {
    if (!sessionId) {
        return ZV_RESULT_FAILURE;
    }
    // No session exists yet to hold a failure message, so guarded is given UINT32_MAX in place of
    // a session id.
    return guarded(UINT32_MAX, [&] {
        *sessionId = static_cast<int32_t>(sessionTable().create());
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvCloseSession(uint32_t session) {
    return guarded(UINT32_MAX, [&] {
        if (!sessionTable().close(session)) {
            return ZV_RESULT_INVALID_SESSION;
        }
        // Trimming comes after the close, so that memory the session gave back can be included. An
        // unknown id returns before it.
        MemoryTracker::trim();
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetMemoryStats(uint64_t* allocatedBytes, uint64_t* liveBytes) {
    // Either pointer may be null when the caller wants just the other figure; with both null the
    // call still succeeds.
    if (allocatedBytes) {
        *allocatedBytes = MemoryTracker::allocated_bytes.load(std::memory_order_relaxed);
    }
    if (liveBytes) {
        *liveBytes = MemoryTracker::liveBytes();
    }
    return ZV_RESULT_SUCCESS;
}
