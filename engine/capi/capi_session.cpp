// Timeline and current time.
#include <cmath>

#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvGetTimelineOptions(uint32_t session, ZV_TimelineOptions* options) {
    return withSession(session, [&](Session& s) {
        TimelineOptions timeline;
        const Result result = s.getTimelineOptions(options ? &timeline : nullptr);
        if (result == Result::Success) {
            *options = toC(timeline);
        }
        return result;
    });
}

ZV_EXPORT ZV_Result zvSetTimelineOptions(uint32_t session, const ZV_TimelineOptions* options) {
    if (options && !isValidTimeline(fromC(*options))) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        if (!options) {
            return s.setTimelineOptions(nullptr);
        }
        const TimelineOptions timeline = fromC(*options);
        return s.setTimelineOptions(&timeline);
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
    if (!std::isfinite(seconds)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) { return s.setTime(seconds); });
}
