/*
 * Brings a spare parameter's JSON template in line with one edit, stopping at the first refusal
 * with a translated message. The type is settled first, from the edit or else from the template,
 * because each later rule decides by it. The label follows, then the rule helpers run in turn on
 * the same object, dropping what the type cannot carry and merging in what the edit gives. Changes
 * are written along the way, so a refusal can leave the template half changed.
 */
#include "assistant/template_edit.h"

#include <QObject>
#include <QSet>
#include <cmath>

#include "params/parm_description.h"

namespace graphassistant {

namespace {

using ParamsPanel::ParmKind;

// The kind a "type" word names; Other for an unknown word.
ParmKind kindOf(const QString& type) {
    return ParamsPanel::kindOfWords(type, {}).value_or(ParmKind::Other);
}

bool isKnownType(const QString& type) {
    return ParamsPanel::kindOfWords(type, {}).has_value();
}

bool isValueType(const QString& type) {
    return ParamsPanel::hasValueKind(kindOf(type));
}

bool isComponentType(const QString& type) {
    return ParamsPanel::isSizedKind(kindOf(type));
}

bool isRangeType(const QString& type) {
    return ParamsPanel::isRangedKind(kindOf(type));
}

bool isFiniteNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble());
}

// Spare entries point to their folder by name through "parent", so one match is enough to show
// that the folder is in use.
bool holdsParameters(const QJsonObject& folder, const QJsonArray& spare) {
    const QJsonValue name = folder.value("name");
    for (const QJsonValue& entry : spare) {
        if (entry.toObject().value("parent") == name) {
            return true;
        }
    }
    return false;
}

// A single component is stored as no "size" at all, so a missing member reads as 1. An edit with 3
// stores 3, one with 1 removes the member, and 2.5, 0 or 5 is refused. Without a size in the edit,
// the stored one survives a change between two types that both take components.
QString applySize(QJsonObject& templ, const QJsonObject& edit, const QString& type) {
    if (edit.contains("size")) {
        const QJsonValue size = edit.value("size");
        const double n = size.toDouble(-1);
        if (!isComponentType(type) || !size.isDouble() || n != std::floor(n) || n < 1 || n > 4) {
            return QObject::tr("Use one to four components for a number or string.");
        }
    }
    if (!isComponentType(type)) {
        templ.remove("size");
        return {};
    }
    const int size = edit.contains("size") ? edit.value("size").toInt() : templ.value("size").toInt(1);
    if (size > 1) {
        templ.insert("size", size);
    } else {
        templ.remove("size");
    }
    return {};
}

QString applyFile(QJsonObject& templ, const QJsonObject& edit, const QString& type) {
    // Giving a type without a "file" clears the stored picker, even when that type is string
    // again. A string edit that leaves out both keeps it.
    if (type != "string" || (edit.contains("type") && !edit.contains("file"))) {
        templ.remove("file");
    }
    if (!edit.contains("file")) {
        return {};
    }
    const QJsonValue file = edit.value("file");
    if (type != "string" ||
        !(file.isNull() || (file.isString() && ParamsPanel::isFileWord(file.toString())))) {
        return QObject::tr(
            "A file picker requires a string with file kind any, geometry, image or directory.");
    }
    if (file.isNull()) {
        templ.remove("file");
    } else {
        templ.insert("file", file);
    }
    return {};
}

QString applyFolder(QJsonObject& templ, const QJsonObject& edit, const QString& type) {
    // A folder needs a layout, so a parameter that becomes one starts with tabs, which the edit's
    // own word may then replace.
    if (type == "folder" && !templ.contains("folder")) {
        templ.insert("folder", "tabs");
    } else if (type != "folder") {
        templ.remove("folder");
    }
    if (!edit.contains("folder")) {
        return {};
    }
    const QJsonValue folder = edit.value("folder");
    if (type != "folder" || !folder.isString() || ParamsPanel::folderTypeOfWord(folder.toString()) < 0) {
        return QObject::tr("Folder layout must be tabs, simple or collapsible.");
    }
    templ.insert("folder", folder);
    return {};
}

// The tokens of the items before this one are passed in, so a repeat is caught at its second use.
// The label may be empty, the token may not.
bool isMenuItem(const QJsonValue& item, const QSet<QString>& tokens) {
    const QJsonArray pair = item.toArray();
    if (!item.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
        return false;
    }
    const QString token = pair[0].toString();
    return !token.isEmpty() && !token.contains(QChar(0)) && !pair[1].toString().contains(QChar(0)) &&
           !tokens.contains(token);
}

