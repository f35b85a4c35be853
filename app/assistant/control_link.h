// Turning a control link of a proposal into the channel expression that follows the control.
#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace graphassistant {

// The expression for a link {"control", "scale"} or {"terms": [...], "offset"}: each term a
// ch() reference to prefix/control, scaled as "(ref)*scale", an offset as "(offset)", joined
// by " + ". False when the link has no terms or more than 16, names a control outside
// controls, or carries a scale or offset that is not a number.
bool controlLinkExpression(const QJsonObject& link, const QString& prefix, const QSet<QString>& controls,
                           QString& expression);

}  // namespace graphassistant
