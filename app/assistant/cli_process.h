// What the command-line model clients are started with and how their output is read:
// the program, the environment without API keys, JSON lines on standard input and the
// kept, redacted tail of standard error.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include "assistant/chat_message.h"

class QIODevice;

namespace graphassistant {

inline constexpr qint64 cliOutputLimit = 2097152;

// The application's environment without the five variables that carry service keys or
// mark a nested client session.
QProcessEnvironment childProcessEnvironment();
void writeJsonLine(QIODevice* device, const QJsonObject& object);
// Claude Code's stream-json input: one line holding a user message whose content is every
// message of the request, each as its role, a line feed and its text, after its images.
QByteArray streamJsonLine(const QList<ChatMessage>& messages);
// The absolute path of an executable regular file: a name without "/" is looked up in the
// absolute entries of PATH only, a path with "/" must itself be absolute. Empty when none.
QString resolveClientProgram(const QString& program);
// An empty model or one that neither starts with "-" nor holds white space, control or
// format characters.
bool isAcceptableModelId(const QString& model);

// Keeps the last 64 KiB of a stream as it arrives.
class StderrTail {
public:
    static constexpr qsizetype keptBytes = 65536;

    void append(const QByteArray& bytes);
    // The last `characters` characters after credentials were replaced by "[redacted]":
    // the word after "Bearer " and the value after ":" or "=" of a name ending in key,
    // token, secret or password.
    QString text(qsizetype characters) const;

private:
    QByteArray bytes;
};

QString redactCredentials(const QString& text);

}  // namespace graphassistant
