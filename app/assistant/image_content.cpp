/*
 * Writes a message's images and text as JSON content parts straight into the caller's writer, and
 * estimates their size so that the writer can be given an expected length. The style flag changes
 * only the image parts; the closing text part is the same for both.
 */
#include "assistant/image_content.h"

namespace graphassistant {

void imageContentParts(JsonWriter& writer, const ChatMessage& message, bool anthropicStyle) {
    for (const ImageAttachment& image : message.images) {
        writer.beginObject();
        if (anthropicStyle) {
            writer.key("source").beginObject();
            writer.key("data").base64({}, image.data);
            writer.key("media_type").text(image.mimeType);
            writer.key("type").text(QStringLiteral("base64"));
            writer.endObject();
            writer.key("type").text(QStringLiteral("image"));
        } else {
            // Here the media type has no field of its own and goes into the URL, as in
            // "data:image/png;base64," followed by the encoded bytes.
            const QByteArray prefix = "data:" + image.mimeType.toLatin1() + ";base64,";
            writer.key("image_url").beginObject();
            writer.key("url").base64(prefix, image.data);
            writer.endObject();
            writer.key("type").text(QStringLiteral("image_url"));
        }
        writer.endObject();
    }
    writer.beginObject();
    writer.key("text").text(message.content);
    writer.key("type").text(QStringLiteral("text"));
    writer.endObject();
}

void imageContent(JsonWriter& writer, const ChatMessage& message, bool anthropicStyle) {
    writer.beginArray();
    imageContentParts(writer, message, anthropicStyle);
    writer.endArray();
}

qsizetype imageContentSize(const ChatMessage& message) {
    constexpr qsizetype partOverhead = 128;
    // Three bytes per UTF-16 unit covers UTF-8 but not every JSON escape, so this is an estimate,
    // not an upper bound. Ten characters without images give 158.
    qsizetype size = message.content.size() * 3 + partOverhead;
    for (const ImageAttachment& image : message.images) {
        size += base64Size(image.data.size()) + partOverhead;
    }
    return size;
}

}  // namespace graphassistant
