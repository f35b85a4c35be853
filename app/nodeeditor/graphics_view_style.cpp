/*
 * Loads the view's three colours from JSON and writes them back under the same "GraphicsViewStyle"
 * object, so the output of toJson() can be fed to loadJson().
 */
#include "nodeeditor/graphics_view_style.h"

#include "nodeeditor/resources.h"
#include "nodeeditor/style_collection.h"
#include "nodeeditor/style_json.h"

namespace nodegraph {

using stylejson::readColor;
using stylejson::writeColor;

GraphicsViewStyle::GraphicsViewStyle() {
    // The style file is a Qt resource, as the leading colon shows, so the resources must be
    // registered before it is loaded.
    initResources();
    loadFromFile(":DefaultStyle.json");
}

GraphicsViewStyle::GraphicsViewStyle(QString jsonText) {
    loadFromText(jsonText);
}

void GraphicsViewStyle::setStyle(QString jsonText) {
    StyleCollection::setGraphicsViewStyle(GraphicsViewStyle(jsonText));
}

void GraphicsViewStyle::loadJson(QJsonObject const& json) {
    // Without this object, obj is empty and each colour is read as a missing key.
    QJsonObject const obj = json.value("GraphicsViewStyle").toObject();
    backgroundColor = readColor(obj, "BackgroundColor");
    fineGridColor = readColor(obj, "FineGridColor");
    coarseGridColor = readColor(obj, "CoarseGridColor");
}

QJsonObject GraphicsViewStyle::toJson() const {
    QJsonObject obj;
    writeColor(obj, "BackgroundColor", backgroundColor);
    writeColor(obj, "FineGridColor", fineGridColor);
    writeColor(obj, "CoarseGridColor", coarseGridColor);
    QJsonObject root;
    root["GraphicsViewStyle"] = obj;
    return root;
}

}  // namespace nodegraph
