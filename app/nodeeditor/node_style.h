#pragma once

// Colours, widths and status pictures of node items.
#include <QColor>
#include <QIcon>
#include <QJsonObject>
#include <QString>

#include "nodeeditor/processing_icon_style.h"
#include "nodeeditor/style.h"

namespace nodegraph {

class NodeStyle : public Style {
public:
    // The compiled-in defaults with the six status pictures.
    NodeStyle();
    // From a JSON text or object: no status pictures, default icon placement.
    explicit NodeStyle(QString jsonText);
    explicit NodeStyle(QJsonObject const& json);

    // Installs a style built from the text as the global node style.
    static void setNodeStyle(QString jsonText);

    void loadJson(QJsonObject const& json) override;
    QJsonObject toJson() const override;

    // Sets all four gradient colours.
    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const { return gradientColor0; }

    QColor normalBoundaryColor;
    QColor selectedBoundaryColor;
    QColor gradientColor0;
    QColor gradientColor1;
    QColor gradientColor2;
    QColor gradientColor3;
    QColor shadowColor;
    bool shadowEnabled = false;
    QColor fontColor;
    QColor fontColorFaded;
    QColor connectionPointColor;
    QColor filledConnectionPointColor;
    QColor warningColor;
    QColor errorColor;

    float penWidth = 0.0f;
    float hoveredPenWidth = 0.0f;
    float connectionPointDiameter = 0.0f;
    float opacity = 0.0f;

    QIcon statusUpdated;
    QIcon statusProcessing;
    QIcon statusPending;
    QIcon statusFailed;
    QIcon statusEmpty;
    QIcon statusPartial;

    ProcessingIconStyle processingIconStyle;
};

}  // namespace nodegraph
