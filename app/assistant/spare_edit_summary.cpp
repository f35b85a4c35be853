/*
 * Builds the text from the two sides of a prepared change, so the after template and after values
 * must have been computed before. Defaults and stored values are first brought to the same JSON
 * spelling and then compared as text, which decides whether their lines appear. A parameter with
 * no stored value is shown with its default as the current value.
 */
#include "assistant/spare_edit_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

#include "assistant/spare_edit_values.h"

namespace graphassistant {

namespace {

// A size of 1, or none, is left out: a float of size 3 reads "float × 3", one of size 1 just
// "float".
QString description(const QJsonObject& templ) {
    QString text = templ.value("type").toString();
    const QString file = templ.value("file").toString();
    if (!file.isEmpty()) {
        text = QStringLiteral("%1 (%2)").arg(text, file);
    }
    const int size = templ.value("size").toInt(1);
    if (size > 1) {
        text += QStringLiteral(" × %1").arg(size);
    }
    return text;
}

QString shortest(double value) {
    // Gives the fewest digits that read back as the same number, so 0.1 stays 0.1 and long values
    // are not cut to six digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString defaultText(const QJsonObject& templ) {
    const QJsonArray defaults = templ.value("default").toArray();
    if (defaults.isEmpty()) {
        return {};
    }
    const QString type = templ.value("type").toString();
    if (type == "menu") {
        const QJsonArray menu = templ.value("menu").toArray();
        // The template keeps a menu default as an index but the stored value is a token, so the
        // index is translated. With tokens a and b, [1] gives "b" in quotes, and an index outside
        // the menu gives an empty token.
        const int index = defaults.first().toInt(-1);
        const QString token =
            index >= 0 && index < menu.size() ? menu.at(index).toArray().at(0).toString() : QString();
        return QString::fromUtf8(jsonText(token));
    }
    if (type == "toggle") {
        // Toggle defaults are kept as 0 or 1 while stored values are booleans, so [1] becomes true
        // to match.
        return QString::fromUtf8(jsonText(defaults.first().toDouble() != 0));
    }
    // One component is written bare and several as an array, the same form computeSpareValues uses
    // for stored values.
    if (defaults.size() == 1) {
        return QString::fromUtf8(jsonText(defaults.first()));
    }
    return QString::fromUtf8(QJsonDocument(defaults).toJson(QJsonDocument::Compact));
}

QString currentText(const QMap<QByteArray, QByteArray>& values, const QByteArray& own,
                    const QString& fallback) {
    const QByteArray text = values.value(own);
    return text.isEmpty() ? fallback : QString::fromUtf8(text);
}

}  // namespace

QString spareChangeSummary(const SpareChange& change) {
    const QJsonObject& before = change.before;
    const QJsonObject& after = change.after;
    QString text = QStringLiteral("%1 · %2\n%3 → %4")
                       .arg(change.node, change.name, description(before), description(after));
    // The range is shown whenever the new template has one, changed or not.
    if (after.contains("range")) {
        const QJsonObject range = after.value("range").toObject();
        text += QObject::tr(" · range %1 to %2")
                    .arg(shortest(range.value("min").toDouble()), shortest(range.value("max").toDouble()));
    } else if (before.contains("range")) {
        text += QObject::tr(" · range removed");
    }
    const QString label = after.value("label").toString();
    if (label != before.value("label").toString()) {
        text += QObject::tr("\nLabel: %1").arg(label);
    }
    const QString type = after.value("type").toString();
    // Ramps and other types without simple values get no default or current line.
    if (isSpareValueType(type)) {
        const QByteArray own = change.name.toUtf8();
        const QString defaultBefore = defaultText(before);
        const QString defaultAfter = defaultText(after);
        const QString currentBefore = currentText(change.beforeValues, own, defaultBefore);
        const QString currentAfter = currentText(change.afterValues, own, defaultAfter);
        if (defaultBefore != defaultAfter) {
            text += QObject::tr("\nDefault: %1 → %2").arg(defaultBefore, defaultAfter);
        }
        // A new default alone need not show up here. If it goes from 1 to 2 with nothing stored,
        // computeSpareValues stores 1, so the current value reads 1 on both sides.
        if (currentBefore != currentAfter) {
            text += QObject::tr("\nCurrent: %1 → %2").arg(currentBefore, currentAfter);
        }
    } else if (isSpareRampType(type) && type != before.value("type").toString()) {
        text += QObject::tr("\nThis change initializes the new ramp with its default keys.");
    }
    return text;
}

}  // namespace graphassistant
