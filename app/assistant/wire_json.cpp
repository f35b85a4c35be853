/*
 * Builds compact JSON by appending to one byte buffer. Keys and values pass through beginValue,
 * which alone places commas, guided by a stack with one flag for each open container and a mark
 * that a key was just written. Callers must balance begin and end calls and follow each key with
 * one value.
 */
#include "assistant/wire_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace graphassistant {

namespace {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and one or two left over are padded with '='. A single byte
// 0xFF gives the six-bit values 63 and 48, so "/w==".
void appendBase64(QByteArray& out, const QByteArray& data) {
    const qsizetype start = out.size();
    // The room is made before the pointers are taken, because resize may move the buffer.
    out.resize(start + base64Size(data.size()));
    auto* to = reinterpret_cast<unsigned char*>(out.data() + start);
    const auto* from = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype whole = data.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3) {
        const unsigned triple = unsigned(from[i]) << 16 | unsigned(from[i + 1]) << 8 | from[i + 2];
        to[0] = base64Alphabet[triple >> 18];
        to[1] = base64Alphabet[(triple >> 12) & 63];
        to[2] = base64Alphabet[(triple >> 6) & 63];
        to[3] = base64Alphabet[triple & 63];
        to += 4;
    }
    const qsizetype rest = data.size() - whole;
    if (rest > 0) {
        const unsigned triple =
            unsigned(from[whole]) << 16 | (rest == 2 ? unsigned(from[whole + 1]) << 8 : 0);
        to[0] = base64Alphabet[triple >> 18];
        to[1] = base64Alphabet[(triple >> 12) & 63];
        to[2] = rest == 2 ? base64Alphabet[(triple >> 6) & 63] : '=';
        to[3] = '=';
    }
}

}  // namespace

qsizetype base64Size(qsizetype size) {
    return (size + 2) / 3 * 4;
}

JsonWriter::JsonWriter(qsizetype expectedSize) {
    out.reserve(expectedSize);
}

// For a second member, key() gets the comma here and then sets afterKey; the member's value clears
// that mark and adds no comma. At the top level no comma is written, so one value is expected
// there.
void JsonWriter::beginValue() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!filled.isEmpty()) {
        if (filled.last()) {
            out.append(',');
        }
        filled.last() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    beginValue();
    out.append('{');
    // Pushed after beginValue, which must mark the parent and not the new container.
    filled.append(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    filled.removeLast();
    out.append('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beginValue();
    out.append('[');
    filled.append(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    filled.removeLast();
    out.append(']');
    return *this;
}

JsonWriter& JsonWriter::key(const char* name) {
    beginValue();
    out.append('"').append(name).append("\":");
    afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::text(const QString& value) {
    beginValue();
    // QJsonDocument's own escaping, taken from between the brackets of a one-text array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(array.constData() + 1, array.size() - 2);
    return *this;
}

JsonWriter& JsonWriter::base64(QByteArrayView prefix, const QByteArray& data) {
    beginValue();
    out.append('"').append(prefix);
    appendBase64(out, data);
    out.append('"');
    return *this;
}

JsonWriter& JsonWriter::number(int value) {
    beginValue();
    out.append(QByteArray::number(value));
    return *this;
}

JsonWriter& JsonWriter::null() {
    beginValue();
    out.append("null");
    return *this;
}

QByteArray JsonWriter::take() {
    // Moves the buffer out without resetting the nesting state, so this is meant as the last call
    // on a writer.
    return std::move(out);
}

}  // namespace graphassistant
