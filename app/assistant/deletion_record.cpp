/*
 * Records what a deletion took from the graph and later patches it into a newer document as text.
 * The constructor splits the nodes of the earlier document into deleted ones, kept as raw text,
 * and survivors, for which it keeps lost inputs and altered flags. Restoring walks the current
 * nodes, mends those survivors, then appends the deleted texts; connections and flags set in the
 * meantime win over the record.
 */
#include "assistant/deletion_record.h"

#include <QJsonDocument>
#include <QSet>

#include "assistant/deletion_text.h"
#include "assistant/scene_json.h"

namespace graphassistant {

namespace {

QByteArray compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString parentOf(const QString& path) {
    // "/obj/geo1/box1" gives "/obj/geo1"; a path whose only slash is in front, or that has none,
    // gives an empty text.
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
}

}  // namespace

DeletedNodes::DeletedNodes(const QByteArray& before, const QByteArray& after, const Deletion& deletion) {
    const QHash<QString, QJsonArray> remaining = inputsByPath(after);
    for (const QByteArrayView node : scenejson::elements(scenejson::field(before, "nodes"))) {
        const QString path = scenejson::pathOf(node);
        if (isAtOrBelow(path, deletion.paths)) {
            nodeTexts.append(node.toByteArray());
            continue;
        }
        const QJsonArray kept = remaining.value(path);
        QJsonArray lost;
        for (const QJsonValue& input : scenejson::readArray(scenejson::field(node, "inputs"))) {
            if (!kept.contains(input)) {
                lost.append(input);
            }
        }
        if (!lost.isEmpty()) {
            removedInputs.insert(path, lost);
        }
        // Holds every survivor's flags for now; the pass over after removes those that did not
        // change.
        previousFlags.insert(path, scenejson::readObject(scenejson::field(node, "flags")));
    }
    for (const QByteArrayView node : scenejson::elements(scenejson::field(after, "nodes"))) {
        const QString path = scenejson::pathOf(node);
        const QJsonObject flags = scenejson::readObject(scenejson::field(node, "flags"));
        if (flags == previousFlags.value(path)) {
            previousFlags.remove(path);
        } else {
            changedFlags.insert(path, flags);
        }
    }
}

QByteArray DeletedNodes::restore(const QByteArray& current) const {
    const QByteArrayView nodes = scenejson::field(current, "nodes");
    if (nodes.isEmpty()) {
        return {};
    }
    QByteArray text;
    // A size guess that saves reallocations; the text may grow beyond it.
    text.reserve(nodes.size() + 256 * nodeTexts.size());
    text.append('[');
    QSet<QString> written;
    for (const QByteArrayView node : scenejson::elements(nodes)) {
        const QString path = scenejson::pathOf(node);
        written.insert(path);
        QByteArray patched;
        if (const auto lost = removedInputs.constFind(path); lost != removedInputs.cend()) {
            QJsonArray inputs = scenejson::readArray(scenejson::field(node, "inputs"));
            QSet<int> connected;
            for (const QJsonValue& input : std::as_const(inputs)) {
                connected.insert(input.toObject().value("input").toInt());
            }
            for (const QJsonValue& input : lost.value()) {
                // An input that has been connected again since the deletion keeps its newer
                // connection.
                if (!connected.contains(input.toObject().value("input").toInt())) {
                    inputs.append(input);
                }
            }
            patched = scenejson::setField(node, "inputs", compact(inputs));
        }
        if (const auto changed = changedFlags.constFind(path); changed != changedFlags.cend()) {
            const QByteArrayView source = patched.isEmpty() ? node : QByteArrayView(patched);
            // The old flags return only if the node still has exactly those the deletion left.
            // Starting from the patched text keeps the inputs mended above.
            if (scenejson::readObject(scenejson::field(source, "flags")) == changed.value()) {
                patched = scenejson::setField(source, "flags", compact(previousFlags.value(path)));
            }
        }
        // Longer than the opening bracket means a node came before.
        if (text.size() > 1) {
            text.append(',');
        }
        text.append(patched.isEmpty() ? node : QByteArrayView(patched));
    }
    for (const QByteArray& node : nodeTexts) {
        const QString path = scenejson::pathOf(node);
        const QString parent = parentOf(path);
        // Gives up entirely rather than returning a partial graph. A parent counts once it is
        // written, which is why nodeTexts must keep parents ahead of their children; nodes
        // directly under /obj need no listed parent.
        if (written.contains(path) || (parent != "/obj" && !written.contains(parent))) {
            return {};
        }
        written.insert(path);
        if (text.size() > 1) {
            text.append(',');
        }
        text.append(node);
    }
    text.append(']');
    return scenejson::setField(current, "nodes", text);
}

}  // namespace graphassistant
