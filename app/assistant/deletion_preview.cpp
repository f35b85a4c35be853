#include <zorvan.h>

#include <QHash>
#include <QObject>

#include "assistant/deletion.h"
#include "engine/main_engine.h"

namespace graphassistant {

Deletion previewDeletion(const QByteArray& graph, const QList<QString>& paths) {
    Deletion described = describeDeletion(graph, paths, {});
    if (!described.error.isEmpty()) {
        return described;
    }
    MainEngine scratch;
    scratch.initEngine();
    if (zvLoadGraphString(scratch.getSession(), graph.constData(), 0) != ZV_RESULT_SUCCESS) {
        described.error = QObject::tr("Zorvan could not open a copy of the graph for review.");
        return described;
    }
    QHash<QString, int> ids;
    for (const int node : scratch.allNodes()) {
        ids.insert(QString::fromStdString(scratch.getNodePath(node)), node);
    }
    for (const QString& path : paths) {
        const auto id = ids.constFind(path);
        if (id == ids.cend() || zvDeleteNode(scratch.getSession(), id.value()) != ZV_RESULT_SUCCESS) {
            described.error = QObject::tr("Zorvan could not preview deletion of %1.").arg(path);
            return described;
        }
    }
    std::string after;
    if (!scratch.saveGraph(after) || after.empty()) {
        described.error = QObject::tr("Zorvan could not read the deletion preview.");
        return described;
    }
    return describeDeletion(graph, paths, QByteArray::fromStdString(after));
}

}  // namespace graphassistant
