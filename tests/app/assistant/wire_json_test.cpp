// Request bodies written straight into one buffer, compared with what a tree of Qt JSON
// values gives for the same request.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/assistant/support/assistant_test_support.h"
#include "assistant/http_wire.h"
#include "assistant/wire_json.h"

using namespace graphassistant;

namespace {

// The body as a tree of Qt JSON values, the reference for the written one.
QByteArray treeBody(const QList<ChatMessage>& messages, bool anthropic, const QString& model) {
    QJsonObject body{{"model", model}};
    QJsonArray wire;
    for (const ChatMessage& message : messages) {
        if (anthropic && message.role == "system") {
            body.insert("system", message.content);
            continue;
        }
        if (message.images.isEmpty()) {
            wire.append(QJsonObject{{"role", message.role}, {"content", message.content}});
            continue;
        }
        QJsonArray parts;
        for (const ImageAttachment& image : message.images) {
            const QString base64 = QString::fromLatin1(image.data.toBase64());
            parts.append(anthropic
                             ? QJsonObject{{"type", "image"},
                                           {"source", QJsonObject{{"type", "base64"},
                                                                  {"media_type", image.mimeType},
                                                                  {"data", base64}}}}
                             : QJsonObject{{"type", "image_url"},
                                           {"image_url", QJsonObject{{"url", "data:" + image.mimeType +
                                                                                 ";base64," + base64}}}});
        }
        parts.append(QJsonObject{{"type", "text"}, {"text", message.content}});
        wire.append(QJsonObject{{"role", message.role}, {"content", parts}});
    }
    body.insert("messages", wire);
    if (anthropic) {
        body.insert("max_tokens", 8192);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray bytesOf(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char((i * 131 + seed * 17) ^ (i >> 3));
    }
    return bytes;
}

}  // namespace

TEST(WireJson, TextsAreEscapedAsQtEscapesThem) {
    const QString texts[] = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "controls \b\f\n\r\t and \x01\x1f\x7f",
        QString::fromUtf8("umlauts äöü, dash – and 😀"),
        QString(QChar(0xd800)) + "lone high, lone low " + QString(QChar(0xdc00)),
        QString(QChar(0xfffe)) + QString(QChar(0)),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        JsonWriter writer(0);
        writer.beginObject()
            .key("a")
            .text(text)
            .key("b")
            .beginArray()
            .text(text)
            .null()
            .number(-3)
            .endArray();
        writer.endObject();
        const QJsonObject tree{{"a", text}, {"b", QJsonArray{text, QJsonValue::Null, -3}}};
        EXPECT_EQ(writer.take(), QJsonDocument(tree).toJson(QJsonDocument::Compact));
    }
}

TEST(WireJson, Base64InPlaceMatchesQt) {
    for (qsizetype size = 0; size < 12; ++size) {
        SCOPED_TRACE(size);
        const QByteArray data = bytesOf(size, int(size));
        JsonWriter writer(0);
        writer.beginArray().base64("p:", data).endArray();
        EXPECT_EQ(writer.take(), "[\"p:" + data.toBase64() + "\"]");
        EXPECT_EQ(base64Size(size), data.toBase64().size());
    }
}

TEST(WireJson, BodiesMatchTheTreeOfValues) {
    const ImageAttachment png{"a.png", bytesOf(3001, 1), "image/png", {}};
    const ImageAttachment jpeg{"b.jpg", bytesOf(2000, 2), "image/jpeg", {}};
    const QList<ChatMessage> cases[] = {
        {{"user", "hi", {}}},
        {{"system", "rules \"quoted\"\n", {}},
         {"user", "look", {png, jpeg}},
         {"assistant", "{\"nodes\":[]}", {}},
         {"user", "", {jpeg}}},
        {{"user", QString::fromUtf8("ünïcode"), {png}}, {"system", "late", {}}},
    };
    for (const QList<ChatMessage>& messages : cases) {
        for (const bool anthropic : {false, true}) {
            SCOPED_TRACE(anthropic);
            EXPECT_EQ(httpRequestBody(messages, anthropic ? WireStyle::Anthropic : WireStyle::OpenAi, "m-1"),
                      treeBody(messages, anthropic, "m-1"));
        }
    }
}
