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

/* Options of a cook request; zeroed reserved fields are carried and read by nothing. */
typedef struct ZV_CookOptions {
    uint8_t reserved0[16];
    uint8_t refineCurves;  /* 1: part views convert curves to polylines */
    float refineDensity;   /* sampling density of that conversion, default 8 */
    int32_t maxFaceSize;   /* largest face of the part views; below 3 means no limit; default 3 */
    uint8_t reserved1;
    uint8_t reserved2;
    uint16_t reserved3;
} ZV_CookOptions;

typedef enum ZV_ConsoleMessageType {
    ZV_CONSOLEMSG_INFO = 0,
    ZV_CONSOLEMSG_WARNING = 1,
    ZV_CONSOLEMSG_ERROR = 2
} ZV_ConsoleMessageType;

/* One console message as copied out; textLength is the buffer size its text needs. */
typedef struct ZV_ConsoleMessage {
    int32_t id;
    ZV_ConsoleMessageType type;
    int32_t nodeId;
    double time;
    int32_t textLength;
} ZV_ConsoleMessage;

typedef enum ZV_StatusType {
    ZV_STATUSTYPE_CALL_RESULT = 0,
    ZV_STATUSTYPE_COOK_RESULT = 1,
    ZV_STATUSTYPE_COOK_STATE = 2
} ZV_StatusType;

typedef enum ZV_StatusVerbosity {
    ZV_STATUSVERBOSITY_ERRORS = 0,
    ZV_STATUSVERBOSITY_WARNINGS = 1,
    ZV_STATUSVERBOSITY_ALL = 2
} ZV_StatusVerbosity;

ZV_API ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch);

#ifdef __cplusplus
}
#endif

#endif
