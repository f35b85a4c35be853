/*
 * Sorts an engine parameter record into one kind and turns its menu into JSON. The catalogue and
 * the value writer both go through parmKind, so a changed rule here alters what is offered and
 * what is accepted together.
 */
#include "assistant/parm_records.h"

#include "engine/capi.h"

namespace graphassistant {

ParmKind parmKind(const ZV_ParmInfo& parm) {
    if (parm.size < 1 || parm.size > 16) {
        return ParmKind::None;
    }
    // Tested before the types, so an int or toggle with choices counts as a menu. A string
    // parameter with choices but a negative intValueStart falls through to String.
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
    // Reached for None, which has no name in the catalogue.
    return {};
}

QJsonArray menuItems(unsigned session, int node, const ZV_ParmInfo& parm) {
    QJsonArray items;
    for (const CApi::MenuItem& item : CApi(session).menuItems(node, parm)) {
        items.append(QJsonArray{item.token, item.label});
    }
    return items;
}

}  // namespace graphassistant
