// Session status and its texts, node cook results and the console.
#include "capi/capi_call.h"

using namespace zv;
using namespace zv::capi;

namespace {

template <class Enum>
bool aboveTwo(const Enum& value) {
    // Casting to unsigned folds negative values into the same test: -1 becomes 4294967295, so 0, 1
    // and 2 are the values that pass.
    return static_cast<uint32_t>(rawEnum(value)) > 2;
}

}  // namespace

ZV_EXPORT ZV_Result zvGetStatus(uint32_t session, ZV_StatusType type, int32_t* value) {
    // Arguments are tested before the session is looked up, so a bad type or a null pointer gives
    // INVALID_ARGUMENT whatever the session id is.
    if (aboveTwo(type) || !value) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        *value = s.getStatus(rawEnum(type));
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetStatusStringBufLength(uint32_t session, ZV_StatusType type,
                                               ZV_StatusVerbosity verbosity, int32_t* length) {
    if (aboveTwo(verbosity) || aboveTwo(type) || !length) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        // The verbosity is chosen here: zvGetStatusString takes none and copies the text the
        // session has cached, so this call has to come first.
        return s.cacheStatusString(rawEnum(type), rawEnum(verbosity), length) ? ZV_RESULT_SUCCESS
                                                                              : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvGetStatusString(uint32_t session, ZV_StatusType type, char* buffer,
                                      int32_t bufferSize) {
    if (aboveTwo(type)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The lambda does the copying; buffer and bufferSize go to copyTextOut as well, so the type is
    // the one argument tested here.
    return copyTextOut(session, buffer, bufferSize, [&](Session& s) {
        return s.copyCachedStatusString(rawEnum(type), buffer, bufferSize);
    });
}

ZV_EXPORT ZV_Result zvComposeNodeCookResult(uint32_t session, ZV_NodeId node, ZV_StatusVerbosity verbosity,
                                            int32_t* length) {
    if (aboveTwo(verbosity) || !length) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        // With the verbosity and the pointer already checked, a false result is reported as a bad
        // node, not as a bad argument.
        return s.composeNodeCookResult(node, rawEnum(verbosity), length) ? ZV_RESULT_SUCCESS
                                                                         : ZV_RESULT_INVALID_NODE;
    });
}

// Takes no node id, because it copies the result that zvComposeNodeCookResult left in the session;
// that call fixed the node and the verbosity.
ZV_EXPORT ZV_Result zvGetComposedNodeCookResult(uint32_t session, char* buffer, int32_t bufferSize) {
    return copyTextOut(session, buffer, bufferSize,
                       [&](Session& s) { return s.copyComposedCookResult(buffer, bufferSize); });
}

ZV_EXPORT ZV_Result zvGetConsoleMessageCount(uint32_t session, int32_t afterId, int32_t* count) {
    if (!count) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        *count = s.console().countAfter(afterId);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetConsoleMessages(uint32_t session, int32_t afterId, ZV_ConsoleMessage* messages,
                                         int32_t start, int32_t count) {
    // messages may be null when count is 0, since that case copies nothing.
    if (start < 0 || count < 0 || (count > 0 && !messages)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        if (count == 0) {
            // A zero count only checks start, which may equal the number available: with 3
            // messages after afterId, start 3 succeeds and 4 is refused.
            return start > s.console().countAfter(afterId) ? ZV_RESULT_INVALID_ARGUMENT : ZV_RESULT_SUCCESS;
        }
        return s.console().copyAfter(afterId, messages, start, count) ? ZV_RESULT_SUCCESS
                                                                      : ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvGetConsoleMessageText(uint32_t session, int32_t messageId, char* buffer,
                                            int32_t bufferSize) {
    return copyTextOut(session, buffer, bufferSize,
                       [&](Session& s) { return s.console().copyText(messageId, buffer, bufferSize); });
}

ZV_EXPORT ZV_Result zvClearConsole(uint32_t session) {
    return withSession(session, [&](Session& s) {
        s.console().clear();
        return ZV_RESULT_SUCCESS;
    });
}
