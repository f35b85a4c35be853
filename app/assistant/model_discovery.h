// Lists the models that a signed-in command-line client offers: the client runs in its
// listing mode in a temporary directory for at most 12 s, and its model array is reported
// once, empty when the client cannot start, exits, sends more than 2 MiB in all or does not
// finish the exchange in time.
#pragma once

#include <QJsonArray>
#include <QString>
#include <functional>

class QObject;
class QProcess;

namespace graphassistant {

inline constexpr int modelDiscoveryTimeoutMs = 12000;

using ModelsFound = std::function<void(const QJsonArray& models)>;

// Starts a discovery for provider 3 (Codex) or 4 (Claude Code) with the resolved program
// (empty when none resolved: it fails to start); the process is a child of `owner` and starts
// from the event loop. Null when no temporary directory could be made. `found` is called once,
// unless the discovery is stopped first.
QProcess* startModelDiscovery(QObject* owner, int provider, const QString& program, ModelsFound found);
// Ends a running discovery without reporting it; the process is deleted later.
void stopModelDiscovery(QProcess* process);

}  // namespace graphassistant
