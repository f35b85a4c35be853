/*
 * Gives access to one node of an engine session, named by sessionId and nodeId. Reads go through a
 * CApi made for the call, while changes call the engine's functions directly. No method stores a
 * result in the object, so each read asks the engine again and sees earlier writes. Renaming,
 * removing and adding report success; the value setters return nothing.
 */
#include "params/spare_node.h"

#include <algorithm>

#include "engine/capi.h"

namespace ParamsPanel {

QString SpareNode::path() const {
    return CApi(sessionId).nodePath(nodeId);
}

// Empty when the engine gives no info for the node; otherwise the name is looked up from its
// string handle.
QString SpareNode::name() const {
    const std::optional<ZV_NodeInfo> info = CApi(sessionId).nodeInfo(nodeId);
    return info ? text(info->nameHandle) : QString();
}

std::vector<ZV_ParmInfo> SpareNode::parmInfos() const {
    return CApi(sessionId).parmRecords(nodeId);
}

QString SpareNode::text(int handle) const {
    return CApi(sessionId).text(handle);
}

QList<MenuChoice> SpareNode::choices(const ZV_ParmInfo& record) const {
    QList<MenuChoice> menu;
    for (const CApi::MenuItem& item : CApi(sessionId).menuItems(nodeId, record)) {
        menu.append({item.token, item.label});
    }
    return menu;
}

QByteArray SpareNode::graphDocument() const {
    return CApi(sessionId).graphDocument();
}

QString SpareNode::callResultText() const {
    return CApi(sessionId).callResultMessage();
}

// The UTF-8 bytes are a temporary that lives until the end of the statement, so the pointer is
// good for this call and must not be kept.
bool SpareNode::renameSpareParm(int id, const QString& name) const {
    return zvRenameSpareParm(sessionId, nodeId, id, name.toUtf8().constData()) == ZV_RESULT_SUCCESS;
}

bool SpareNode::removeSpareParms() const {
    return zvRemoveSpareParms(sessionId, nodeId) == ZV_RESULT_SUCCESS;
}

// added is written on failure too: it is -1 if the call leaves index alone, so callers should go
// by the returned flag.
bool SpareNode::addSpareParm(const ZV_SpareParmTemplate& spare, int parent, int& added) const {
    int32_t index = -1;
    const bool done = zvAddSpareParm(sessionId, nodeId, &spare, parent, &index) == ZV_RESULT_SUCCESS;
    added = index;
    return done;
}

// Reads the node's int, float and string values in one go. An array that cannot be read is filled
// with zeros, or -1 for string handles, at its full length, so positions stay valid: a failed read
// of three ints gives 0, 0, 0. Without node info all arrays are empty.
ValueArrays SpareNode::valueArrays() const {
    const CApi api(sessionId);
    const std::optional<ZV_NodeInfo> info = api.nodeInfo(nodeId);
    if (!info) {
        return {};
    }
    // A negative count would become a huge size_t, so it is raised to 0 first.
    const auto count = [](int n) {
        return static_cast<size_t>(std::max(n, 0));
    };
    ValueArrays arrays;
    arrays.ints = api.intValues(nodeId, 0, info->intValueCount)
                      .value_or(std::vector<int>(count(info->intValueCount), 0));
    arrays.floats = api.floatValues(nodeId, 0, info->floatValueCount)
                        .value_or(std::vector<float>(count(info->floatValueCount), 0.0f));
    arrays.strings = api.stringHandles(nodeId, 0, info->stringValueCount)
                         .value_or(std::vector<int>(count(info->stringValueCount), -1));
    return arrays;
}

// No value means the component has no expression, which differs from an expression with empty
// text.
std::optional<QString> SpareNode::expression(const QByteArray& name, int component) const {
    const CApi api(sessionId);
    if (!api.hasExpression(nodeId, name.constData(), component)) {
        return std::nullopt;
    }
    return api.expression(nodeId, name.constData(), component);
}

std::vector<ZV_KeyframeEx> SpareNode::keys(int id, int component) const {
    return CApi(sessionId).keys(nodeId, id, component);
}

void SpareNode::setExpression(int id, int component, const QString& expression) const {
    zvSetParmExpression(sessionId, nodeId, expression.toUtf8().constData(), id, component);
}

void SpareNode::setKeys(int id, int component, const std::vector<ZV_KeyframeEx>& keys) const {
    zvSetAnimCurveEx(sessionId, nodeId, id, component, keys.data(), static_cast<int32_t>(keys.size()));
}

// Here start is a position in the node's int array and values must hold count entries; setString
// names its target by parameter id and component instead.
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
