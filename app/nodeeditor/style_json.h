#pragma once

// Readers and writers of the values in a style JSON object.
#include <QColor>
#include <QJsonObject>
#include <QString>

namespace nodegraph::stylejson {

// [r, g, b] with each in 0..255 (later elements ignored), or a colour string Qt parses;
// anything else gives an invalid colour.
QColor readColor(QJsonObject const& object, QString const& key);

// A number as float; 0 when missing or not a number.
float readFloat(QJsonObject const& object, QString const& key);

// false when missing or not a bool.
bool readBool(QJsonObject const& object, QString const& key);

// The colour as #rrggbb.
void writeColor(QJsonObject& object, QString const& key, QColor const& color);

}  // namespace nodegraph::stylejson
