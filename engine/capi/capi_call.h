// What every exported call shares: the session lookup and the boundary that
// keeps exceptions inside the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "capi/c_types.h"
#include "capi/session_table.h"
#include "zorvan.h"

#define ZV_EXPORT extern "C" ZV_API

namespace zv::capi {

// The open session of that id, or null (the caller answers 400); it stays
// alive while the pointer is held.
inline std::shared_ptr<Session> findSession(uint32_t id) {
    return sessionTable().find(id);
}

// Stores the reason of a call that failed with an exception as the session's
// call-result message, when the id names an open session.
void reportCallFailure(uint32_t sessionId, const char* reason) noexcept;

// Runs the body of an exported call, which returns a ZV_Result or the
// engine's Result; an exception becomes result 1 with a call-result message.
template <class Body>
ZV_Result guarded(uint32_t sessionId, Body&& body) noexcept {
    try {
        return toC(body());
    } catch (const std::bad_alloc&) {
        reportCallFailure(sessionId, "Out of memory.");
    } catch (...) {
        reportCallFailure(sessionId, "Call failed.");
    }
    return ZV_RESULT_FAILURE;
}

// guarded, with the open session of that id (400 when there is none).
template <class Body>
ZV_Result withSession(uint32_t sessionId, Body&& body) noexcept {
    return guarded(sessionId, [&]() -> ZV_Result {
        const std::shared_ptr<Session> session = findSession(sessionId);
        if (!session) {
            return ZV_RESULT_INVALID_SESSION;
        }
        return toC(body(*session));
    });
}

// withSession, with the session's API lock held around body.
template <class Body>
ZV_Result withLockedSession(uint32_t sessionId, Body&& body) noexcept {
    return withSession(sessionId, [&](Session& session) {
        std::lock_guard<std::recursive_mutex> lock(session.apiMutex());
        return toC(body(session));
    });
}

// withSession, then the node of that id (210 when it names none).
template <class Body>
ZV_Result withNode(uint32_t sessionId, int32_t nodeId, Body&& body) noexcept {
    return withSession(sessionId, [&](Session& session) -> ZV_Result {
        NodeBase* node = session.getNode(nodeId);
        if (!node) {
            return ZV_RESULT_INVALID_NODE;
        }
        return toC(body(session, *node));
    });
}

// The second step of a text handed out in two calls: copy(session) fills a
// caller's buffer of at least one byte and returns its Result.
template <class Copy>
ZV_Result copyTextOut(uint32_t sessionId, const char* buffer, int32_t bufferSize, Copy&& copy) noexcept {
    if (!buffer || bufferSize <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(sessionId, [&](Session& session) { return copy(session); });
}

// The bits of an enum argument, which a C caller may give any value.
template <class Enum>
int32_t rawEnum(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int32_t));
    int32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

// A caller's count or index pair as a 64-bit window [start, start + length)
// clipped to total; false when start lies beyond total.
struct Window {
    int64_t begin = 0;
    int64_t count = 0;
};
inline bool clipWindow(int64_t start, int64_t length, int64_t total, Window& out) {
    if (start < 0 || length < 0 || start > total) {
        return false;
    }
    out.begin = start;
    out.count = total - start < length ? total - start : length;
    return true;
}

}  // namespace zv::capi
