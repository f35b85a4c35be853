// The undo record of one deletion: the deleted node texts, the connections and flags that the
// deletion changed on surviving nodes, put back into any later graph document.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "assistant/deletion.h"

namespace graphassistant {

class DeletedNodes {
public:
    DeletedNodes() = default;
    // before and after are the documents around the deletion that deletion describes.
    DeletedNodes(const QByteArray& before, const QByteArray& after, const Deletion& deletion);

    // current with the nodes, connections and flags put back; empty when a deleted path is taken
    // again, a deleted node's network is gone, or current has no "nodes".
    QByteArray restore(const QByteArray& current) const;

    QList<QByteArray> nodeTexts;                // document order of before
    QHash<QString, QJsonArray> removedInputs;   // per surviving consumer
    QHash<QString, QJsonObject> previousFlags;  // before the deletion
    QHash<QString, QJsonObject> changedFlags;   // right after it
};

}  // namespace graphassistant
