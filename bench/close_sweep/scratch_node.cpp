/*
 * Creates a geo node and, inside it, one node of the asked type, then answers questions about that
 * node from the session that holds it. Parameter records come from parms(), and the other calls
 * use the value and choice offsets in them. Names and tokens arrive as string handles, which
 * text() resolves in the same session.
 */
#include "scratch_node.h"

namespace zv::sweep {

ScratchNode::ScratchNode(const char* type) {
    int32_t id = -1;
    if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
        return;
    }
    session_ = static_cast<uint32_t>(id);
    // Set before the nodes are created, so the destructor closes the session even when the type
    // cannot be created.
    open_ = true;
    ZV_NodeId geo = -1;
    ZV_NodeId node = -1;
    if (zvCreateNode(session_, 0, "geo", "g", 0, &geo) == ZV_RESULT_SUCCESS &&
        zvCreateNode(session_, geo, type, "op", 0, &node) == ZV_RESULT_SUCCESS) {
        // Set only when both creations succeed; until then node_ stays -1 and ok() is false.
        node_ = node;
    }
}

ScratchNode::~ScratchNode() {
    if (open_) {
        zvCloseSession(session_);
    }
}

int ScratchNode::inputCount() const {
    ZV_NodeInfo info{};
    return ok() && zvGetNodeInfo(session_, node_, &info) == ZV_RESULT_SUCCESS ? info.inputCount : 0;
}

std::vector<Parm> ScratchNode::parms() const {
    ZV_NodeInfo info{};
    if (!ok() || zvGetNodeInfo(session_, node_, &info) != ZV_RESULT_SUCCESS || info.parmCount < 1) {
        return {};
    }
    std::vector<ZV_ParmInfo> infos(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(session_, node_, infos.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        return {};
    }
    std::vector<Parm> out;
    out.reserve(infos.size());
    for (const ZV_ParmInfo& p : infos) {
        out.push_back({text(p.nameHandle), p});
    }
    return out;
}

std::vector<std::string> ScratchNode::tokens(const Parm& menu) const {
    std::vector<std::string> out;
    if (menu.info.choiceCount < 1) {
        return out;
    }
    // The menu's items are a run of choiceCount records from choiceStart; a failed read gives an
    // empty list.
    std::vector<ZV_ParmChoiceInfo> choices(static_cast<size_t>(menu.info.choiceCount));
    if (zvGetParmChoiceLists(session_, node_, choices.data(), menu.info.choiceStart, menu.info.choiceCount) ==
        ZV_RESULT_SUCCESS) {
        for (const ZV_ParmChoiceInfo& c : choices) {
            out.push_back(text(c.tokenHandle));
        }
    }
    return out;
}

int32_t ScratchNode::intValue(const Parm& parm) const {
    int32_t value = 0;
    zvGetParmIntValues(session_, node_, &value, parm.info.intValueStart, 1);
    return value;
}

// Writes one integer at the parameter's offset. Records fetched earlier are copies and do not
// change with it.
void ScratchNode::setInt(const Parm& parm, int32_t value) {
    zvSetParmIntValues(session_, node_, &value, parm.info.intValueStart, 1);
}

std::string ScratchNode::text(int32_t handle) const {
    int32_t length = 0;
    if (zvGetStringBufLength(session_, handle, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return {};
    }
    std::string out(static_cast<size_t>(length), '\0');
    if (zvGetString(session_, handle, out.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    // Drops the terminating null that the length includes.
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

}  // namespace zv::sweep
