// Session status and its texts, node cook results and the console.
#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

namespace {

template <class Enum>
bool aboveTwo(const Enum& value)
{
    return static_cast<uint32_t>(rawEnum(value)) > 2;
}

}  // namespace

ZV_EXPORT ZV_Result zvGetStatus(uint32_t session, ZV_StatusType type, int32_t* value)
{
    if (aboveTwo(type) || !value)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        *value = s->getStatus(rawEnum(type));
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetStatusStringBufLength(uint32_t session, ZV_StatusType type, ZV_StatusVerbosity verbosity,
                                               int32_t* length)
{
    if (aboveTwo(verbosity) || aboveTwo(type) || !length)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->cacheStatusString(rawEnum(type), rawEnum(verbosity), length) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvGetStatusString(uint32_t session, ZV_StatusType type, char* buffer, int32_t bufferSize)
{
    if (aboveTwo(type) || !buffer || bufferSize <= 0)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->copyCachedStatusString(rawEnum(type), buffer, bufferSize) ? ZV_RESULT_SUCCESS
                                                                   : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvComposeNodeCookResult(uint32_t session, ZV_NodeId node, ZV_StatusVerbosity verbosity,
                                            int32_t* length)
{
    if (aboveTwo(verbosity) || !length)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->composeNodeCookResult(node, rawEnum(verbosity), length) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_NODE;
    });
}

ZV_EXPORT ZV_Result zvGetComposedNodeCookResult(uint32_t session, char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->copyComposedCookResult(buffer, bufferSize) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvGetConsoleMessageCount(uint32_t session, int32_t afterId, int32_t* count)
{
    if (!count)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        *count = s->console().countAfter(afterId);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetConsoleMessages(uint32_t session, int32_t afterId, ZV_ConsoleMessage* messages,
                                         int32_t start, int32_t count)
{
    if (start < 0 || count < 0 || (count > 0 && !messages))
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        if (count == 0)
            return start > s->console().countAfter(afterId) ? ZV_RESULT_INVALID_ARGUMENT : ZV_RESULT_SUCCESS;
        return s->console().copyAfter(afterId, messages, start, count) ? ZV_RESULT_SUCCESS
                                                                       : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvGetConsoleMessageText(uint32_t session, int32_t messageId, char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return ZV_RESULT_INVALID_ARGUMENT;
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        return s->console().copyText(messageId, buffer, bufferSize) ? ZV_RESULT_SUCCESS
                                                                    : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvClearConsole(uint32_t session)
{
    return guarded(session, [&] {
        Session* s = findSession(session);
        if (!s)
            return ZV_RESULT_INVALID_SESSION;
        s->console().clear();
        return ZV_RESULT_SUCCESS;
    });
}
