/*
 * Compares node paths as plain text and builds a lookup table of inputs in a single pass over the
 * document's nodes.
 */
#include "assistant/deletion_text.h"

#include "assistant/scene_json.h"

namespace graphassistant {

bool isAtOrBelow(const QString& path, const QList<QString>& roots) {
    for (const QString& root : roots) {
        // The slash check keeps "/obj/geo10" from counting as below "/obj/geo1".
        if (path == root ||
            (path.size() > root.size() && path.startsWith(root) && path[root.size()] == '/')) {
            return true;
        }
    }
    return false;
}

QHash<QString, QJsonArray> inputsByPath(QByteArrayView document) {
    QHash<QString, QJsonArray> table;
    for (const QByteArrayView node : scenejson::elements(scenejson::field(document, "nodes"))) {
        const QJsonArray inputs = scenejson::readArray(scenejson::field(node, "inputs"));
        // Nodes left out here read back as empty arrays through value().
        if (!inputs.isEmpty()) {
            table.insert(scenejson::pathOf(node), inputs);
        }
    }
    return table;
}

}  // namespace graphassistant
