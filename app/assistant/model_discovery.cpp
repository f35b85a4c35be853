/*
 * Asks a command line tool for its model list by exchanging JSON lines over its standard input and
 * output. startModelDiscovery sets up the process, its handlers and a timeout; the first line goes
 * out once the process has started, and readLines passes each answer to the handler for that tool.
 * One tool delivers the list in pages, the other in a single response. Success, failure and
 * timeout all end in finish, which stops the process and reports once. Blocked signals on the
 * process are the shared mark that a discovery is over.
 */
#include "assistant/model_discovery.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "assistant/cli_process.h"
#include "assistant/provider_profile.h"

namespace graphassistant {

namespace {

constexpr int initializeId = 1;
constexpr int listId = 2;
constexpr int pageLimit = 100;

// One running discovery, shared by the process's handlers and released with them.
struct Discovery {
    QProcess* process = nullptr;
    bool codex = true;
    ModelsFound found;
    // Working directory of the process, deleted from disk when the discovery is released.
    std::unique_ptr<QTemporaryDir> dir;
    qint64 bytesRead = 0;
    QJsonArray models;
    // Cursor of the page requested last, empty for the first page.
    QString cursor;
};

void finish(Discovery& discovery, const QJsonArray& models) {
    QProcess* process = discovery.process;
    // Several events can end the same discovery, for example the timeout after a result. Stopping
    // blocks the signals, so a second call returns here and found runs at most once.
    if (process->signalsBlocked()) {
        return;
    }
    stopModelDiscovery(process);
    discovery.found(models);
}

QString jsonString(const QString& text) {
    // QJsonDocument takes only an array or object at the top, so the text is wrapped in an array
    // and the brackets are cut off: ["a"] becomes "a", with its quotes and escapes kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QStringList discoveryArguments(bool codex, const QString& dir) {
    if (codex) {
        return {"app-server",
                "--listen",
                "stdio://",
                "-c",
                "cli_auth_credentials_store=auto",
                "-c",
                "mcp_servers={}",
                "-c",
                "sqlite_home=" + jsonString(dir)};
    }
    return {"--safe-mode",
            "--print",
            "--input-format",
            "stream-json",
            "--output-format",
            "stream-json",
            "--verbose",
            "--no-session-persistence",
            "--tools",
            "",
            "--strict-mcp-config",
            "--disallowedTools",
            "mcp__*"};
}

QJsonObject firstLine(bool codex) {
    if (codex) {
        return {{"id", initializeId},
                {"method", "initialize"},
                {"params", QJsonObject{{"clientInfo", QJsonObject{{"name", "zorvan_builder"},
                                                                  {"title", "Zorvan Builder"},
                                                                  {"version", "0.1.0"}}}}}};
    }
    return {{"type", "control_request"},
            {"request_id", "models"},
            {"request", QJsonObject{{"subtype", "initialize"}}}};
}

void requestPage(Discovery& discovery) {
    QJsonObject params{{"limit", pageLimit}, {"includeHidden", false}};
    if (!discovery.cursor.isEmpty()) {
        params.insert("cursor", discovery.cursor);
    }
    writeJsonLine(discovery.process, {{"id", listId}, {"method", "model/list"}, {"params", params}});
}

void codexLine(Discovery& discovery, const QJsonObject& line) {
    // A line without a numeric id gives 0, which matches neither request, so notifications are
    // passed over.
    const int id = line.value("id").toInt();
    if (id == initializeId) {
        if (!line.value("result").isObject()) {
            finish(discovery, {});
            return;
        }
        // The protocol expects this notification between the initialize answer and the first real
        // request. It has no id because no answer follows.
        writeJsonLine(discovery.process, {{"method", "initialized"}});
        requestPage(discovery);
        return;
    }
    if (id != listId) {
        return;
    }
    const QJsonObject result = line.value("result").toObject();
    // An error answer carries no result. The models of earlier pages are then dropped and an empty
    // list is reported.
    if (result.isEmpty()) {
        finish(discovery, {});
        return;
    }
    for (const QJsonValue& model : result.value("data").toArray()) {
        discovery.models.append(model);
    }
    const QString next = result.value("nextCursor").toString();
    // A cursor equal to the one just sent would fetch the same page again without end, so it
    // counts as the last page. With next cursors "a", "b" and none, three pages are requested.
    if (next.isEmpty() || next == discovery.cursor) {
        finish(discovery, discovery.models);
        return;
    }
    discovery.cursor = next;
    requestPage(discovery);
}

void claudeLine(Discovery& discovery, const QJsonObject& line) {
    const QJsonObject response = line.value("response").toObject();
    // The request id is the one sent in firstLine; other output lines are ignored. A matching
    // response without models ends the discovery with an empty list.
    if (line.value("type").toString() == QLatin1String("control_response") &&
        response.value("request_id").toString() == QLatin1String("models")) {
        finish(discovery, response.value("response").toObject().value("models").toArray());
    }
}

void readLines(Discovery& discovery) {
    QProcess* process = discovery.process;
    // A handler may finish the discovery while more lines are waiting; the blocked signals then
    // end the loop.
    while (!process->signalsBlocked()) {
        // Counts the bytes already read plus those waiting, so a long line that never ends is also
        // stopped at the limit.
        if (discovery.bytesRead + process->bytesAvailable() > cliOutputLimit) {
            finish(discovery, {});
            return;
        }
        if (!process->canReadLine()) {
            return;
        }
        const QByteArray line = process->readLine();
        discovery.bytesRead += line.size();
        // A line that is not a JSON object becomes an empty object, which both handlers ignore.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (discovery.codex) {
            codexLine(discovery, object);
        } else {
            claudeLine(discovery, object);
        }
    }
}

}  // namespace

