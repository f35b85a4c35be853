/*
 * Fills a node style from JSON and writes it back under the same "NodeStyle" member. The default
 * constructor takes its values and pictures from compiled-in resources, while the JSON
 * constructors go straight to loadJson and leave the status pictures empty. Every route ends in
 * loadJson, which sets colours, widths, opacity and the shadow switch but does not touch the
 * pictures or their placement.
 */
#include "nodeeditor/node_style.h"

#include "nodeeditor/resources.h"
#include "nodeeditor/style_collection.h"
#include "nodeeditor/style_json.h"

namespace nodegraph {

using stylejson::readBool;
using stylejson::readColor;
using stylejson::readFloat;
using stylejson::writeColor;

NodeStyle::NodeStyle() {
    // Must come first: the ":" paths below cannot be found until the resources are registered.
    initResources();
    statusUpdated = QIcon(":/status_icons/updated.svg");
    statusProcessing = QIcon(":/status_icons/processing.svg");
    statusPending = QIcon(":/status_icons/pending.svg");
    statusFailed = QIcon(":/status_icons/failed.svg");
    statusEmpty = QIcon(":/status_icons/empty.svg");
    statusPartial = QIcon(":/status_icons/partial.svg");
    loadFromFile(":DefaultStyle.json");
}

NodeStyle::NodeStyle(QString jsonText) {
    loadFromText(jsonText);
}

NodeStyle::NodeStyle(QJsonObject const& json) {
    loadJson(json);
}

void NodeStyle::setNodeStyle(QString jsonText) {
    // Replaces the whole style in force, so the status pictures and icon placement of the previous
    // one do not carry over.
    StyleCollection::setNodeStyle(NodeStyle(jsonText));
}

void NodeStyle::loadJson(QJsonObject const& json) {
    // A missing member reads as an empty object. Each field is then still assigned, as an invalid
    // colour, 0 or false, so a partial document does not layer over earlier values.
    QJsonObject const obj = json.value("NodeStyle").toObject();
    normalBoundaryColor = readColor(obj, "NormalBoundaryColor");
    selectedBoundaryColor = readColor(obj, "SelectedBoundaryColor");
    gradientColor0 = readColor(obj, "GradientColor0");
    gradientColor1 = readColor(obj, "GradientColor1");
    gradientColor2 = readColor(obj, "GradientColor2");
    gradientColor3 = readColor(obj, "GradientColor3");
    shadowColor = readColor(obj, "ShadowColor");
    shadowEnabled = readBool(obj, "ShadowEnabled");
    fontColor = readColor(obj, "FontColor");
    fontColorFaded = readColor(obj, "FontColorFaded");
    connectionPointColor = readColor(obj, "ConnectionPointColor");
    filledConnectionPointColor = readColor(obj, "FilledConnectionPointColor");
    warningColor = readColor(obj, "WarningColor");
    errorColor = readColor(obj, "ErrorColor");
    penWidth = readFloat(obj, "PenWidth");
    hoveredPenWidth = readFloat(obj, "HoveredPenWidth");
    connectionPointDiameter = readFloat(obj, "ConnectionPointDiameter");
    opacity = readFloat(obj, "Opacity");
}

QJsonObject NodeStyle::toJson() const {
    // The keys must match those in loadJson for a saved style to read back. Colours lose their
    // alpha on the way, and the status pictures and their placement are not written.
    QJsonObject obj;
    writeColor(obj, "NormalBoundaryColor", normalBoundaryColor);
    writeColor(obj, "SelectedBoundaryColor", selectedBoundaryColor);
    writeColor(obj, "GradientColor0", gradientColor0);
    writeColor(obj, "GradientColor1", gradientColor1);
    writeColor(obj, "GradientColor2", gradientColor2);
    writeColor(obj, "GradientColor3", gradientColor3);
    writeColor(obj, "ShadowColor", shadowColor);
    obj["ShadowEnabled"] = shadowEnabled;
    writeColor(obj, "FontColor", fontColor);
    writeColor(obj, "FontColorFaded", fontColorFaded);
    writeColor(obj, "ConnectionPointColor", connectionPointColor);
    writeColor(obj, "FilledConnectionPointColor", filledConnectionPointColor);
    writeColor(obj, "WarningColor", warningColor);
    writeColor(obj, "ErrorColor", errorColor);
    obj["PenWidth"] = penWidth;
    obj["HoveredPenWidth"] = hoveredPenWidth;
    obj["ConnectionPointDiameter"] = connectionPointDiameter;
    obj["Opacity"] = opacity;
    QJsonObject root;
    root["NodeStyle"] = obj;
    return root;
}

void NodeStyle::setBackgroundColor(QColor const& color) {
    // Four equal stops make the gradient a flat fill, and backgroundColor() can then answer with
    // the first one.
    gradientColor0 = color;
    gradientColor1 = color;
    gradientColor2 = color;
    gradientColor3 = color;
}

}  // namespace nodegraph
