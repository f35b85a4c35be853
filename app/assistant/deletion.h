// Deletion proposals: checking them against the shown network, previewing them on a scratch
// session and describing what a deletion removed from the graph document.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace graphassistant {

struct Deletion {
    QStringList paths;        // as requested
    QStringList nodes;        // every node at or below a requested path, sorted
    QStringList connections;  // "%1 (output %2) → %3 (input %4)" per connection that goes, sorted
    QString error;
};

// Empty when the proposal's "delete" names distinct removable nodes of networkNodes (the context's
// "nodes"; "subnet input" entries are not removable) and it builds nothing; else the message.
QString validateDeletion(const QJsonObject& proposal, const QJsonArray& networkNodes);

// What deleting paths removes from before; with after empty it is predicted from before alone.
Deletion describeDeletion(const QByteArray& before, const QList<QString>& paths, const QByteArray& after);

// Deletes paths on a scratch session loaded with graph (no cooks) and describes what went.
Deletion previewDeletion(const QByteArray& graph, const QList<QString>& paths);

}  // namespace graphassistant
