/*
 * Tries a deletion on a throwaway engine session, so the caller's graph text is only read. A
 * forecast from the text alone comes first and ends the work early if a path is missing. Then the
 * graph is loaded, the paths are resolved to node ids and deleted, and the saved result is
 * compared with the original text.
 */
#include <zorvan.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <string>
#include <vector>

#include "assistant/deletion.h"
#include "assistant/scene_json.h"
#include "engine/capi.h"
#include "engine/main_engine.h"

namespace graphassistant {

namespace {

// The ids of paths in a session just loaded from graph. The document lists the nodes below the
// root in ascending id, as the recursive child list does, so each path is looked up at its index
// there; when one is not found so, every node's path is read.
QHash<QString, int> nodeIds(MainEngine& scratch, const QByteArray& graph, const QList<QString>& paths) {
    // A set, so the size comparisons below count distinct paths.
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    QHash<QString, qsizetype> indices;
    const QList<QByteArrayView> nodes = scenejson::elements(scenejson::field(graph, "nodes"));
    for (qsizetype index = 0; index < nodes.size() && indices.size() < wanted.size(); ++index) {
        const QString path = scenejson::pathOf(nodes[index]);
        if (wanted.contains(path) && !indices.contains(path)) {
            indices.insert(path, index);
        }
    }
    const std::vector<int> listed = CApi(scratch.getSession()).children(0, -1, true);
    QHash<QString, int> ids;
    for (auto it = indices.cbegin(); it != indices.cend(); ++it) {
        const size_t index = static_cast<size_t>(it.value());
        // One mismatch shows that the two orders differ, so the ids found so far are dropped as
        // well.
        if (index >= listed.size() || scratch.getNodePath(listed[index]) != it.key().toStdString()) {
            ids.clear();
            break;
        }
        ids.insert(it.key(), listed[index]);
    }
    // Fewer ids than wanted paths means a mismatch above or a path absent from the document; both
    // lead to the full scan.
    if (ids.size() == wanted.size()) {
        return ids;
    }
    ids.clear();
    for (const int node : scratch.allNodes()) {
        ids.insert(QString::fromStdString(scratch.getNodePath(node)), node);
    }
    return ids;
}

}  // namespace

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
    // Ids are looked up before the first deletion, while the session still matches graph and its
    // order.
    const QHash<QString, int> ids = nodeIds(scratch, graph, paths);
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
    // The saved document replaces the forecast, so connections that Zorvan dropped or changed
    // while deleting are listed too.
    return describeDeletion(graph, paths, QByteArray::fromStdString(after));
}

}  // namespace graphassistant
