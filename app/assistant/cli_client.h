// Runs a command-line model client once per request in a fresh temporary directory,
// feeds it the conversation on standard input and reports its answer or a failure,
// exactly once per request unless it is cancelled first.
#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>
#include <memory>

#include "assistant/chat_message.h"
#include "assistant/cli_process.h"
#include "assistant/provider_profile.h"

namespace graphassistant {

class CliClient : public QObject {
public:
    explicit CliClient(QObject* parent = nullptr);
    // Kills a client still running and waits at most 1000 ms for it to end; nothing is reported.
    ~CliClient() override;

    std::function<void(const QString&)> complete;
    std::function<void(const QString&)> fail;

    // Preparation failures (program, model, directory, image files) fail at once and start nothing.
    void requestCli(const QList<ChatMessage>& messages, const ProviderProfile& profile);
    // Disconnects and kills the client in flight, which is deleted once it has finished;
    // nothing is reported for it.
    void cancel();
    bool inFlight() const { return process != nullptr; }

private:
    void startFailed(QProcess* started, QProcess::ProcessError error);
    void guardSize(QProcess* running);
    void finished(QProcess* done, int exitCode, QProcess::ExitStatus status, bool codex, bool streamJson,
                  const std::shared_ptr<StderrTail>& errors);

    QProcess* process = nullptr;
};

}  // namespace graphassistant
