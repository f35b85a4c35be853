#include "viewport/node_parms.h"

#include "params/engine_string.h"

NodeParms NodeParms::fetch(unsigned session, int nodeId) {
    NodeParms parms;
    parms.session_ = session;
    parms.nodeId_ = nodeId;
    ZV_NodeInfo info{};
    if (nodeId < 0 || zvGetNodeInfo(session, nodeId, &info) != ZV_RESULT_SUCCESS || info.parmCount <= 0) {
        return parms;
    }
    parms.records_.resize(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(session, nodeId, parms.records_.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        parms.records_.clear();
        return parms;
    }
    parms.byName_.reserve(info.parmCount);
    for (size_t i = 0; i < parms.records_.size(); ++i) {
        const QString name = ParamsPanel::engineString(session, parms.records_[i].nameHandle);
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
    int32_t value = 0;
    if (parm == nullptr || parm->intValueStart < 0 || component < 0 || component >= parm->size ||
        zvGetParmIntValues(session_, nodeId_, &value, parm->intValueStart + component, 1) !=
            ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> NodeParms::floatValue(const std::string& name, int component) const {
    const ZV_ParmInfo* parm = find(name);
    float value = 0.0f;
    if (parm == nullptr || parm->floatValueStart < 0 || component < 0 || component >= parm->size ||
        zvGetParmFloatValues(session_, nodeId_, &value, parm->floatValueStart + component, 1) !=
            ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return value;
}
