/*
 * Edits JSON as raw bytes: elements splits a container at its top-level commas, and the member
 * functions search, splice or rebuild on top of that split. The views they return point into the
 * caller's buffer, which must stay alive and unchanged while they are in use. Parsed Qt values are
 * built just where readArray or readObject is called, so the other paths keep number and string
 * spelling as written.
 */
#include "assistant/scene_json.h"

#include <QJsonDocument>

namespace graphassistant::scenejson {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// The trimmed bytes before the element's first colon; an empty view when it has none.
QByteArrayView keyText(QByteArrayView element, qsizetype& colon) {
    colon = element.indexOf(':');
    return colon < 0 ? QByteArrayView() : trimmed(element.first(colon));
}

// Removes the quotes by position, and a text too short to hold two quotes gives an empty name.
QByteArrayView keyName(QByteArrayView key) {
    return key.size() < 2 ? QByteArrayView() : key.sliced(1, key.size() - 2);
}

}  // namespace

// Tracks string state and nesting depth so that inner commas do not split. For {"a":[1,2],"b":3}
// the comma between 1 and 2 is at depth 1 and is passed over, which leaves the two elements
// "a":[1,2] and "b":3.
QList<QByteArrayView> elements(QByteArrayView text) {
    QList<QByteArrayView> result;
    const QByteArrayView whole = trimmed(text);
    if (whole.size() < 2) {
        return result;
    }
    // The outer brackets are dropped without looking at their kind, which lets one scanner serve
    // objects and arrays.
    const QByteArrayView inner = whole.sliced(1, whole.size() - 2);
    bool inString = false;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            result.append(trimmed(inner.sliced(start, i - start)));
            start = i + 1;
        }
    }
    const QByteArrayView last = trimmed(inner.sliced(std::min(start, inner.size())));
    // A blank remainder adds nothing, so {} and [] give an empty list.
    if (!last.isEmpty()) {
        result.append(last);
    }
    return result;
}

QByteArrayView field(QByteArrayView object, QByteArrayView name) {
    for (const QByteArrayView element : elements(object)) {
        qsizetype colon = -1;
        const QByteArrayView key = keyText(element, colon);
        // The two extra bytes are the key's quotes. Names are compared as raw bytes, so a key
        // written with escapes does not match its plain spelling.
        if (colon < 0 || key.size() != name.size() + 2 || key.sliced(1, name.size()) != name) {
            continue;
        }
        return trimmed(element.sliced(colon + 1));
    }
    return {};
}

QByteArray setField(QByteArrayView object, QByteArrayView name, const QByteArray& value) {
    const QByteArrayView current = field(object, name);
    if (!current.isEmpty()) {
        // The offset comes from subtracting pointers, which works because field returns a view
        // into this same object and not a copy.
        const qsizetype at = current.data() - object.data();
        QByteArray result;
        result.reserve(object.size() - current.size() + value.size());
        result.append(object.first(at));
        result.append(value);
        result.append(object.sliced(at + current.size()));
        return result;
    }
    const QByteArrayView whole = trimmed(object);
    QByteArray result;
    result.reserve(whole.size() + name.size() + value.size() + 5);
    // Leaves the closing brace off so the member can be added before it: {"b":2} becomes
    // {"b":2,"a":1}, while {} becomes {"a":1} without a comma. The name is written unescaped, so
    // it must need no escaping.
    result.append(whole.first(std::max<qsizetype>(whole.size() - 1, 0)));
    if (!elements(whole).isEmpty()) {
        result.append(',');
    }
    result.append('"');
    result.append(name);
    result.append("\":");
    result.append(value);
    result.append('}');
    return result;
}

QJsonArray readArray(QByteArrayView text) {
    return QJsonDocument::fromJson(text.toByteArray()).array();
}

QJsonObject readObject(QByteArrayView text) {
    return QJsonDocument::fromJson(text.toByteArray()).object();
}

QString pathOf(QByteArrayView node) {
    const QByteArrayView value = field(node, "path");
    // A plain string needs no parser: its bytes between the quotes are the text.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"' && !value.contains('\\')) {
        return QString::fromUtf8(value.sliced(1, value.size() - 2));
    }
    // With escapes, or a value that is not a string, the parser decides. The brackets are needed
    // because the value is not a document of its own, and a missing path yields [] and so a null
    // string.
    QByteArray text;
    text.reserve(value.size() + 2);
    text.append('[');
    text.append(value);
    text.append(']');
    const QJsonArray array = readArray(text);
    return array.isEmpty() ? QString() : array.first().toString();
}

// Takes fields by value because entries are erased as they are used, and what is left over gets
// appended. With a empty and c set to 3, {"a":1,"b":2} becomes {"b":2,"c":3}.
QByteArray patchFields(QByteArrayView object, QMap<QByteArray, QByteArray> fields) {
    QByteArray result;
    result.reserve(object.size() + 16);
    result.append('{');
    const auto write = [&result](QByteArrayView text) {
        // A size above 1 means something already follows the opening brace.
        if (result.size() > 1) {
            result.append(',');
        }
        result.append(text);
    };
    for (const QByteArrayView element : elements(object)) {
        qsizetype colon = -1;
        const QByteArrayView key = keyText(element, colon);
        if (element.isEmpty() || colon < 0) {
            continue;
        }
        const auto entry = fields.find(keyName(key).toByteArray());
        if (entry == fields.end()) {
            write(element);
            continue;
        }
        const QByteArray value = entry.value();
        // The value was copied first because erasing invalidates the iterator. Without the erase,
        // the closing loop would write this member a second time.
        fields.erase(entry);
        if (!value.isEmpty()) {
            write(key);
            result.append(':');
            result.append(value);
        }
    }
    for (auto entry = fields.cbegin(); entry != fields.cend(); ++entry) {
        // Removing a member the object does not have needs no output.
        if (entry.value().isEmpty()) {
            continue;
        }
        write("\"");
        result.append(entry.key());
        result.append("\":");
        result.append(entry.value());
    }
    result.append('}');
    return result;
}

}  // namespace graphassistant::scenejson
