/*
 * Copies a node's parameter records once and indexes them by name, so find() needs no engine call;
 * a value is read from the engine only when asked for, at the record's start index plus the
 * component.
 */
#include "viewport/node_parms.h"

#include "engine/capi.h"

namespace zorvan3DView {

NodeParms NodeParms::fetch(unsigned session, int nodeId) {
    NodeParms parms;
    parms.session_ = session;
    parms.nodeId_ = nodeId;
    // A negative id never reaches the engine; the result has no records and find() gives null on
    // it.
    if (nodeId < 0) {
        return parms;
    }
    const CApi api(session);
    parms.records_ = api.parmRecords(nodeId);
    parms.byName_.reserve(static_cast<qsizetype>(parms.records_.size()));
    for (size_t i = 0; i < parms.records_.size(); ++i) {
        const QString name = api.text(parms.records_[i].nameHandle);
        if (!parms.byName_.contains(name)) {
            parms.byName_.insert(name, static_cast<int>(i));
        }
    }
    return parms;
}

const ZV_ParmInfo* NodeParms::find(const std::string& name) const {
    const auto found = byName_.constFind(QString::fromStdString(name));
    return found == byName_.constEnd() ? nullptr : &records_[static_cast<size_t>(*found)];
}

std::optional<int> NodeParms::intValue(const std::string& name, int component) const {
    const ZV_ParmInfo* parm = find(name);
    // The component must lie in 0 to size - 1. With a start of 40 and a size of 3, component 2
    // reads value 42.
    if (parm == nullptr || parm->intValueStart < 0 || component < 0 || component >= parm->size) {
        return std::nullopt;
    }
    return CApi(session_).intValue(nodeId_, parm->intValueStart + component);
}

std::optional<float> NodeParms::floatValue(const std::string& name, int component) const {
    const ZV_ParmInfo* parm = find(name);
    if (parm == nullptr || parm->floatValueStart < 0 || component < 0 || component >= parm->size) {
        return std::nullopt;
    }
    return CApi(session_).floatValue(nodeId_, parm->floatValueStart + component);
}

}  // namespace zorvan3DView
