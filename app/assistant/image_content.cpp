#include "assistant/image_content.h"

#include <QJsonObject>

namespace graphassistant {

QJsonArray imageContent(const ChatMessage& message, bool anthropicStyle) {
    QJsonArray parts;
    for (const ImageAttachment& image : message.images) {
        const QString base64 = QString::fromLatin1(image.data.toBase64());
        if (anthropicStyle) {
            parts.append(QJsonObject{
                {"type", "image"},
                {"source",
                 QJsonObject{{"type", "base64"}, {"media_type", image.mimeType}, {"data", base64}}}});
        } else {
            const QString url = QStringLiteral("data:%1;base64,%2").arg(image.mimeType, base64);
            parts.append(QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", url}}}});
        }
    }
    parts.append(QJsonObject{{"type", "text"}, {"text", message.content}});
    return parts;
}

}  // namespace graphassistant
