/* Zorvan engine: the C interface of libzorvan. */
#ifndef ZORVAN_H
#define ZORVAN_H

#include <stdint.h>

#if defined(ZV_BUILDING_LIBRARY)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ZV_Result {
    ZV_RESULT_SUCCESS = 0,
    ZV_RESULT_FAILURE = 1,
    ZV_RESULT_EXPRESSION_REJECTED = 5,
    ZV_RESULT_INVALID_ARGUMENT = 6,
    ZV_RESULT_NO_COOKED_GEOMETRY = 7,
    ZV_RESULT_INVALID_NODE = 210,
    ZV_RESULT_WAIT_TIMEOUT = 300,
    ZV_RESULT_INVALID_SESSION = 400
} ZV_Result;

ZV_API ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch);

#ifdef __cplusplus
}
#endif

#endif
