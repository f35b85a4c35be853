// Multiparm instances and spare parameters: each call holds apiMutex for the
// session operation and returns its code.
#include "capi/capi_call.h"
#include "session/spare_parm_template.h"

using namespace zv;
using namespace zv::capi;

namespace {

// Field by field; the enums keep whatever bits the caller gave.
SpareParmTemplate fromC(const ZV_SpareParmTemplate& in) {
    SpareParmTemplate out;
    out.type = static_cast<SpareParmType>(rawEnum(in.type));
    out.name = in.name;
    out.label = in.label;
    out.size = in.size;
    for (int i = 0; i < 4; ++i) {
        out.defaults[i] = in.defaults[i];
    }
    out.stringDefault0 = in.stringDefault0;
    out.stringDefault1 = in.stringDefault1;
    out.stringDefault2 = in.stringDefault2;
    out.stringDefault3 = in.stringDefault3;
    out.hasRange = in.hasRange;
    out.min = in.min;
    out.max = in.max;
    out.minIsStrict = in.minIsStrict;
    out.maxIsStrict = in.maxIsStrict;
    out.menuItemCount = in.menuItemCount;
    out.menuItems = in.menuItems;
    out.menuLabels = in.menuLabels;
    out.folderType = static_cast<SpareScriptType>(rawEnum(in.folderType));
    out.joinNext = in.joinNext;
    out.labelNone = in.labelNone;
    out.disableWhen = in.disableWhen;
    out.hideWhen = in.hideWhen;
    return out;
}

}  // namespace

ZV_EXPORT ZV_Result zvInsertMultiparmInstance(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                              int32_t instanceNumber) {
    return withLockedSession(
        session, [&](Session& s) { return s.insertMultiparmInstance(node, parmIndex, instanceNumber); });
}

ZV_EXPORT ZV_Result zvRemoveMultiparmInstance(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                              int32_t instanceNumber) {
    return withLockedSession(
        session, [&](Session& s) { return s.removeMultiparmInstance(node, parmIndex, instanceNumber); });
}

ZV_EXPORT ZV_Result zvAddSpareParm(uint32_t session, ZV_NodeId node, const ZV_SpareParmTemplate* spare,
                                   int32_t parentIndex, int32_t* newParmIndex) {
    if (!spare) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(
        session, [&](Session& s) { return s.addSpareParm(node, fromC(*spare), parentIndex, newParmIndex); });
}

ZV_EXPORT ZV_Result zvRemoveSpareParm(uint32_t session, ZV_NodeId node, int32_t parmIndex) {
    return withLockedSession(session, [&](Session& s) { return s.removeSpareParm(node, parmIndex); });
}

ZV_EXPORT ZV_Result zvRemoveSpareParms(uint32_t session, ZV_NodeId node) {
    return withLockedSession(session, [&](Session& s) { return s.removeSpareParms(node); });
}

ZV_EXPORT ZV_Result zvRenameSpareParm(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                      const char* newName) {
    if (!newName) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session,
                             [&](Session& s) { return s.renameSpareParm(node, parmIndex, newName); });
}
