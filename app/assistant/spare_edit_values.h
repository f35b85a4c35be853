// The stored values and default of a spare parameter after an edit of its template.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "assistant/spare_edit.h"

namespace graphassistant {

bool isSpareValueType(const QString& type);
bool isSpareRampType(const QString& type);

// True when member is the "parms" name of one of the ramp name's keys.
bool isRampKeyMember(QByteArrayView member, const QString& name);

// Fills change.afterValues and change.after's "default" from change.before, change.after,
// change.beforeValues and the edit's "default" and "value"; false when they do not fit.
bool computeSpareValues(SpareChange& change, const QJsonObject& edit);

// The compact JSON text of one value.
QByteArray jsonText(const QJsonValue& value);

}  // namespace graphassistant
