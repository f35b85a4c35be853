#include "nodeeditor/connection_style.h"

#include <QHash>
#include <random>

#include "nodeeditor/resources.h"
#include "nodeeditor/style_collection.h"
#include "nodeeditor/style_json.h"

namespace nodegraph {

using stylejson::readBool;
using stylejson::readColor;
using stylejson::readFloat;
using stylejson::writeColor;

ConnectionStyle::ConnectionStyle() {
    initResources();
    loadFromFile(":DefaultStyle.json");
}

ConnectionStyle::ConnectionStyle(QString jsonText) : ConnectionStyle() {
    loadFromText(jsonText);
}

void ConnectionStyle::setConnectionStyle(QString jsonText) {
    StyleCollection::setConnectionStyle(ConnectionStyle(jsonText));
}

void ConnectionStyle::loadJson(QJsonObject const& json) {
    QJsonObject const obj = json.value("ConnectionStyle").toObject();
    auto present = [&obj](char const* key) {
        QJsonValue const value = obj.value(key);
        return !value.isUndefined() && !value.isNull();
    };
    auto color = [&](char const* key, QColor& field) {
        if (present(key)) {
            field = readColor(obj, key);
        }
    };
    auto number = [&](char const* key, float& field) {
        if (present(key)) {
            field = readFloat(obj, key);
        }
    };
    color("ConstructionColor", constructionColor_);
    color("NormalColor", normalColor_);
    color("SelectedColor", selectedColor_);
    color("SelectedHaloColor", selectedHaloColor_);
    color("HoveredColor", hoveredColor_);
    number("LineWidth", lineWidth_);
    number("ConstructionLineWidth", constructionLineWidth_);
    number("PointDiameter", pointDiameter_);
    if (present("UseDataDefinedColors")) {
        useDataDefinedColors_ = readBool(obj, "UseDataDefinedColors");
    }
}

QJsonObject ConnectionStyle::toJson() const {
    QJsonObject obj;
    writeColor(obj, "ConstructionColor", constructionColor_);
    writeColor(obj, "NormalColor", normalColor_);
    writeColor(obj, "SelectedColor", selectedColor_);
    writeColor(obj, "SelectedHaloColor", selectedHaloColor_);
    writeColor(obj, "HoveredColor", hoveredColor_);
    obj["LineWidth"] = lineWidth_;
    obj["ConstructionLineWidth"] = constructionLineWidth_;
    obj["PointDiameter"] = pointDiameter_;
    obj["UseDataDefinedColors"] = useDataDefinedColors_;
    QJsonObject root;
    root["ConnectionStyle"] = obj;
    return root;
}

QColor ConnectionStyle::normalColor(QString typeId) const {
    uint64_t const h = qHash(typeId, 0);
    std::mt19937 generator(static_cast<uint32_t>(h));
    int const hue = static_cast<int>(generator() & 0xFFu);
    int const saturation = static_cast<int>(h % 129) + 120;
    return QColor::fromHsl(hue, saturation, 160, 255);
}

}  // namespace nodegraph
