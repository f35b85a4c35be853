// What every exported call shares: the session lookup and the boundary that
// keeps exceptions inside the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "capi/session_table.h"
#include "zorvan.h"

#define ZV_EXPORT extern "C" ZV_API

namespace zv::capi {

// The open session of that id, or null (the caller answers 400).
inline Session* findSession(uint32_t id) { return sessionTable().find(id); }

// Stores the reason of a call that failed with an exception as the session's
// call-result message, when the id names an open session.
void reportCallFailure(uint32_t sessionId, const char* reason) noexcept;

// Runs the body of an exported call; an exception becomes result 1 with a
// call-result message.
template <class Body>
ZV_Result guarded(uint32_t sessionId, Body&& body) noexcept
{
    try {
        return static_cast<ZV_Result>(body());
    } catch (const std::bad_alloc&) {
        reportCallFailure(sessionId, "Out of memory.");
    } catch (...) {
        reportCallFailure(sessionId, "Call failed.");
    }
    return ZV_RESULT_FAILURE;
}

// The bits of an enum argument, which a C caller may give any value.
template <class Enum>
int32_t rawEnum(const Enum& value)
{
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
inline bool clipWindow(int64_t start, int64_t length, int64_t total, Window& out)
{
    if (start < 0 || length < 0 || start > total)
        return false;
    out.begin = start;
    out.count = total - start < length ? total - start : length;
    return true;
}

}  // namespace zv::capi
