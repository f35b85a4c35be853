/*
 * Checks a link term by term and assembles its expression from the pieces. The result is assigned
 * after the last check, so a rejected link leaves the caller's string as it was.
 */
#include "assistant/control_link.h"

#include <QJsonArray>
#include <QStringList>

namespace graphassistant {

namespace {

constexpr qsizetype kMaxTerms = 16;

QString formatNumber(double value) {
    // Up to 16 significant digits without trailing zeros, so 0.5 stays "0.5".
    return QString::number(value, 'g', 16);
}

}  // namespace

bool controlLinkExpression(const QJsonObject& link, const QString& prefix, const QSet<QString>& controls,
                           QString& expression) {
    // A link without "terms" serves as its own single term; a "terms" that is not an array reads
    // as empty and is refused below.
    const QJsonArray terms = link.contains(QStringLiteral("terms"))
                                 ? link.value(QStringLiteral("terms")).toArray()
                                 : QJsonArray{link};
    const QJsonValue offset = link.value(QStringLiteral("offset"));
    if (terms.isEmpty() || terms.size() > kMaxTerms || (!offset.isUndefined() && !offset.isDouble())) {
        return false;
    }
    QStringList parts;
    for (const QJsonValue& item : terms) {
        const QJsonObject term = item.toObject();
        const QString control = term.value(QStringLiteral("control")).toString();
        const QJsonValue scale = term.value(QStringLiteral("scale"));
        if (!term.value(QStringLiteral("control")).isString() || !controls.contains(control) ||
            (!scale.isUndefined() && !scale.isDouble())) {
            return false;
        }
        const QString reference = QStringLiteral("ch(\"%1/%2\")").arg(prefix, control);
        // Scale 2 on a, none on b and offset -1 with prefix ".." give (ch("../a"))*2 + ch("../b")
        // + (-1).
        parts.append(scale.isUndefined()
                         ? reference
                         : QStringLiteral("(%1)*%2").arg(reference, formatNumber(scale.toDouble())));
    }
    if (!offset.isUndefined()) {
        parts.append(QStringLiteral("(%1)").arg(formatNumber(offset.toDouble())));
    }
    expression = parts.join(QStringLiteral(" + "));
    return true;
}

}  // namespace graphassistant
