#include "params/spare_node.h"

#include <algorithm>

#include "params/engine_string.h"

namespace ParamsPanel {

QString SpareNode::path() const {
    int32_t handle = -1;
    if (zvGetNodePath(sessionId, nodeId, -1, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(handle);
}

QString SpareNode::name() const {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(sessionId, nodeId, &info) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return text(info.nameHandle);
}

std::vector<ZV_ParmInfo> SpareNode::parmInfos() const {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(sessionId, nodeId, &info) != ZV_RESULT_SUCCESS || info.parmCount < 1) {
        return {};
    }
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(sessionId, nodeId, records.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return records;
}

QString SpareNode::text(int handle) const {
    return engineString(sessionId, handle);
}

QList<MenuChoice> SpareNode::choices(const ZV_ParmInfo& record) const {
    std::vector<ZV_ParmChoiceInfo> records(static_cast<size_t>(std::max(record.choiceCount, 0)));
    QList<MenuChoice> menu;
    if (records.empty() || zvGetParmChoiceLists(sessionId, nodeId, records.data(), record.choiceStart,
                                                record.choiceCount) != ZV_RESULT_SUCCESS) {
        return menu;
    }
    for (const ZV_ParmChoiceInfo& choice : records) {
        menu.append({text(choice.tokenHandle), text(choice.labelHandle)});
    }
    return menu;
}

QByteArray SpareNode::graphDocument() const {
    int32_t length = 0;
    if (zvGetGraphStringBufLength(sessionId, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return {};
    }
    QByteArray buffer(length, '\0');
    if (zvGetGraphString(sessionId, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return QByteArray(buffer.constData());
}

QString SpareNode::callResultText() const {
    int32_t length = 0;
    if (zvGetStatusStringBufLength(sessionId, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ERRORS,
                                   &length) != ZV_RESULT_SUCCESS ||
        length < 1) {
        return {};
    }
    QByteArray buffer(length, '\0');
    if (zvGetStatusString(sessionId, ZV_STATUSTYPE_CALL_RESULT, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return QString::fromUtf8(buffer.constData());
}

bool SpareNode::renameSpareParm(int id, const QString& name) const {
    return zvRenameSpareParm(sessionId, nodeId, id, name.toUtf8().constData()) == ZV_RESULT_SUCCESS;
}

bool SpareNode::removeSpareParms() const {
    return zvRemoveSpareParms(sessionId, nodeId) == ZV_RESULT_SUCCESS;
}

bool SpareNode::addSpareParm(const ZV_SpareParmTemplate& spare, int parent, int& added) const {
    int32_t index = -1;
    const bool done = zvAddSpareParm(sessionId, nodeId, &spare, parent, &index) == ZV_RESULT_SUCCESS;
    added = index;
    return done;
}

ValueArrays SpareNode::valueArrays() const {
    ValueArrays arrays;
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(sessionId, nodeId, &info) != ZV_RESULT_SUCCESS) {
        return arrays;
    }
    arrays.ints.assign(static_cast<size_t>(std::max(info.intValueCount, 0)), 0);
    arrays.floats.assign(static_cast<size_t>(std::max(info.floatValueCount, 0)), 0.0f);
    arrays.strings.assign(static_cast<size_t>(std::max(info.stringValueCount, 0)), -1);
    if (!arrays.ints.empty() && zvGetParmIntValues(sessionId, nodeId, arrays.ints.data(), 0,
                                                   info.intValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.ints.begin(), arrays.ints.end(), 0);
    }
    if (!arrays.floats.empty() && zvGetParmFloatValues(sessionId, nodeId, arrays.floats.data(), 0,
                                                       info.floatValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.floats.begin(), arrays.floats.end(), 0.0f);
    }
    if (!arrays.strings.empty() && zvGetParmStringValues(sessionId, nodeId, 0, arrays.strings.data(), 0,
                                                         info.stringValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.strings.begin(), arrays.strings.end(), -1);
    }
    return arrays;
}

std::optional<QString> SpareNode::expression(const QByteArray& name, int component) const {
    uint8_t has = 0;
    int32_t handle = -1;
    if (zvParmHasExpression(sessionId, nodeId, name.constData(), component, &has) != ZV_RESULT_SUCCESS ||
        has == 0 ||
        zvGetParmExpression(sessionId, nodeId, name.constData(), component, &handle) != ZV_RESULT_SUCCESS) {
        return std::nullopt;
    }
    return text(handle);
}

std::vector<ZV_KeyframeEx> SpareNode::keys(int id, int component) const {
    int32_t count = 0;
    if (zvGetAnimCurveKeyCount(sessionId, nodeId, id, component, &count) != ZV_RESULT_SUCCESS || count < 1) {
        return {};
    }
    std::vector<ZV_KeyframeEx> keys(static_cast<size_t>(count));
    if (zvGetAnimCurve(sessionId, nodeId, id, component, keys.data(), 0, count) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return keys;
}

void SpareNode::setExpression(int id, int component, const QString& expression) const {
    zvSetParmExpression(sessionId, nodeId, expression.toUtf8().constData(), id, component);
}

void SpareNode::setKeys(int id, int component, const std::vector<ZV_KeyframeEx>& keys) const {
    zvSetAnimCurveEx(sessionId, nodeId, id, component, keys.data(), static_cast<int32_t>(keys.size()));
}

void SpareNode::setInts(const int32_t* values, int start, int count) const {
    zvSetParmIntValues(sessionId, nodeId, values, start, count);
}

void SpareNode::setFloats(const float* values, int start, int count) const {
    zvSetParmFloatValues(sessionId, nodeId, values, start, count);
}

void SpareNode::setString(int id, int component, const QString& text) const {
    zvSetParmStringValue(sessionId, nodeId, text.toUtf8().constData(), id, component);
}

}  // namespace ParamsPanel
