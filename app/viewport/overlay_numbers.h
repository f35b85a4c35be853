// A glyph atlas of a few characters (the digits) with a one-pixel outline, for drawing point
// and primitive numbers at window positions.
#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "viewport/texture.h"

class QOpenGLFunctions;

namespace zorvan3DView {

class IViewport;

class OverlayNumbers {
public:
    // Needs a current context.
    OverlayNumbers(QOpenGLFunctions* gl, const QColor& textColor, const QColor& outlineColor,
                   const QString& glyphs);

    // The decimal n beside the window point (x, y), device pixels, y down from the top.
    void draw(const IViewport* viewport, unsigned long n, float x, float y) const;
    // Text of atlas characters with its cells' top edge at y, device pixels down from the top.
    void drawText(const IViewport* viewport, const QString& text, float x, float y) const;
    // The text's cells with their top-left corner at (x, y) in upward pixel space.
    void drawCells(const QString& text, float x, float y) const;

    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int advance() const { return advance_; }
    int glyphTop() const { return glyphTop_; }
    const Texture* texture() const { return texture_.get(); }

private:
    QString glyphs_;
    std::unique_ptr<Texture> texture_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int advance_ = 0;
    int glyphTop_ = 0;
};

}  // namespace zorvan3DView
