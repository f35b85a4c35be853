// Node creation, deletion and renaming, input connections and the display flag.
// Connecting or cutting input 0 of an object keeps its world position when its
// "keeppos" toggle is on.
#include "capi/capi_call.h"
#include "nodes/keep_position_edit.h"

using namespace zv;
using namespace zv::capi;

ZV_EXPORT ZV_Result zvCreateNode(uint32_t session, ZV_NodeId parent, const char* typeName,
                                 const char* nodeName, uint8_t cook, ZV_NodeId* newId) {
    if (!newId) {
        return ZV_RESULT_INVALID_NODE;
    }
    return withLockedSession(
        session, [&](Session& s) { return s.createNode(parent, typeName, nodeName, cook != 0, newId); });
}

ZV_EXPORT ZV_Result zvDeleteNode(uint32_t session, ZV_NodeId node) {
    return withSession(
        session, [&](Session& s) { return s.deleteNode(node) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_NODE; });
}

ZV_EXPORT ZV_Result zvRenameNode(uint32_t session, ZV_NodeId node, const char* newName) {
    if (!newName || !*newName) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) { return s.renameNode(node, newName); });
}

ZV_EXPORT ZV_Result zvConnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input, ZV_NodeId source,
                                       int32_t sourceOutput) {
    if (node < 0 || input < 0 || source < 0 || sourceOutput < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        KeepPositionEdit edit(input == 0 ? s.getNode(node) : nullptr);
        if (!s.connectInput(node, input, source, sourceOutput)) {
            return ZV_RESULT_FAILURE;
        }
        edit.finish();
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvDisconnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input) {
    if (node < 0 || input < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        KeepPositionEdit edit(input == 0 ? s.getNode(node) : nullptr);
        if (!s.disconnectInput(node, input)) {
            return ZV_RESULT_INVALID_NODE;
        }
        edit.finish();
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvSetNodeDisplay(uint32_t session, ZV_NodeId node, uint8_t on) {
    return withLockedSession(session,
                             [&](Session& s) { return s.setNodeFlag(node, ZV_NODEFLAGS_DISPLAY, on != 0); });
}
