#pragma once

// Background colours of the graphics view.
#include <QColor>
#include <QJsonObject>
#include <QString>

#include "nodeeditor/style.h"

namespace nodegraph {

class GraphicsViewStyle : public Style {
public:
    GraphicsViewStyle();
    // Only the keys of the text; missing colours are invalid.
    explicit GraphicsViewStyle(QString jsonText);

    // Installs a style built from the text as the global view style.
    static void setStyle(QString jsonText);

    void loadJson(QJsonObject const& json) override;
    QJsonObject toJson() const override;

    QColor backgroundColor;
    QColor fineGridColor;
    QColor coarseGridColor;
};

}  // namespace nodegraph
