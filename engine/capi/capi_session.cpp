// Timeline and current time.
#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvGetTimelineOptions(uint32_t session, ZV_TimelineOptions* options) {
    return withSession(session, [&](Session& s) {
        return s.getTimelineOptions(options) ? ZV_RESULT_SUCCESS : ZV_RESULT_FAILURE;
    });
}

ZV_EXPORT ZV_Result zvSetTimelineOptions(uint32_t session, const ZV_TimelineOptions* options) {
    return withLockedSession(session, [&](Session& s) {
        return s.setTimelineOptions(options) ? ZV_RESULT_SUCCESS : ZV_RESULT_FAILURE;
    });
}

ZV_EXPORT ZV_Result zvGetTime(uint32_t session, double* seconds) {
    if (!seconds) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        *seconds = s.time();
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvSetTime(uint32_t session, double seconds) {
    return withLockedSession(session, [&](Session& s) {
        s.setTime(seconds);
        return ZV_RESULT_SUCCESS;
    });
}
