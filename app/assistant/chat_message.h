// One message of an assistant conversation and the images that travel with it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace graphassistant {

struct ImageAttachment {
    QString name;
    QByteArray data;   // encoded image, at most 2 MiB
    QString mimeType;  // "image/png" or "image/jpeg"
    QImage thumbnail;
};

struct ChatMessage {
    QString role;  // "system", "user" or "assistant"
    QString content;
    QList<ImageAttachment> images;
};

}  // namespace graphassistant
