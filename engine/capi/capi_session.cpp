// Timeline and current time.
#include <mutex>

#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvGetTimelineOptions(uint32_t session, ZV_TimelineOptions* options)
{
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->getTimelineOptions(options) ? ZV_RESULT_SUCCESS : ZV_RESULT_FAILURE;
    });
}

ZV_EXPORT ZV_Result zvSetTimelineOptions(uint32_t session, const ZV_TimelineOptions* options)
{
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        return s->setTimelineOptions(options) ? ZV_RESULT_SUCCESS : ZV_RESULT_FAILURE;
    });
}

ZV_EXPORT ZV_Result zvGetTime(uint32_t session, double* seconds)
{
    if (!seconds)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        *seconds = s->time();
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvSetTime(uint32_t session, double seconds)
{
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        s->setTime(seconds);
        return ZV_RESULT_SUCCESS;
    });
}
