/*
 * Paints a text into a texture once and then draws that texture as a quad wherever it is wanted.
 * The constructor sizes the image from the font metrics, and draw converts a logical window
 * position to upward device pixels, so it expects the projection set by Overlay.
 */
#include "viewport/overlay_static_label.h"

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions>
#include <QPainter>

#include "viewport/renderable.h"

namespace zorvan3DView {

OverlayStaticLabel::OverlayStaticLabel(QOpenGLFunctions* gl, const QString& text, const QFont& font,
                                       const QColor& textColor, bool filled, const QColor& fillColor,
                                       const QColor&) {
    const QRect r = QFontMetrics(font).boundingRect(text);
    QImage image(r.width() + 10, r.height() + 10, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. The filled variant covers them all with its rectangle.
    if (!filled) {
        image.fill(Qt::transparent);
    }
    {
        QPainter painter(&image);
        painter.setPen(QPen(textColor, 1, Qt::SolidLine));
        if (filled) {
            painter.setBrush(QBrush(fillColor, Qt::SolidPattern));
            // One less in each direction, because the one-pixel pen adds a pixel.
            painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
        }
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    texture_ = std::make_unique<Texture>(gl, image);
}

void OverlayStaticLabel::draw(const IViewport* viewport, const Vector3<float>& p) const {
    if (p.z < 0.0f || !texture_) {
        return;
    }
    const float dpr = viewport->getDevicePixelRatio();
    const float height = viewport->getSizes().y;
    // Half the texture's size, scaled by the pixel ratio. A 40 x 20 texture at ratio 2 covers 40 x
    // 20 device pixels; at (100, 50) in a height of 600 its lower left corner is (180, 490).
    const float w = texture_->size().width() * dpr * 0.5f;
    const float h = texture_->size().height() * dpr * 0.5f;
    const float x = p.x * dpr - w / 2.0f;
    const float y = height - p.y * dpr - h / 2.0f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_->id());
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x, y);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x, y + h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + w, y + h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + w, y);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace zorvan3DView
