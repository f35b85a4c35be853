/*
 * Paints the image in layers, each over the one before: a colour field written straight into the
 * pixels, then faint and strong grid lines, cell names and the axis marks. Positions and widths
 * derive from the size, with lower limits that keep lines and fonts usable in small images.
 */
#include "viewport/uv_grid_image.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace zorvan3DView {

namespace {

void fillColourField(QImage& image, int size) {
    for (int y = 0; y < size; ++y) {
        auto* row = image.scanLine(y);
        // Rows run downwards while v runs upwards, so the top row has v near 1 and gets the
        // brightest, palest colours.
        const double v = 1.0 - (y + 0.5) / size;
        const double saturation = 0.9 - 0.35 * v;
        const int cy = (10 * y) / size;
        for (int x = 0; x < size; ++x) {
            // Hue stops at 300 degrees, so the right edge ends in magenta instead of returning to
            // the red of the left.
            const double hue = ((x + 0.5) / size * 300.0) / 360.0;
            const int cx = (10 * x) / size;
            const double value = ((cx + cy) % 2 == 0 ? 1.0 : 0.82) * (0.45 + 0.55 * v);
            const QColor colour = QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation),
                                                   static_cast<float>(value), 1.0f);
            row[4 * x] = static_cast<uchar>(colour.red());
            row[4 * x + 1] = static_cast<uchar>(colour.green());
            row[4 * x + 2] = static_cast<uchar>(colour.blue());
            row[4 * x + 3] = 255;
        }
    }
}

QPen linePen(const QColor& colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QFont labelFont(int pixelSize) {
    QFont font("Arial");
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

}  // namespace

QImage makeUVGridImage(int size) {
    QImage image(size, size, QImage::Format_RGBA8888);
    fillColourField(image, size);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Multiplying before dividing spreads the rounding: at size 1024 the cells are 102 or 103
    // pixels wide and the last edge is exactly 1024.
    auto a = [size](int k) {
        return (k * size) / 10;
    };

    painter.setPen(linePen(QColor(0, 0, 0, 60), std::max(1, size / 1024)));
    for (int k = 0; k <= 9; ++k) {
        const int p = k == 0 ? size / 20 : (a(k) + a(k + 1)) / 2;
        painter.drawLine(p, 0, p, size);
        painter.drawLine(0, p, size, p);
    }

    painter.setPen(linePen(QColor(0, 0, 0, 200), std::max(1, size / 256)));
    for (int k = 0; k <= 10; ++k) {
        // The last edge lies one past the final pixel, so it is pulled back inside.
        const int q = std::min(size - 1, a(k));
        painter.drawLine(q, 0, q, size);
        painter.drawLine(0, q, size, q);
    }

    painter.setFont(labelFont((3 * (size / 10)) / 10));
    const int offset = std::max(1, size / 512);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const QString text = QString(QChar('A' + i)) + QString::number(j);
            // Row numbers count from the bottom, so A0 is the lower left cell. The corner points
            // belong to the rectangle, hence the -1.
            const QRect cell(QPoint(a(i), a(9 - j)), QPoint(a(i + 1) - 1, a(10 - j) - 1));
            // A dark copy, slightly offset, goes first to keep the white name readable on bright
            // cells.
            painter.setPen(QColor(0, 0, 0, 140));
            painter.drawText(cell.translated(offset, offset), Qt::AlignCenter, text);
            painter.setPen(QColor(255, 255, 255, 230));
            painter.drawText(cell, Qt::AlignCenter, text);
        }
    }

    painter.setPen(linePen(QColor(255, 255, 255, 230), std::max(1, size / 340)));
    const int m = size / 80;
    const int length = size / 30;
    painter.drawLine(m, size - m, m + length, size - m);
    painter.drawLine(m, size - m, m, size - m - length);
    painter.setFont(labelFont(size / 70));
    painter.drawText(QPoint(m + length + 2, size - m + size / 200), "U");
    painter.drawText(QPoint(m - size / 200, size - m - length - 4), "V");
    painter.end();
    return image;
}

}  // namespace zorvan3DView
