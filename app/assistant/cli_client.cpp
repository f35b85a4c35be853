/*
 * Turns a conversation into one run of a command-line client and its output back into an answer.
 * requestCli does all preparation that can fail, then starts a QProcess whose signals lead to
 * startFailed, guardSize or finished. The shared state is `process`, which names the request in
 * flight: handlers ignore signals from another process and clear it before they report, so a
 * callback may start the next request. requestCli replaces `process` without ending the old one,
 * so a caller must cancel or wait for the earlier request first.
 */
#include "assistant/cli_client.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>

#include "assistant/image_content.h"

namespace graphassistant {

namespace {

// Limits how much of the redacted error output is shown when a client fails without a message of
// its own.
constexpr qsizetype stderrTailCharacters = 1200;
// How long destruction waits for a killed client to end.
constexpr int killWaitMs = 1000;

// Options before "exec" belong to codex itself and those after it to the subcommand, so a new
// option must go on the right side. requestCli appends the model, the images and the "-" behind
// these.
const QStringList& codexArguments() {
    static const QStringList arguments = {"--ask-for-approval",
                                          "never",
                                          "--disable",
                                          "shell_tool",
                                          "-c",
                                          "web_search=disabled",
                                          "-c",
                                          "cli_auth_credentials_store=auto",
                                          "exec",
                                          "--ephemeral",
                                          "--ignore-user-config",
                                          "--sandbox",
                                          "read-only",
                                          "--skip-git-repo-check",
                                          "--color",
                                          "never"};
    return arguments;
}

// "--print" selects the mode that answers once and exits, which the output formats added by
// claudeInput depend on.
const QStringList& claudeArguments() {
    static const QStringList arguments = {"--safe-mode",       "--print", "--no-session-persistence",
                                          "--tools",           "",        "--strict-mcp-config",
                                          "--disallowedTools", "mcp__*"};
    return arguments;
}

// What goes to the client: its arguments after the fixed ones and its standard input.
struct CliInput {
    // Placed after the fixed arguments and the optional "--model" pair.
    QStringList arguments;
    QByteArray standardInput;
    // Tells resultObject to search the output line by line instead of parsing it as one object.
    bool streamJson = false;
    // When not empty, the request is reported as failed and no process is created.
    QString error;
};

// Flattens the conversation into one text, each message as its role, a line feed and its content,
// and writes the images as files into `dir`. The directory must outlive the client, which reads
// the files by path.
CliInput codexInput(const QList<ChatMessage>& messages, const QTemporaryDir& dir) {
    CliInput input;
    QString prompt;
    int number = 0;
    for (const ChatMessage& message : messages) {
        prompt += message.role + QLatin1Char('\n') + message.content + QLatin1Char('\n');
        for (const ImageAttachment& image : message.images) {
            // Counts across the whole conversation, so file names do not collide: messages with
            // one and two images give image-1, image-2 and image-3. The marker added to the prompt
            // carries the same number.
            ++number;
            const QString suffix = image.mimeType == QLatin1String("image/png") ? "png" : "jpg";
            const QString path =
                dir.filePath(QStringLiteral("image-%1.%2").arg(QString::number(number), suffix));
            QFile file(path);
            // A short write counts as a failure too, so the client is not started on a truncated
            // image. The file is closed at the end of each turn of the loop, before the client
            // starts.
            if (!file.open(QIODevice::WriteOnly) || file.write(image.data) != image.data.size()) {
                input.error = QObject::tr("Could not prepare %1 for the AI client.").arg(image.name);
                return input;
            }
            input.arguments << "--image" << path;
            prompt += QStringLiteral("[Image %1: %2]\n").arg(QString::number(number), image.name);
        }
        prompt += QLatin1Char('\n');
    }
    // Makes codex read the prompt from standard input, which keeps long conversations off the
    // command line.
    input.arguments << "-";
    input.standardInput = prompt.toUtf8();
    return input;
}

// Plain text input has no place for images, so a single image anywhere switches the whole
// conversation to stream-json. Without images the role-labelled text is sent and one JSON object
// is expected back.
CliInput claudeInput(const QList<ChatMessage>& messages) {
    CliInput input;
    const bool anyImage = std::any_of(messages.begin(), messages.end(),
                                      [](const ChatMessage& m) { return !m.images.isEmpty(); });
    if (!anyImage) {
        QString prompt;
        for (const ChatMessage& message : messages) {
            prompt += message.role + QLatin1Char('\n') + message.content + QStringLiteral("\n\n");
        }
        input.arguments << "--output-format"
                        << "json";
        input.standardInput = prompt.toUtf8();
        return input;
    }
    input.streamJson = true;
    // With "--print", Claude Code accepts stream-json output just together with "--verbose".
    input.arguments << "--input-format"
                    << "stream-json"
                    << "--output-format"
                    << "stream-json"
                    << "--verbose";
    input.standardInput = streamJsonLine(messages);
    return input;
}

// The last "result" object of stream-json lines, the whole output's object for JSON
// output, and an empty object for plain text.
QJsonObject resultObject(const QByteArray& output, bool codex, bool streamJson) {
    if (codex) {
        return {};
    }
    if (!streamJson) {
        return QJsonDocument::fromJson(output).object();
    }
    QJsonObject result;
    for (const QByteArray& line : output.split('\n')) {
        // Blank lines and lines that are not JSON parse to an empty object and so fail the type
        // test.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("type").toString() == QLatin1String("result")) {
            result = object;
        }
    }
    return result;
}

}  // namespace

CliClient::CliClient(QObject* parent) : QObject(parent) {}

