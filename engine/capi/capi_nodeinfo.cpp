// Node information: the info record, paths, input and output labels,
// validity and child lists. None takes apiMutex.
#include <algorithm>

#include "capi/capi_call.h"
#include "nodes/params/type_codes.h"

using namespace zv;
using namespace zv::capi;

namespace {

// The first field counts parameters, while the int, float and string fields count single values
// and choices counts menu entries. The fields therefore do not add up to one another.
struct ParmCounts {
    int32_t parms = 0;
    int32_t ints = 0;
    int32_t floats = 0;
    int32_t strings = 0;
    int32_t choices = 0;
};

ParmCounts countParms(const params::ParmsList& list) {
    ParmCounts counts;
    counts.parms = list.count();
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Parm* parm = list.parmAt(i);
        // The first matching branch takes the parameter, so its values land in one total at most.
        // A float parameter of size 3 adds 1 to parms and 3 to floats; a type matching no branch
        // shows up in parms alone.
        if (params::typeInMask(parm->type, params::kIntegerValuedMask)) {
            counts.ints += parm->size;
        } else if (parm->type == params::kTypeFloat) {
            counts.floats += parm->size;
        } else if (parm->type == params::kTypeString) {
            counts.strings += parm->size;
        }
        // Menus are counted apart from the value type: an integer parameter of size 1 with four
        // entries adds 1 to ints and 4 to choices.
        if (parm->hasMenu) {
            counts.choices += static_cast<int32_t>(parm->menu.size());
        }
    }
    return counts;
}

// withSession, then body(session, node) with the node table locked for the
// whole call, so that a concurrent deletion cannot free the node under it.
// The channel manager's lock comes first, as the lock order asks: output
// counts may evaluate an expression.
template <class Body>
ZV_Result withNodeTable(uint32_t sessionId, int32_t nodeId, Body&& body) noexcept {
    return withSession(sessionId, [&](Session& s) -> ZV_Result {
        std::lock_guard channelsLock(s.channels().mutex());
        std::lock_guard tableLock(s.nodeTableMutex());
        // The node table is already locked, so the lookup uses the Locked form, as the bodies do
        // for paths and counts. The reference given to the body is protected only until these
        // guards are released and must not be kept.
        const NodeBase* node = s.getNodeLocked(nodeId);
        if (!node) {
            return ZV_RESULT_INVALID_NODE;
        }
        // The cast lets a body return either result type.
        return static_cast<ZV_Result>(body(s, *node));
    });
}

}  // namespace

ZV_EXPORT ZV_Result zvGetNodePath(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo, int32_t* handle) {
    if (!handle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        TrackedString path;
        const Result result = s.nodePath(node, relativeTo, path);
        // Index 1 keeps this path under a different key from the absolute path that zvGetNodeInfo
        // issues with index 0 for the same node.
        if (result == Result::Success) {
            *handle = s.issueString(node, issueKey(IssuePurpose::NodePath, 1), path);
        }
        return result;
    });
}

ZV_EXPORT ZV_Result zvGetNodeInputName(uint32_t session, ZV_NodeId node, int32_t input, int32_t* handle) {
    if (!handle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNodeTable(session, node, [&](Session& s, const NodeBase& n) {
        // The range test also guards the later cast to uint64_t, where a negative input would
        // become a huge index in the issue key.
        if (input < 0 || input >= n.inputCount()) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const TrackedString label = n.inputLabel(input);
        *handle =
            s.issueString(node, issueKey(IssuePurpose::InputLabel, static_cast<uint64_t>(input)), label);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetNodeOutputName(uint32_t session, ZV_NodeId node, int32_t output, int32_t* handle) {
    if (!handle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNodeTable(session, node, [&](Session& s, const NodeBase& n) {
        // The output count comes from the session instead of the node, unlike the input count
        // above. This is the call for which withNodeTable takes the channel manager's lock.
        if (output < 0 || output >= s.outputCountLocked(node)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const TrackedString label = n.outputLabel(output);
        *handle =
            s.issueString(node, issueKey(IssuePurpose::OutputLabel, static_cast<uint64_t>(output)), label);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetNodeInfo(uint32_t session, ZV_NodeId node, ZV_NodeInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNodeTable(session, node, [&](Session& s, const NodeBase& n) {
        // The record is built in a local and copied out at the end, so the host's struct is not
        // touched when the node is not found.
        ZV_NodeInfo out{};
        out.id = node;
        out.parentId = n.parentId();
        out.type = n.nodeType();
        out.nameHandle = s.issueString(node, issueKey(IssuePurpose::NodeName, 0), n.name());
        // For the path and the child count, an accepted id of 0 or below is treated as node 0. The
        // id and uniqueId fields still report the number the host passed.
        const TrackedString path = s.absolutePathLocked(node <= 0 ? 0 : node);
        out.pathHandle = s.issueString(node, issueKey(IssuePurpose::NodePath, 0), path);
        const ParmCounts counts = countParms(n.parms());
        out.isValid = 1;
        out.cookCount = n.cookCount();
        // The unique id is the node id itself, which is why zvIsNodeValid requires the two numbers
        // to be equal.
        out.uniqueId = node;
        out.parmCount = counts.parms;
        out.intValueCount = counts.ints;
        out.floatValueCount = counts.floats;
        out.stringValueCount = counts.strings;
        out.choiceCount = counts.choices;
        out.childCount = s.childCountLocked(node <= 0 ? 0 : node);
        out.inputCount = n.inputCount();
        out.outputCount = s.outputCountLocked(node);
        *info = out;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvIsNodeValid(uint32_t session, ZV_NodeId node, int32_t uniqueId, uint8_t* valid) {
    if (!valid) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    *valid = 0;
    // The answer was set to 0 before the session lookup, so it is defined even when the session is
    // refused. An unknown node is not an error: the call succeeds and the answer stays 0.
    return withSession(session, [&](Session& s) {
        // Ids 5 and 5 are valid if node 5 exists, while 5 and 6 are not, whatever exists. Negative
        // ids are reported invalid without a lookup.
        if (node == uniqueId && node >= 0 && s.getNode(node)) {
            *valid = 1;
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvComposeChildNodeList(uint32_t session, ZV_NodeId parent, int32_t typeMask,
                                           int32_t flagMask, uint8_t recursive, int32_t* count) {
    if (!count) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // This is the first of two steps: the host composes the list and learns its length, makes room
    // for that many ids, then calls zvGetComposedChildNodeList.
    return withNode(session, parent, [&](Session& s, NodeBase&) {
        *count =
            static_cast<int32_t>(s.composeChildNodeList(parent, typeMask, flagMask, recursive != 0).size());
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetComposedChildNodeList(uint32_t session, ZV_NodeId parent, ZV_NodeId* ids,
                                               int32_t count) {
    // A null array is accepted only together with a count of 0.
    if (count < 0 || (!ids && count != 0)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        // The parent is not read: the list belongs to the session, so it reflects what was
        // composed there, not the parent named in this call. The length of the returned list
        // decides how many ids are written.
        const Session::IdList list = s.composedChildNodeList(count);
        std::copy(list.begin(), list.end(), ids);
        return ZV_RESULT_SUCCESS;
    });
}
