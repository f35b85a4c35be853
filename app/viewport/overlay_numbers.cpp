/*
 * Paints a set of characters side by side into one texture and draws strings from it as textured
 * quads. The constructor fixes the cell size and each glyph's place, draw and drawText convert
 * downward window positions to upward pixel space, and drawCells looks up every character. The
 * drawing expects the pixel projection that Overlay sets up.
 */
#include "viewport/overlay_numbers.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions>
#include <QPainter>
#include <cmath>

#include "viewport/renderable.h"

namespace zorvan3DView {

OverlayNumbers::OverlayNumbers(QOpenGLFunctions* gl, const QColor& textColor, const QColor& outlineColor,
                               const QString& glyphs)
    : glyphs_(glyphs) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(15);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(font);
    // The two extra pixels make room for the outline on both sides.
    cellWidth_ = metrics.horizontalAdvance(QLatin1Char('0')) + 2;
    cellHeight_ = metrics.height() + 2;
    advance_ = cellWidth_;
    // Cell row where the digits' outline begins: with ascent 14 and a tight top of -11 it is 3.
    glyphTop_ = metrics.ascent() + metrics.tightBoundingRect(QStringLiteral("0123456789")).top();

    QImage image(cellWidth_ * static_cast<int>(glyphs_.size()), cellHeight_, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        const int a = metrics.ascent();
        // The eight neighbours of (1, 1), where the glyph itself is painted last, on top of its
        // outline.
        static const int outline[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
        for (int k = 0; k < glyphs_.size(); ++k) {
            const int x0 = cellWidth_ * k;
            const QString glyph(glyphs_[k]);
            painter.setPen(outlineColor);
            for (const auto& offset : outline) {
                painter.drawText(x0 + offset[0], a + offset[1], glyph);
            }
            painter.setPen(textColor);
            painter.drawText(x0 + 1, a + 1, glyph);
        }
    }
    texture_ = std::make_unique<Texture>(gl, image);
}

void OverlayNumbers::draw(const IViewport* viewport, unsigned long n, float x, float y) const {
    const float height = viewport->getSizes().y;
    // Places the outline's top 6 pixels below the point. With y = 100, glyphTop_ = 3 and height
    // 600, the cell's top is 103 down, or 497 up. Rounding keeps cells on whole pixels.
    drawCells(QString::number(n), std::round(x + 1.0f), std::round(height - (y + 6.0f - glyphTop_)));
}

void OverlayNumbers::drawText(const IViewport* viewport, const QString& text, float x, float y) const {
    const float height = viewport->getSizes().y;
    drawCells(text, std::round(x), std::round(height - y));
}

void OverlayNumbers::drawCells(const QString& text, float x, float y) const {
    if (!texture_) {
        return;
    }
    const float atlasWidth = static_cast<float>(texture_->size().width());
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_->id());
    glBegin(GL_QUADS);
    for (const QChar c : text) {
        const qsizetype g = glyphs_.indexOf(c);
        if (g >= 0) {
            // With 10 glyphs, index 3 covers 0.3 to 0.4 of the atlas width.
            const float u0 = cellWidth_ * g / atlasWidth;
            const float u1 = cellWidth_ * (g + 1) / atlasWidth;
            glTexCoord2f(u0, 1.0f);
            glVertex2f(x, y - cellHeight_);
            glTexCoord2f(u0, 0.0f);
            glVertex2f(x, y);
            glTexCoord2f(u1, 0.0f);
            glVertex2f(x + cellWidth_, y);
            glTexCoord2f(u1, 1.0f);
            glVertex2f(x + cellWidth_, y - cellHeight_);
        }
        // Also done for characters outside the atlas, which leave a blank cell.
        x += advance_;
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace zorvan3DView