CliClient::~CliClient() {
    // The client in flight and any cancelled one not yet finished.
    for (QProcess* running : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (running->state() != QProcess::NotRunning) {
            // Must come before the wait: waitForFinished can emit finished, which would otherwise
            // call back into an object that is being destroyed.
            running->disconnect(this);
            running->kill();
            running->waitForFinished(killWaitMs);
        }
    }
}

// Everything that can fail beforehand comes before the QProcess is created, so a failed
// preparation leaves `process` as it was.
void CliClient::requestCli(const QList<ChatMessage>& messages, const ProviderProfile& profile) {
    const bool codex = profile.provider == codexProvider;
    const QString program = resolveClientProgram(
        profile.cliPath.isEmpty() ? defaultCliProgram(profile.provider) : profile.cliPath);
    if (program.isEmpty()) {
        fail(tr("Could not start the AI client. Check the executable path in Connections."));
        return;
    }
    // The model travels as an argument of its own; one that starts with "-" could be taken for an
    // option.
    if (!isAcceptableModelId(profile.model)) {
        fail(
            tr("The model ID cannot start with \"-\" or contain spaces or control characters. Change it in "
               "Connections."));
        return;
    }
    // Shared so that the lambda on the destroyed signal can hold it. On an early return the last
    // reference goes and the directory is removed.
    auto dir = std::make_shared<QTemporaryDir>(QDir(QDir::tempPath()).filePath("zorvan-ai-XXXXXX"));
    if (!dir->isValid()) {
        fail(tr("Could not create a temporary directory for the AI client."));
        return;
    }
    // A copy, so the appends below do not alter the static lists.
    QStringList arguments = codex ? codexArguments() : claudeArguments();
    if (!profile.model.isEmpty()) {
        arguments << "--model" << profile.model;
    }
    const CliInput input = codex ? codexInput(messages, *dir) : claudeInput(messages);
    if (!input.error.isEmpty()) {
        fail(input.error);
        return;
    }
    arguments += input.arguments;

    auto* started = new QProcess(this);
    // Set before start(), because startFailed ignores a process that is not the current one.
    process = started;
    started->setWorkingDirectory(dir->path());
    started->setProcessEnvironment(childProcessEnvironment());
    auto errors = std::make_shared<StderrTail>();
    // The directory, with the image files, lives as long as the process object.
    connect(started, &QObject::destroyed, [dir]() mutable { dir.reset(); });
    // The input is written once the client runs. Closing the write channel then signals the end of
    // input, without which a client that reads to the end would wait forever.
    connect(started, &QProcess::started, this, [started, bytes = input.standardInput] {
        started->write(bytes);
        started->closeWriteChannel();
    });
    connect(started, &QProcess::errorOccurred, this,
            [this, started](QProcess::ProcessError error) { startFailed(started, error); });
    // Standard output is left in the process buffer until the end, so bytesAvailable() measures
    // the whole output so far.
    connect(started, &QProcess::readyReadStandardOutput, this, [this, started] { guardSize(started); });
    connect(started, &QProcess::readyReadStandardError, this,
            [started, errors] { errors->append(started->readAllStandardError()); });
    connect(
        started, &QProcess::finished, this,
        [this, started, codex, streamJson = input.streamJson, errors](int code, QProcess::ExitStatus status) {
            finished(started, code, status, codex, streamJson, errors);
        });
    started->start(program, arguments, QIODevice::ReadWrite);
}

void CliClient::cancel() {
    if (!process) {
        return;
    }
    QProcess* cancelled = process;
    // Cleared at once, so inFlight() is false and a new request can start while the killed client
    // is still ending.
    process = nullptr;
    cancelled->disconnect(this);
    // Connected after the disconnect and before the kill. The receiver is the process itself, so
    // it is deleted even though this object no longer listens to it.
    connect(cancelled, &QProcess::finished, cancelled, &QObject::deleteLater);
    cancelled->kill();
}

// Handles just the error after which no finished signal comes. A crash, for example, is followed
// by finished and reported there.
void CliClient::startFailed(QProcess* started, QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || started != process) {
        return;
    }
    process = nullptr;
    started->disconnect(this);
    started->deleteLater();
    fail(tr("Could not start the AI client. Check the executable path in Connections."));
}

void CliClient::guardSize(QProcess* running) {
    if (running == process && running->bytesAvailable() > cliOutputLimit) {
        // Cancelling first drops the finished signal, so the request is reported once. Output of
        // exactly the limit still passes.
        cancel();
        fail(tr("The AI client response exceeded the size limit."));
    }
}

void CliClient::finished(QProcess* done, int exitCode, QProcess::ExitStatus status, bool codex,
                         bool streamJson, const std::shared_ptr<StderrTail>& errors) {
    if (done != process) {
        return;
    }
    process = nullptr;
    done->disconnect(this);
    // Deletion waits for the event loop, so the output can still be read below.
    done->deleteLater();
    const QByteArray output = done->readAllStandardOutput();
    errors->append(done->readAllStandardError());
    const QJsonObject result = resultObject(output, codex, streamJson);
    // A client can exit with code 0 and still mark its result as an error, so the flag counts as
    // much as the exit status.
    if (status != QProcess::NormalExit || exitCode != 0 || result.value("is_error").toBool()) {
        QString message = result.value("result").toString();
        if (message.isEmpty()) {
            message = tr("The AI client exited with code %1. Check its login and version.\n%2")
                          .arg(QString::number(exitCode), errors->text(stderrTailCharacters));
        }
        fail(message);
        return;
    }
    // Codex prints the answer as plain text. For Claude Code, output without a "result" string
    // gives an empty answer here, not a failure.
    complete(codex ? QString::fromUtf8(output) : result.value("result").toString());
}

}  // namespace graphassistant
