// Texts behind string handles.
#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvGetStringBufLength(uint32_t session, int32_t handle, int32_t* length) {
    if (!length) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        const int32_t n = s.strings().getBufLength(handle);
        // The length goes through a local, so a handle for which the table returns a negative
        // value leaves the caller's *length as it was.
        if (n < 0) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        *length = n;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetString(uint32_t session, int32_t handle, char* buffer, int32_t bufferSize) {
    // The handle is not tested here; copyTo deals with it inside the copying step.
    return copyTextOut(session, buffer, bufferSize,
                       [&](Session& s) { return s.strings().copyTo(handle, buffer, bufferSize); });
}