QProcess* startModelDiscovery(QObject* owner, int provider, const QString& program, ModelsFound found) {
    auto discovery = std::make_shared<Discovery>();
    discovery->dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath("zorvan-models-XXXXXX"));
    // Without the directory nothing is started: the caller gets null and found is not called.
    if (!discovery->dir->isValid()) {
        return nullptr;
    }
    discovery->codex = provider == codexProvider;
    discovery->found = std::move(found);
    auto* process = new QProcess(owner);
    discovery->process = process;
    process->setWorkingDirectory(discovery->dir->path());
    process->setProcessEnvironment(childProcessEnvironment());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handlers hold the discovery, with its directory, until the process is destroyed.
    QObject::connect(process, &QProcess::started, process,
                     [discovery] { writeJsonLine(discovery->process, firstLine(discovery->codex)); });
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [discovery] { readLines(*discovery); });
    QObject::connect(process, &QProcess::errorOccurred, process, [discovery](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so this case needs its own
        // ending. A crash is covered by finished below.
        if (error == QProcess::FailedToStart) {
            finish(*discovery, {});
        }
    });
    QObject::connect(process, &QProcess::finished, process, [discovery] { finish(*discovery, {}); });
    auto* timer = new QTimer(process);
    timer->setObjectName(QStringLiteral("modelDiscoveryTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [discovery] { finish(*discovery, {}); });
    // Runs from before the start, so the limit covers launching as well as all pages.
    timer->start(modelDiscoveryTimeoutMs);
    const QStringList arguments = discoveryArguments(discovery->codex, discovery->dir->path());
    // The start waits for the event loop, so the caller has the returned pointer before any result
    // can arrive. If the discovery is stopped before then, the blocked signals keep the program
    // from being launched.
    QTimer::singleShot(0, process, [process, program, arguments] {
        if (!process->signalsBlocked()) {
            process->start(program, arguments, QIODevice::ReadWrite);
        }
    });
    return process;
}

void stopModelDiscovery(QProcess* process) {
    if (process == nullptr) {
        return;
    }
    // Blocking comes first, so that the kill does not trigger the handlers and a direct call
    // reports nothing to found. Deletion is deferred because this can run inside one of the
    // process's own signal handlers.
    process->blockSignals(true);
    process->kill();
    process->deleteLater();
}

}  // namespace graphassistant
