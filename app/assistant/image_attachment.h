// Preparing images for a message: read upright and at most 2048 pixels a side, encoded as
// PNG or, when that passes 2 MiB, as JPEG on white, with a thumbnail for display.
#pragma once

#include <QByteArrayList>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "assistant/chat_message.h"

class QImageReader;
class QUrl;

namespace graphassistant {

inline constexpr int attachmentsPerMessage = 4;
inline constexpr int attachmentSide = 2048;
inline constexpr qsizetype attachmentBytes = 2097152;
inline const QSize thumbnailBox(144, 106);

// The size that fits `box` with the aspect ratio kept, neither side below 1.
QSize fitWithin(const QSize& size, const QSize& box);
bool isVectorFormat(const QByteArray& format);
// The formats the image reader supports, in its order, without the vector ones.
QByteArrayList rasterFormats();
// A local file whose suffix names a raster format of the reader.
bool isAttachableUrl(const QUrl& url);
// Applies the stored orientation and, when the stored size passes 2048 on a side, asks the
// reader to decode at the reduced size.
void prepareReader(QImageReader& reader);
// The encoded image and its thumbnail, or nothing when no encoding fits in 2 MiB.
std::optional<ImageAttachment> encodeAttachment(const QImage& image, const QString& name);

}  // namespace graphassistant
