/* Compiled as C: the public header must stay usable by C hosts. */
#include "zorvan.h"

_Static_assert(sizeof(ZV_Result) == 4, "ZV_Result is 32-bit");

int zvHeaderCompilesAsC(void)
{
    int32_t major = 0;
    return zvGetVersion(&major, 0, 0) == ZV_RESULT_SUCCESS ? major : -1;
}
