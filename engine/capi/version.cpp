#include "zorvan.h"

extern "C" ZV_API ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch)
{
    if (major) *major = 0;
    if (minor) *minor = 8;
    if (patch) *patch = 28;
    return ZV_RESULT_SUCCESS;
}