// The edit replaces the whole item list; nothing is merged. The items are checked even when the
// edit leaves them out, so a template without stored items that becomes a menu must receive them
// in the same edit.
QString applyMenu(QJsonObject& templ, const QJsonObject& edit, const QString& type) {
    if (type != "menu") {
        templ.remove("menu");
    }
    if (edit.contains("menu")) {
        if (type != "menu" || !edit.value("menu").isArray()) {
            return QObject::tr("Menu items apply to ordered menus only.");
        }
        templ.insert("menu", edit.value("menu"));
    }
    if (type != "menu") {
        return {};
    }
    const QJsonArray items = templ.value("menu").toArray();
    QSet<QString> tokens;
    for (const QJsonValue& item : items) {
        if (!isMenuItem(item, tokens)) {
            return QObject::tr("Each ordered-menu item needs a unique token and a label.");
        }
        tokens.insert(item.toArray()[0].toString());
    }
    if (items.isEmpty()) {
        return QObject::tr("An ordered menu needs at least one item.");
    }
    return {};
}

// The edit's range is merged over the stored one, so {min 0, max 10} with {max 5} gives {min 0,
// max 5}. Only the merged result has to hold both bounds, which means a first range needs min and
// max together. Equal bounds pass, and null removes the range.
QString applyRange(QJsonObject& templ, const QJsonObject& edit, const QString& type) {
    if (!isRangeType(type)) {
        templ.remove("range");
    }
    if (!edit.contains("range")) {
        return {};
    }
    const QJsonValue range = edit.value("range");
    if (!isRangeType(type) || !(range.isNull() || range.isObject())) {
        return QObject::tr("A range applies to integer and float parameters.");
    }
    if (range.isNull()) {
        templ.remove("range");
        return {};
    }
    QJsonObject merged = templ.value("range").toObject();
    const QJsonObject changes = range.toObject();
    for (auto member = changes.begin(); member != changes.end(); ++member) {
        const QString key = member.key();
        const bool bound = key == "min" || key == "max";
        const bool strict = key == "minStrict" || key == "maxStrict";
        if (!(bound && isFiniteNumber(member.value())) && !(strict && member.value().isBool())) {
            return QObject::tr("A range uses numeric min and max and optional boolean strict bounds.");
        }
        merged.insert(key, member.value());
    }
    if (!merged.value("min").isDouble() || !merged.value("max").isDouble() ||
        merged.value("max").toDouble() < merged.value("min").toDouble()) {
        return QObject::tr("Provide a minimum and maximum in order.");
    }
    templ.insert("range", merged);
    return {};
}

}  // namespace

QString applyTemplateEdit(QJsonObject& templ, const QJsonObject& edit, const QJsonArray& spare) {
    const QString before = templ.value("type").toString();
    const QJsonValue editType = edit.value("type");
    const QString type = edit.contains("type") ? editType.toString() : before;
    if ((edit.contains("type") && !editType.isString()) || !isKnownType(type)) {
        return QObject::tr("Unsupported spare parameter type.");
    }
    // Entries that name this folder as their parent would otherwise be left under something that
    // is not a folder.
    if (before == "folder" && type != before && holdsParameters(templ, spare)) {
        return QObject::tr("A folder containing parameters must remain a folder.");
    }
    templ.insert("type", type);
    if (edit.contains("label")) {
        const QJsonValue label = edit.value("label");
        if (!label.isString() || label.toString().contains(QChar(0))) {
            return QObject::tr("The label must be text.");
        }
        templ.insert("label", label);
    }
    // A separator loses its label even when this edit supplied one; other types fall back to the
    // parameter's name.
    if (type == "separator") {
        templ.remove("label");
    } else if (!templ.contains("label")) {
        templ.insert("label", templ.value("name"));
    }
    for (const auto rule : {applySize, applyFile, applyFolder, applyMenu, applyRange}) {
        if (QString message = rule(templ, edit, type); !message.isEmpty()) {
            return message;
        }
    }
    // A stored default on a type that holds no value is dropped silently, but a value or default
    // in the edit itself is an error. For value types the stored default stays untouched here,
    // even when the type or size changed.
    if (!isValueType(type)) {
        templ.remove("default");
        if (edit.contains("value") || edit.contains("default")) {
            return QObject::tr("This type has no scalar or vector value.");
        }
    }
    return {};
}

}  // namespace graphassistant
