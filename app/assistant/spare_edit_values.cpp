/*
 * Derives the stored side of an edit: the new default in the template and the text to keep for the
 * parameter. Old or newly given components pass through one set of conversion rules taken from the
 * new template, first for the default and then for the current value, which falls back on that
 * default. The caller must have filled in both templates, the name and the before values, and a
 * false result means the change is incomplete and must be dropped.
 */
#include "assistant/spare_edit_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace graphassistant {

namespace {

// Filled from the template after the edit, so old values are judged by the new type, menu and
// range.
struct ValueRules {
    QString type;
    QStringList menu;
    QJsonObject range;
};

QStringList menuTokens(const QJsonObject& templ) {
    QStringList tokens;
    for (const QJsonValue& item : templ.value("menu").toArray()) {
        tokens.append(item.toArray().at(0).toString());
    }
    return tokens;
}

// Accepts booleans and numeric text so that values can survive a change of type: true gives 1 and
// "2.5" gives 2.5.
std::optional<double> numberOf(const QJsonValue& x) {
    if (x.isBool()) {
        return x.toBool() ? 1.0 : 0.0;
    }
    if (x.isDouble()) {
        return x.toDouble();
    }
    if (x.isString()) {
        bool ok = false;
        const double n = x.toString().toDouble(&ok);
        if (ok) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<QJsonValue> coerceNumber(const ValueRules& rules, const QJsonValue& x) {
    std::optional<double> n = numberOf(x);
    // Text such as "inf" or "nan" converts to a double, so it has to be refused separately.
    if (!n || !std::isfinite(*n)) {
        return std::nullopt;
    }
    if (rules.type == "toggle") {
        return QJsonValue(*n != 0);
    }
    // Only strict bounds clamp. With a range of 0 to 10 where just the maximum is strict, 12
    // becomes 10 but -3 stays.
    if (rules.range.value("minStrict").toBool()) {
        n = std::max(*n, rules.range.value("min").toDouble());
    }
    if (rules.range.value("maxStrict").toBool()) {
        n = std::min(*n, rules.range.value("max").toDouble());
    }
    if (rules.type == "int") {
        // The limits are tested before truncation, so a number outside 32 bits is refused and not
        // wrapped.
        if (*n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        // Truncates toward zero, so -2.7 gives -2. Adding 0.0 turns the negative zero that -0.4
        // would leave into a plain 0.
        return QJsonValue(std::trunc(*n) + 0.0);
    }
    // The limit is single precision, so 1e39 is refused although a double can hold it.
    if (std::fabs(*n) > static_cast<double>(FLT_MAX)) {
        return std::nullopt;
    }
    return QJsonValue(*n);
}

std::optional<QJsonValue> coerce(const ValueRules& rules, const QJsonValue& x, bool keepExpressions) {
    // An expression passes through unevaluated as a current value, also for menus and toggles.
    // Defaults and string parameters refuse it.
    if (x.isObject() && x.toObject().value("expr").isString()) {
        if (keepExpressions && rules.type != "string") {
            return x;
        }
        return std::nullopt;
    }
    if (rules.type == "menu") {
        // A menu value must be one of the tokens as text, so an index is not accepted here.
        return x.isString() && rules.menu.contains(x.toString()) ? std::optional<QJsonValue>(x)
                                                                 : std::nullopt;
    }
    if (rules.type == "string") {
        if (x.isString()) {
            return x;
        }
        if (x.isDouble()) {
            return QJsonValue(QString::number(x.toDouble(), 'g', 12));
        }
        if (x.isBool()) {
            return QJsonValue(x.toBool() ? "true" : "false");
        }
        return std::nullopt;
    }
    return coerceNumber(rules, x);
}

// The result still goes through coerce, so with a strict minimum of 1 the number 0 becomes 1. An
// empty menu gives null, which does not fit and makes the edit fail.
QJsonValue fallback(const ValueRules& rules) {
    if (rules.type == "menu") {
        return rules.menu.isEmpty() ? QJsonValue() : QJsonValue(rules.menu.first());
    }
    if (rules.type == "string") {
        return QString();
    }
    if (rules.type == "toggle") {
        return false;
    }
    return 0;
}

// Exactly size components from the edit's member when it has one, else from base with extra (or
// the fallback) in place of components that do not fit.
std::optional<QJsonArray> componentList(const ValueRules& rules, qsizetype size, const QJsonArray& base,
                                        const QJsonObject& edit, const QString& member,
                                        const QJsonArray& extra) {
    // The extra list doubles as a mode switch: it is empty while defaults are computed and holds
    // the finished defaults while the current value is.
    const bool keepExpressions = !extra.isEmpty();
    QJsonArray result;
    if (edit.contains(member)) {
        const QJsonValue given = edit.value(member);
        // A bare value counts as a list of one, so 5 fits size 1 but is refused for size 3.
        const QJsonArray items = given.isArray() ? given.toArray() : QJsonArray{given};
        if (items.size() != size) {
            return std::nullopt;
        }
        for (const QJsonValue& item : items) {
            const std::optional<QJsonValue> value = coerce(rules, item, keepExpressions);
            if (!value) {
                // Given components are held strictly, and one misfit refuses the edit. Inherited
                // ones below are replaced instead.
                return std::nullopt;
            }
            result.append(*value);
        }
        return result;
    }
    // Growing from size 1 to 3 with a base of [5] and no extra gives [5,0,0] for a float without
    // strict bounds, and shrinking drops the surplus.
    for (qsizetype i = 0; i < size; ++i) {
        std::optional<QJsonValue> value;
        if (i < base.size()) {
            value = coerce(rules, base.at(i), keepExpressions);
        }
        if (!value) {
            // The defaults were built with the same size, so index i exists in them.
            value = keepExpressions ? std::optional<QJsonValue>(extra.at(i))
                                    : coerce(rules, fallback(rules), false);
        }
        if (!value) {
            return std::nullopt;
        }
        result.append(*value);
    }
    return result;
}

// Turns a menu's default index into its token, since coerce works on tokens. The choice then
// follows the token when the menu is reordered, or becomes the text when the type changes to
// string.
QJsonArray baseDefaults(const QJsonObject& before) {
    const QJsonArray defaults = before.value("default").toArray();
    if (before.value("type").toString() != "menu" || defaults.isEmpty()) {
        return defaults;
    }
    const QStringList tokens = menuTokens(before);
    const int index = defaults.first().toInt(-1);
    return {index >= 0 && index < tokens.size() ? tokens.at(index) : QString()};
}

QJsonArray currentComponents(const QByteArray& text, const QJsonArray& defaults) {
    QJsonParseError error{};
    // The brackets make a bare value parseable: 5 becomes [5], and [1,2] becomes [[1,2]], whose
    // single item is the component list. Absent or malformed text falls back to the defaults.
    const QJsonArray wrapped = QJsonDocument::fromJson("[" + text + "]", &error).array();
    if (text.isEmpty() || error.error != QJsonParseError::NoError || wrapped.size() != 1) {
        return defaults;
    }
    const QJsonValue item = wrapped.first();
    return item.isArray() ? item.toArray() : QJsonArray{item};
}

}  // namespace

bool isSpareValueType(const QString& type) {
    return type == "float" || type == "int" || type == "toggle" || type == "string" || type == "menu";
}

bool isSpareRampType(const QString& type) {
    return type == "rampfloat" || type == "rampcolor";
}

bool isRampKeyMember(QByteArrayView member, const QString& name) {
    // The name is escaped so that its characters are matched literally. For the name ramp,
    // ramp1pos and ramp12cr match, but ramp1 and ramp1posx do not.
    const QRegularExpression pattern("^" + QRegularExpression::escape(name) +
                                     "[0-9]+(pos|value|interp|c|c[xyzrgb])$");
    return pattern.match(QString::fromUtf8(member)).hasMatch();
}

QByteArray jsonText(const QJsonValue& value) {
    // QJsonDocument writes containers, so the value is wrapped in an array and the two brackets
    // are cut off again.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

bool computeSpareValues(SpareChange& change, const QJsonObject& edit) {
    const QString type = change.after.value("type").toString();
    const QByteArray own = change.name.toUtf8();
    if (!isSpareValueType(type)) {
        // Ramps and other types without simple values keep their stored texts while the type is
        // unchanged. On a change of type the texts are emptied, which marks the members for
        // removal.
        change.afterValues = change.beforeValues;
        if (type != change.before.value("type").toString()) {
            for (QByteArray& text : change.afterValues) {
                text.clear();
            }
        }
        return true;
    }
    change.afterValues.clear();
    for (auto entry = change.beforeValues.cbegin(); entry != change.beforeValues.cend(); ++entry) {
        // Entries other than the parameter's own are keys of a former ramp, and the empty text
        // removes them.
        change.afterValues.insert(entry.key(), entry.key() == own ? entry.value() : QByteArray());
    }
    const ValueRules rules{type, menuTokens(change.after), change.after.value("range").toObject()};
    const qsizetype size = change.after.value("size").toInt(1);
    const QJsonArray base = baseDefaults(change.before);
    // Defaults come first because the current value needs them as its filler.
    const std::optional<QJsonArray> defaults = componentList(rules, size, base, edit, "default", {});
    if (!defaults) {
        return false;
    }
    // With nothing stored, the old default counts as the current value. Changing the default from
    // 1 to 2 therefore stores 1, and the parameter keeps its effective value.
    const QJsonArray current = currentComponents(change.beforeValues.value(own), base);
    const std::optional<QJsonArray> values = componentList(rules, size, current, edit, "value", *defaults);
    if (!values) {
        return false;
    }
    if (type == "menu") {
        // Back to the template's form: the token's index for a menu, which exists because coerce
        // accepted the token, and 1 or 0 for a toggle.
        change.after.insert("default", QJsonArray{rules.menu.indexOf(defaults->first().toString())});
    } else if (type == "toggle") {
        change.after.insert("default", QJsonArray{defaults->first().toBool() ? 1 : 0});
    } else {
        change.after.insert("default", *defaults);
    }
    QByteArray stored;
    // A value equal to the default is left empty, so the member is removed and the parameter
    // follows its default. Both lists are already converted, so a given "5" equals 5 for a number.
    if (*values != *defaults) {
        stored =
            size == 1 ? jsonText(values->first()) : QJsonDocument(*values).toJson(QJsonDocument::Compact);
    }
    change.afterValues.insert(own, stored);
    return true;
}

}  // namespace graphassistant
