// Compact JSON written straight into one buffer, for request bodies that carry images:
// no tree of JSON values is built, and image data is encoded as Base64 in place. Members
// are written in the order given; callers give them in ascending key order, as
// QJsonDocument writes them. Texts are escaped exactly as QJsonDocument escapes them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace graphassistant {

class JsonWriter {
public:
    explicit JsonWriter(qsizetype expectedSize);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // A member name that needs no escapes.
    JsonWriter& key(const char* name);
    JsonWriter& text(const QString& value);
    // A text of `prefix` followed by the standard Base64 of `data`.
    JsonWriter& base64(QByteArrayView prefix, const QByteArray& data);
    JsonWriter& number(int value);
    JsonWriter& null();
    QByteArray take();

private:
    void beginValue();

    QByteArray out;
    // Per open container: whether an element was written.
    QList<bool> filled;
    bool afterKey = false;
};

// Bytes of the standard Base64 text of `size` bytes.
qsizetype base64Size(qsizetype size);

}  // namespace graphassistant
