#include "capi/capi_call.h"

ZV_EXPORT ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch) {
    if (major) {
        *major = 0;
    }
    if (minor) {
        *minor = 8;
    }
    if (patch) {
        *patch = 28;
    }
    return ZV_RESULT_SUCCESS;
}
