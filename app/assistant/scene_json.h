// Reading and replacing members of the engine's graph document as text, leaving every other byte as
// written. The functions trust well-formed JSON and validate nothing.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace graphassistant::scenejson {

// The trimmed members of an object or items of an array, in text order; views into text.
QList<QByteArrayView> elements(QByteArrayView text);

// The trimmed value text of the object's first own member called name, or an empty view.
QByteArrayView field(QByteArrayView object, QByteArrayView name);

// The object with the member's value bytes replaced by value (JSON text), or the member appended.
QByteArray setField(QByteArrayView object, QByteArrayView name, const QByteArray& value);

// The array or object parsed from text; empty for empty, malformed or other-kind text.
QJsonArray readArray(QByteArrayView text);
QJsonObject readObject(QByteArrayView text);

// The node object's "path"; a null string when it has none.
QString pathOf(QByteArrayView node);

// The object rebuilt compactly: members named in fields get their value, or are removed for an
// empty value; the remaining fields are appended in ascending key order.
QByteArray patchFields(QByteArrayView object, QMap<QByteArray, QByteArray> fields);

}  // namespace graphassistant::scenejson
