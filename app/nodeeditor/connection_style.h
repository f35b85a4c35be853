#pragma once

// Colours and widths of wires.
#include <QColor>
#include <QJsonObject>
#include <QString>

#include "nodeeditor/style.h"

namespace nodegraph {

class ConnectionStyle : public Style {
public:
    ConnectionStyle();
    // The defaults, then the keys the text sets.
    explicit ConnectionStyle(QString jsonText);

    // Installs a style built from the text as the global connection style.
    static void setConnectionStyle(QString jsonText);

    // Keys that are missing or null keep their current value.
    void loadJson(QJsonObject const& json) override;
    QJsonObject toJson() const override;

    QColor constructionColor() const { return constructionColor_; }
    QColor normalColor() const { return normalColor_; }
    // The colour of a data type, the same in every run.
    QColor normalColor(QString typeId) const;
    QColor selectedColor() const { return selectedColor_; }
    QColor selectedHaloColor() const { return selectedHaloColor_; }
    QColor hoveredColor() const { return hoveredColor_; }
    float lineWidth() const { return lineWidth_; }
    float constructionLineWidth() const { return constructionLineWidth_; }
    float pointDiameter() const { return pointDiameter_; }
    bool useDataDefinedColors() const { return useDataDefinedColors_; }

private:
    QColor constructionColor_;
    QColor normalColor_;
    QColor selectedColor_;
    QColor selectedHaloColor_;
    QColor hoveredColor_;
    float lineWidth_ = 0.0f;
    float constructionLineWidth_ = 0.0f;
    float pointDiameter_ = 0.0f;
    bool useDataDefinedColors_ = false;
};

}  // namespace nodegraph
