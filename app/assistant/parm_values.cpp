/*
 * Checks a proposed JSON value against a parameter's kind, size and strict limits, then writes it
 * to the node. writeParmValue wraps a single value in an array and passes menus to writeMenu and
 * the other kinds to writeComponents. The latter makes two passes, first checking every component
 * and building link expressions, then writing, so a value that does not fit changes nothing on the
 * node.
 */
#include "assistant/parm_values.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <cfloat>
#include <cmath>

#include "assistant/control_link.h"
#include "assistant/parm_records.h"

namespace graphassistant {

namespace {

// Counted in Unicode code points, not UTF-8 bytes or UTF-16 units.
constexpr qsizetype kMaxStringLength = 1024;

// The limits themselves are allowed: with a strict maximum of 30, 30 passes and 31 does not. A
// limit not marked strict is ignored.
bool withinStrictRange(const ZV_ParmInfo& parm, double value) {
    if (parm.minIsStrict && value < static_cast<double>(parm.strictMin)) {
        return false;
    }
    return !(parm.maxIsStrict && value > static_cast<double>(parm.strictMax));
}

bool fitsNumber(const ZV_ParmInfo& parm, ParmKind kind, double value) {
    if (!std::isfinite(value) || !withinStrictRange(parm, value)) {
        return false;
    }
    // Bounding the value by FLT_MAX keeps the later narrowing to float within range.
    if (kind == ParmKind::Float) {
        return std::fabs(value) <= static_cast<double>(FLT_MAX);
    }
    // Int values must be whole and fit 32 bits, as they are cast to int32_t when written: 3.0
    // passes, 3.5 is refused.
    return value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0;
}

bool fitsString(const QString& text) {
    // A null character would end the text early, since it is handed to the engine as a C string.
    return !text.contains(QChar(0)) && text.toUcs4().size() <= kMaxStringLength;
}

bool writeMenu(unsigned session, int node, const ZV_ParmInfo& parm, const QJsonArray& components) {
    if (components.size() != 1 || !components.at(0).isString()) {
        return false;
    }
    const QString token = components.at(0).toString();
    const QJsonArray items = menuItems(session, node, parm);
    // The token must match exactly, and the first match wins if a token occurs twice. The position
    // in the list is the value written, so the third item is stored as 2.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).toArray().at(0).toString() == token) {
            const int32_t position = static_cast<int32_t>(i);
            return zvSetParmIntValues(session, node, &position, parm.intValueStart, 1) == ZV_RESULT_SUCCESS;
        }
    }
    return false;
}

// Every component is checked before the first write; a refused write stops the rest.
bool writeComponents(unsigned session, int node, const ZV_ParmInfo& parm, ParmKind kind,
                     const QJsonArray& components, const ControlLinks& links) {
    if (components.size() != parm.size) {
        return false;
    }
    const bool numeric = kind == ParmKind::Float || kind == ParmKind::Int;
    // Filled by the checking pass and read by the writing pass under the same index; it stays
    // empty for components that are not links.
    QList<QString> expressions(components.size());
    for (qsizetype c = 0; c < components.size(); ++c) {
        const QJsonValue& component = components.at(c);
        bool fits = false;
        if (numeric && component.isObject()) {
            fits = controlLinkExpression(component.toObject(), links.prefix, links.controls, expressions[c]);
        } else if (numeric) {
            fits = component.isDouble() && fitsNumber(parm, kind, component.toDouble());
        } else if (kind == ParmKind::Toggle) {
            // Only a JSON boolean will do; the number 1 is refused.
            fits = component.isBool();
        } else {
            fits = component.isString() && fitsString(component.toString());
        }
        if (!fits) {
            return false;
        }
    }
    for (qsizetype c = 0; c < components.size(); ++c) {
        const QJsonValue& component = components.at(c);
        const int32_t at = static_cast<int32_t>(c);
        ZV_Result written = ZV_RESULT_SUCCESS;
        if (numeric && component.isObject()) {
            // Expressions and strings are addressed by parameter id and component index, numbers
            // by value start plus index: with intValueStart 40, component 2 goes to 42.
            written = zvSetParmExpression(session, node, expressions[c].toUtf8().constData(), parm.id, at);
        } else if (kind == ParmKind::Float) {
            const float value = static_cast<float>(component.toDouble());
            written = zvSetParmFloatValues(session, node, &value, parm.floatValueStart + at, 1);
        } else if (kind == ParmKind::Int) {
            const int32_t value = static_cast<int32_t>(component.toDouble());
            written = zvSetParmIntValues(session, node, &value, parm.intValueStart + at, 1);
        } else if (kind == ParmKind::Toggle) {
            const int32_t value = component.toBool() ? 1 : 0;
            written = zvSetParmIntValues(session, node, &value, parm.intValueStart + at, 1);
        } else {
            written =
                zvSetParmStringValue(session, node, component.toString().toUtf8().constData(), parm.id, at);
        }
        if (written != ZV_RESULT_SUCCESS) {
            // Components written before the refusal keep their new values, so false does not mean
            // the node is unchanged.
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeParmValue(unsigned session, int node, const ZV_ParmInfo& parm, const QJsonValue& value,
                    const ControlLinks& links) {
    const ParmKind kind = parmKind(parm);
    // Lets 5 and [5] both serve a parameter of size 1, while a plain 5 is refused for size 3.
    const QJsonArray components = value.isArray() ? value.toArray() : QJsonArray{value};
    if (kind == ParmKind::None) {
        return false;
    }
    if (kind == ParmKind::Menu) {
        return writeMenu(session, node, parm, components);
    }
    return writeComponents(session, node, parm, kind, components, links);
}

}  // namespace graphassistant
