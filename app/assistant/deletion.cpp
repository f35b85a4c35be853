/*
 * Judges a requested deletion against the nodes the network shows, and works out from the graph
 * documents which nodes and connections it takes away. The description is either a forecast from
 * the document before or a comparison with the document after, and it reports a problem through
 * its error text.
 */
#include "assistant/deletion.h"

#include <QJsonDocument>
#include <QObject>
#include <QSet>

#include "assistant/deletion_text.h"

namespace graphassistant {

QString validateDeletion(const QJsonObject& proposal, const QJsonArray& networkNodes) {
    const QJsonArray requested = proposal.value("delete").toArray();
    if (requested.isEmpty() || !proposal.value("nodes").toArray().isEmpty() ||
        !proposal.value("controls").toArray().isEmpty()) {
        return QObject::tr("Propose deletion separately from building new nodes.");
    }
    QSet<QString> removable;
    for (const QJsonValue& entry : networkNodes) {
        const QJsonObject node = entry.toObject();
        if (node.value("type").toString() != "subnet input") {
            removable.insert(node.value("path").toString());
        }
    }
    for (const QJsonValue& item : requested) {
        const QString path = item.toString();
        // Taking each path out of the set makes a second request for it fail, so one test covers
        // unknown, protected and repeated paths.
        if (path.isEmpty() || !removable.remove(path)) {
            return QObject::tr("Deletion requires distinct, removable nodes in the current network: %1.")
                .arg(path);
        }
    }
    return {};
}

Deletion describeDeletion(const QByteArray& before, const QList<QString>& paths, const QByteArray& after) {
    Deletion result;
    result.paths = paths;
    if (before.isEmpty()) {
        result.error = QObject::tr("Zorvan could not serialize the graph for deletion and Undo.");
        return result;
    }
    const bool happened = !after.isEmpty();
    const QHash<QString, QJsonArray> remaining =
        happened ? inputsByPath(after) : QHash<QString, QJsonArray>();
    const QJsonArray nodes = QJsonDocument::fromJson(before).object().value("nodes").toArray();
    for (const QJsonValue& entry : nodes) {
        const QJsonObject node = entry.toObject();
        const QString path = node.value("path").toString();
        const bool deleted = isAtOrBelow(path, paths);
        if (deleted) {
            result.nodes.append(path);
        }
        const QJsonArray kept = remaining.value(path);
        for (const QJsonValue& input : node.value("inputs").toArray()) {
            const QJsonObject item = input.toObject();
            const QString from = item.value("from").toString();
            // After a real deletion an input is gone when the same entry is missing from the
            // node's later inputs, which also catches connections Zorvan changed itself; a deleted
            // node has no later inputs, so it loses all of them. In the forecast an input goes
            // when either end is at or below a requested path.
            const bool gone = happened ? !kept.contains(input) : deleted || isAtOrBelow(from, paths);
            if (gone) {
                // Ports are stored from 0 and shown from 1, so output 0 into input 1 reads as
                // output 1 and input 2.
                result.connections.append(QStringLiteral("%1 (output %2) → %3 (input %4)")
                                              .arg(from)
                                              .arg(item.value("output").toInt() + 1)
                                              .arg(path)
                                              .arg(item.value("input").toInt() + 1));
            }
        }
    }
    for (const QString& path : paths) {
        // The requested node itself must be in the document; finding nodes below its path is not
        // enough.
        if (!result.nodes.contains(path)) {
            result.error = QObject::tr("The node %1 is no longer available for deletion.").arg(path);
            break;
        }
    }
    result.nodes.sort(Qt::CaseSensitive);
    result.connections.sort(Qt::CaseSensitive);
    return result;
}

}  // namespace graphassistant
