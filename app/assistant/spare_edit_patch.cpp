/*
 * Rebuilds the node array one node at a time: a node without changes is copied as text, and a
 * changed one gets a new template array and, if stored values differ, patched values. Apply and
 * undo share this path with the two sides of each change swapped. The outcome is all or nothing,
 * because a change that finds no place makes the whole result empty, so callers must test for that
 * before using it as a document.
 */
#include "assistant/spare_edit_patch.h"

#include <QJsonDocument>

#include "assistant/scene_json.h"
#include "assistant/spare_edit_values.h"

namespace graphassistant {

namespace {

using Patch = QMap<QByteArray, QByteArray>;

qsizetype findTemplate(const QJsonArray& spare, const QString& name) {
    for (qsizetype i = 0; i < spare.size(); ++i) {
        if (spare.at(i).toObject().value("name").toString() == name) {
            return i;
        }
    }
    return -1;
}

// Patch entries of the stored values that differ between the two sides.
void addValues(Patch& patch, const Patch& target, const Patch& other) {
    for (auto entry = target.cbegin(); entry != target.cend(); ++entry) {
        // A key missing on the other side reads as empty and so equals a removed one. If the
        // before text is 5 and the after text is empty, applying removes the member and undoing
        // writes 5 again.
        if (entry.value() != other.value(entry.key())) {
            patch.insert(entry.key(), entry.value());
        }
    }
}

// Empty entries for the ramp keys of name that the document holds and target does not name.
void dropRampKeys(Patch& patch, QByteArrayView parms, const QString& name, const Patch& target) {
    for (const QByteArrayView member : scenejson::elements(parms)) {
        const qsizetype colon = member.indexOf(':');
        const QByteArrayView key = colon < 0 ? QByteArrayView() : member.first(colon).trimmed();
        if (key.size() < 2) {
            continue;
        }
        const QByteArray memberName = key.sliced(1, key.size() - 2).toByteArray();
        // Keys the target names are left to addValues. This catches the rest, such as ramp keys
        // added to the document after the change was prepared.
        if (!target.contains(memberName) && isRampKeyMember(memberName, name)) {
            patch.insert(memberName, QByteArray());
        }
    }
}

}  // namespace

QByteArray patchSpareEdit(const QByteArray& graph, const QList<SpareChange>& changes, bool apply) {
    const QByteArrayView nodes = scenejson::field(graph, "nodes");
    if (nodes.isEmpty()) {
        return {};
    }
    QByteArray text;
    text.reserve(nodes.size() + 1024);
    text.append('[');
    qsizetype written = 0;
    for (const QByteArrayView node : scenejson::elements(nodes)) {
        if (text.size() > 1) {
            text.append(',');
        }
        const QString path = changes.isEmpty() ? QString() : scenejson::pathOf(node);
        QJsonArray spare;
        // Several changes can fall on one node, so its templates are parsed once, at the first
        // match, and the replacements collect in the same array.
        bool spareRead = false;
        bool touched = false;
        Patch patch;
        const QByteArrayView parms = scenejson::field(node, "parms");
        for (const SpareChange& change : changes) {
            if (change.node != path) {
                continue;
            }
            if (!spareRead) {
                spare = scenejson::readArray(scenejson::field(node, "spare"));
                spareRead = true;
            }
            // Expected is the state the document should be in now, and replacement is the state to
            // write.
            const QJsonObject& expected = apply ? change.before : change.after;
            const QJsonObject& replacement = apply ? change.after : change.before;
            const Patch& target = apply ? change.afterValues : change.beforeValues;
            const Patch& other = apply ? change.beforeValues : change.afterValues;
            const qsizetype at = findTemplate(spare, change.name);
            // Skipping leaves the count of written changes short, which the check after the loop
            // turns into an empty result.
            if (at < 0) {
                continue;
            }
            const QString expectedType = expected.value("type").toString();
            // Only the type is compared, so a template whose label has changed since is still
            // replaced as a whole.
            if (spare.at(at).toObject().value("type").toString() != expectedType) {
                return {};
            }
            spare.replace(at, replacement);
            addValues(patch, target, other);
            // Leaving a ramp type, also for the other ramp type, makes its keys meaningless. In
            // the opposite direction the expected type is not that ramp, and addValues restores
            // the recorded keys.
            if (isSpareRampType(expectedType) && replacement.value("type").toString() != expectedType) {
                dropRampKeys(patch, parms, change.name, target);
            }
            touched = true;
            ++written;
        }
        if (!touched) {
            text.append(node);
            continue;
        }
        QByteArray rewritten =
            scenejson::setField(node, "spare", QJsonDocument(spare).toJson(QJsonDocument::Compact));
        if (!patch.isEmpty()) {
            // The parms view still points into the original node, not into the rewritten text, so
            // it stays valid here. A node without stored values gets a new object built from the
            // patch alone.
            rewritten = scenejson::setField(rewritten, "parms", scenejson::patchFields(parms, patch));
        }
        text.append(rewritten);
    }
    // A change whose node is absent was not counted either, so this also catches deleted or
    // renamed nodes.
    if (written != changes.size()) {
        return {};
    }
    text.append(']');
    return scenejson::setField(graph, "nodes", text);
}

}  // namespace graphassistant
