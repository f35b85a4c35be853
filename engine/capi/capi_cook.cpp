// Cook requests, states, waits and the dirty test; none takes apiMutex.
#include "capi/capi_call.h"
#include "nodes/sop_node.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvIsNodeDirty(uint32_t session, ZV_NodeId node, uint8_t* dirty) {
    if (!dirty) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The node lookup comes first, so an unknown id returns the invalid-node result and leaves
    // *dirty unwritten.
    return withNode(session, node, [&](Session& s, NodeBase&) {
        *dirty = s.isNodeDirty(node) ? 1 : 0;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_CookOptions zvCookOptions_Create(void) {
    return defaultCookOptions();
}

ZV_EXPORT ZV_Result zvCookNode(uint32_t session, ZV_NodeId node, const ZV_CookOptions* options) {
    // This test precedes the session lookup, so a negative node is reported as such even with a
    // bad session id.
    if (node < 0) {
        return ZV_RESULT_INVALID_NODE;
    }
    // The result tells only whether the request was accepted; a caller that needs the outcome
    // follows with zvWaitCook or zvGetCookState.
    return withSession(session, [&](Session& s) {
        return s.cook(node, options) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_NODE;
    });
}

ZV_EXPORT ZV_Result zvGetCookState(uint32_t session, ZV_NodeId node, int32_t* state) {
    if (!state) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // An unknown node is no error here: the call succeeds and hands out whatever cookState
    // returns, including the -1 that zvWaitCook takes to mean no such node.
    return withSession(session, [&](Session& s) {
        *state = s.cookState(node);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvWaitCook(uint32_t session, ZV_NodeId node, int64_t timeoutMs) {
    return withSession(session, [&](Session& s) {
        if (s.cookState(node) == -1) {
            return ZV_RESULT_INVALID_NODE;
        }
        // waitCook returns false for two reasons, and this flag tells them apart: the session was
        // closed during the wait, or the time ran out.
        bool closed = false;
        if (s.waitCook(node, timeoutMs, &closed)) {
            return ZV_RESULT_SUCCESS;
        }
        return closed ? ZV_RESULT_INVALID_SESSION : ZV_RESULT_WAIT_TIMEOUT;
    });
}
