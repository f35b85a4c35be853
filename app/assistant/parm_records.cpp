#include "assistant/parm_records.h"

#include <QByteArray>

namespace graphassistant {

QString engineText(unsigned session, int handle) {
    if (handle < 0) {
        return {};
    }
    int32_t length = 0;
    if (zvGetStringBufLength(session, handle, &length) != ZV_RESULT_SUCCESS || length < 2) {
        return {};
    }
    QByteArray buffer(length, '\0');
    if (zvGetString(session, handle, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return QString::fromUtf8(buffer.constData());
}

std::vector<ZV_ParmInfo> readParmRecords(unsigned session, int node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS || info.parmCount < 1) {
        return {};
    }
    std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(session, node, parms.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return parms;
}

ParmKind parmKind(const ZV_ParmInfo& parm) {
    if (parm.size < 1 || parm.size > 16) {
        return ParmKind::None;
    }
    if (parm.choiceCount >= 1 && parm.intValueStart >= 0) {
        return ParmKind::Menu;
    }
    if (parm.floatValueStart >= 0 && (parm.type == ZV_PARMTYPE_FLOAT || parm.type == ZV_PARMTYPE_COLOR)) {
        return ParmKind::Float;
    }
    if (parm.intValueStart >= 0 && parm.type == ZV_PARMTYPE_TOGGLE) {
        return ParmKind::Toggle;
    }
    if (parm.intValueStart >= 0 && (parm.type == ZV_PARMTYPE_INT || parm.type == ZV_PARMTYPE_SWITCHER)) {
        return ParmKind::Int;
    }
    if (parm.stringValueStart >= 0 && parm.type == ZV_PARMTYPE_STRING) {
        return ParmKind::String;
    }
    return ParmKind::None;
}

QString parmKindName(ParmKind kind) {
    switch (kind) {
        case ParmKind::Menu:
            return QStringLiteral("menu");
        case ParmKind::Float:
            return QStringLiteral("float");
        case ParmKind::Toggle:
            return QStringLiteral("toggle");
        case ParmKind::Int:
            return QStringLiteral("int");
        case ParmKind::String:
            return QStringLiteral("string");
        case ParmKind::None:
            break;
    }
    return {};
}

QJsonArray menuItems(unsigned session, int node, const ZV_ParmInfo& parm) {
    if (parm.choiceCount < 1) {
        return {};
    }
    std::vector<ZV_ParmChoiceInfo> choices(static_cast<size_t>(parm.choiceCount),
                                           ZV_ParmChoiceInfo{-1, -1, -1});
    if (zvGetParmChoiceLists(session, node, choices.data(), parm.choiceStart, parm.choiceCount) !=
        ZV_RESULT_SUCCESS) {
        return {};
    }
    QJsonArray items;
    for (const ZV_ParmChoiceInfo& choice : choices) {
        items.append(
            QJsonArray{engineText(session, choice.tokenHandle), engineText(session, choice.labelHandle)});
    }
    return items;
}

}  // namespace graphassistant
