/*
 * Converts between JSON values and style fields, answering unusable input with an invalid colour,
 * 0 or false instead of an error.
 */
#include "nodeeditor/style_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace nodegraph::stylejson {

QColor readColor(QJsonObject const& object, QString const& key) {
    QJsonValue const value = object.value(key);
    if (value.isArray()) {
        QJsonArray const rgb = value.toArray();
        if (rgb.size() < 3) {
            return QColor();
        }
        // The default of -1 stands for anything but a whole number, so text or a fraction fails
        // the range check: [255, "x", 0] gives g = -1 and an invalid colour.
        int const r = rgb.at(0).toInt(-1);
        int const g = rgb.at(1).toInt(-1);
        int const b = rgb.at(2).toInt(-1);
        auto inRange = [](int c) {
            return c >= 0 && c <= 255;
        };
        if (!inRange(r) || !inRange(g) || !inRange(b)) {
            return QColor();
        }
        return QColor(r, g, b);
    }
    return QColor::fromString(value.toString());
}

float readFloat(QJsonObject const& object, QString const& key) {
    return static_cast<float>(object.value(key).toDouble());
}

bool readBool(QJsonObject const& object, QString const& key) {
    return object.value(key).toBool();
}

void writeColor(QJsonObject& object, QString const& key, QColor const& color) {
    // HexRgb has no alpha part, so a half-transparent red is written as #ff0000.
    object[key] = color.name(QColor::HexRgb);
}

}  // namespace nodegraph::stylejson
