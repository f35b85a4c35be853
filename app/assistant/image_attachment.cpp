/*
 * Turns a decoded image into bytes small enough to send, plus a small picture for display.
 * prepareReader lowers the decoding size where the reader knows it in advance, and
 * encodeAttachment enforces the same side limit on whatever image it gets. It then tries PNG and
 * falls back to JPEG at falling quality until one result fits the byte limit. The other functions
 * decide which files and formats are offered for this.
 */
#include "assistant/image_attachment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>

namespace graphassistant {

namespace {

const QSize sideBox(attachmentSide, attachmentSide);

QImage drawnOnto(const QImage& image, QImage::Format format, const QColor& background) {
    QImage canvas(image.size(), format);
    canvas.fill(background);
    QPainter painter(&canvas);
    // Pixel for pixel, whatever device pixel ratio the image carries.
    painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
    return canvas;
}

// The encoded bytes, or nothing when the encoder fails or passes the size limit.
std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image) || bytes.size() > attachmentBytes) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

QSize fitWithin(const QSize& size, const QSize& box) {
    // Integer scaling can round a thin side to zero: 5000 x 1 in a 2048 box gives 2048 x 0, raised
    // here to 2048 x 1. Smaller sizes are enlarged to the box, so callers that only want to shrink
    // compare the sides first.
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool isVectorFormat(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

QByteArrayList rasterFormats() {
    QByteArrayList formats;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (!isVectorFormat(format)) {
            formats.append(format);
        }
    }
    return formats;
}

bool isAttachableUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    // Judged by the file name alone; the file is not opened, so reading it can still fail later.
    const QByteArray suffix = QFileInfo(url.toLocalFile()).suffix().toLower().toLatin1();
    return !isVectorFormat(suffix) && QImageReader::supportedImageFormats().contains(suffix);
}

void prepareReader(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // An unknown size is reported as -1 x -1 and leaves the reader unchanged; encodeAttachment
    // then scales after decoding. The box is square, so the result still fits when the orientation
    // turns it by 90 degrees.
    if (stored.width() >= 0 && stored.height() >= 0 &&
        (stored.width() > attachmentSide || stored.height() > attachmentSide)) {
        reader.setScaledSize(fitWithin(stored, sideBox));
    }
}

std::optional<ImageAttachment> encodeAttachment(const QImage& image, const QString& name) {
    QImage scaled = image;
    if (image.width() > attachmentSide || image.height() > attachmentSide) {
        scaled =
            image.scaled(fitWithin(image.size(), sideBox), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage working = drawnOnto(scaled, QImage::Format_ARGB32_Premultiplied, Qt::transparent);
    scaled = {};
    QString mimeType = QStringLiteral("image/png");
    std::optional<QByteArray> data = encoded(working, "png", -1);
    if (!data) {
        // JPEG has no alpha channel, so transparent areas are put on white before encoding.
        const QImage flat = drawnOnto(working, QImage::Format_RGB32, Qt::white);
        for (const int quality : {85, 65}) {
            data = encoded(flat, "jpeg", quality);
            if (data) {
                break;
            }
        }
        if (!data) {
            return std::nullopt;
        }
        working = flat;
        mimeType = QStringLiteral("image/jpeg");
    }
    // Taken from the version that was encoded, so it shows the white background when JPEG was
    // used. A 2048 x 1024 image gives 144 x 72.
    const QImage thumbnail = working.scaled(fitWithin(working.size(), thumbnailBox), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
    return ImageAttachment{name, *data, mimeType, thumbnail};
}

}  // namespace graphassistant
