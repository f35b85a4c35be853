/*
 * Prepares what a command-line client is started with and filters what it prints on failure.
 * Program lookup, model check and environment come before the start, the JSON line is its standard
 * input, and StderrTail collects error output whose text passes through redactCredentials before
 * it is shown. The free functions keep no state between calls; a StderrTail belongs to one stream.
 */
#include "assistant/cli_process.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

#include "assistant/conversation_request.h"
#include "assistant/image_content.h"

namespace graphassistant {

namespace {

bool isExecutableFile(const QString& path) {
    // The isFile test matters because directories usually carry execute permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool isValueEnd(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(',') ||
           c == QLatin1Char(';') || c == QLatin1Char('&');
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Whether the name that ends just before `end` ends in one of the credential words.
bool endsWithCredentialName(const QString& text, qsizetype end) {
    static const QStringList words = {QStringLiteral("key"), QStringLiteral("token"),
                                      QStringLiteral("secret"), QStringLiteral("password")};
    const QStringView before = QStringView(text).left(end);
    for (const QString& word : words) {
        // Compares the end of the name and ignores case, so OPENAI_API_KEY and authToken match,
        // and so does a harmless word like "monkey".
        if (before.endsWith(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The end of the value starting at `begin` (a run of characters up to white space, a
// quote or a list separator).
qsizetype valueEnd(const QString& text, qsizetype begin) {
    qsizetype end = begin;
    while (end < text.size() && !isValueEnd(text[end])) {
        ++end;
    }
    return end;
}

}  // namespace

QProcessEnvironment childProcessEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"OPENAI_API_KEY", "CODEX_API_KEY", "ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "CLAUDECODE"}) {
        // Removed from this copy; the application's own environment keeps them.
        environment.remove(QLatin1String(name));
    }
    return environment;
}

QByteArray streamJsonLine(const QList<ChatMessage>& messages) {
    // An estimate of the final size: 128 for the enclosing object, then each message's content,
    // its role and the line feed between them.
    qsizetype expected = 128;
    for (const ChatMessage& message : messages) {
        expected += imageContentSize(message) + message.role.size() + 1;
    }
    JsonWriter writer(expected);
    writer.beginObject().key("message").beginObject().key("content").beginArray();
    for (const ChatMessage& message : messages) {
        // The whole conversation becomes one user message, so the role has to be written into the
        // text to tell the speakers apart.
        ChatMessage labelled{message.role, message.role + QLatin1Char('\n') + message.content, {}};
        if (message.images.isEmpty()) {
            writer.beginObject();
            writer.key("text").text(labelled.content);
            writer.key("type").text(QStringLiteral("text"));
            writer.endObject();
            continue;
        }
        labelled.images = message.images;
        imageContentParts(writer, labelled, true);
    }
    writer.endArray().key("role").text(QStringLiteral("user")).endObject();
    writer.key("parent_tool_use_id").null();
    writer.key("type").text(QStringLiteral("user"));
    writer.endObject();
    QByteArray line = writer.take();
    // The reader takes one message per line, so the line feed completes it.
    line.append('\n');
    return line;
}

void writeJsonLine(QIODevice* device, const QJsonObject& object) {
    device->write(compactJson(object) + '\n');
}

QString resolveClientProgram(const QString& program) {
    // A slash marks a path, which is not searched for: "./codex" gives an empty result even when
    // the file exists.
    if (program.contains(QLatin1Char('/'))) {
        return QDir::isAbsolutePath(program) && isExecutableFile(program) ? QDir::cleanPath(program)
                                                                          : QString();
    }
    if (program.isEmpty()) {
        return {};
    }
    const QStringList entries = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        // Skips entries such as ".", whose meaning depends on the current directory. For PATH
        // "/usr/bin:.:/opt/bin" and "codex", /usr/bin/codex and then /opt/bin/codex are tried, and
        // the first executable file wins.
        if (!QDir::isAbsolutePath(entry)) {
            continue;
        }
        const QString candidate = QDir(entry).filePath(program);
        if (isExecutableFile(candidate)) {
            return QDir::cleanPath(candidate);
        }
    }
    return {};
}

bool isAcceptableModelId(const QString& model) {
    if (model.startsWith(QLatin1Char('-'))) {
        return false;
    }
    for (const QChar c : model) {
        // The format category catches invisible characters, such as a zero-width space, that
        // isSpace() does not.
        const QChar::Category category = c.category();
        if (c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

void StderrTail::append(const QByteArray& more) {
    bytes.append(more);
    if (bytes.size() > keptBytes) {
        // Drops the oldest bytes. With 65000 kept and 1000 added, 66000 - 65536 = 464 go from the
        // front.
        bytes.remove(0, bytes.size() - keptBytes);
    }
}

QString StderrTail::text(qsizetype characters) const {
    // Redaction comes before the cut. The other way round, the cut could remove a name and leave
    // its value unmasked.
    const QString redacted = redactCredentials(QString::fromUtf8(bytes));
    return redacted.size() > characters ? redacted.right(characters) : redacted;
}

// Copies the text in one pass and puts a marker in place of each value it recognises. For
// api_key="abc123" the "=" finds api_key behind it, the opening quote is copied, abc123 is
// replaced up to the closing quote, and the result is api_key="[redacted]".
QString redactCredentials(const QString& text) {
    static const QString marker = QStringLiteral("[redacted]");
    static const QString bearer = QStringLiteral("Bearer ");
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Case-sensitive, and needs no separator in front. The word runs to the next white space,
        // so commas and quotes inside it are masked as well.
        if (c == QLatin1Char('B') && QStringView(text).mid(i).startsWith(bearer)) {
            qsizetype begin = i + bearer.size();
            while (begin < text.size() && text[begin].isSpace()) {
                ++begin;
            }
            qsizetype end = begin;
            while (end < text.size() && !text[end].isSpace()) {
                ++end;
            }
            out += QStringView(text).mid(i, begin - i);
            if (end > begin) {
                out += marker;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char(':') || c == QLatin1Char('=')) {
            // The name may be quoted and spaced before the separator, the value after it.
            qsizetype nameEnd = out.size();
            // Looks back in the output, which at this point ends with the text before the
            // separator. In "token": "abc" the closing quote is stepped over to reach the name.
            while (nameEnd > 0 && (out[nameEnd - 1] == QLatin1Char(' ') || isQuote(out[nameEnd - 1]))) {
                --nameEnd;
            }
            const bool credential =
                nameEnd > 0 && isNameChar(out[nameEnd - 1]) && endsWithCredentialName(out, nameEnd);
            out += c;
            ++i;
            if (!credential) {
                continue;
            }
            qsizetype begin = i;
            while (begin < text.size() && (text[begin] == QLatin1Char(' ') || isQuote(text[begin]))) {
                ++begin;
            }
            const qsizetype end = valueEnd(text, begin);
            out += QStringView(text).mid(i, begin - i);
            // An empty value gets no marker, so "key=" stays as it is.
            if (end > begin) {
                out += marker;
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace graphassistant
