/*
 * Takes a proposal through two stages: a check of its shape and names against the given targets,
 * then a lookup of the same parameters in the document itself. The second stage records the
 * template and stored values found there and derives the new ones, stopping at the first edit that
 * fails. The graph is only read here, and the resulting records hold both sides so that they can
 * be written or taken back later.
 */
#include "assistant/spare_edit.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include "assistant/scene_json.h"
#include "assistant/spare_edit_summary.h"
#include "assistant/spare_edit_values.h"
#include "assistant/template_edit.h"

namespace graphassistant {

namespace {

// Node and name are accepted too, although they identify the parameter and do not change it.
bool isEditField(const QString& member) {
    static const QSet<QString> fields{"node",    "name",  "type", "size", "label", "range",
                                      "default", "value", "menu", "file", "folder"};
    return fields.contains(member);
}

bool holdsTemplate(const QJsonArray& spare, const QString& name) {
    for (const QJsonValue& entry : spare) {
        if (entry.toObject().value("name").toString() == name) {
            return true;
        }
    }
    return false;
}

// The change for one edit, or the message that refused it.
QString prepareChange(const QHash<QString, QByteArrayView>& nodes, const QJsonObject& edit,
                      SpareChange& change) {
    const QString noLonger = QObject::tr("The spare parameter no longer exists.");
    // The lookup is repeated against the document because it may differ from the targets the
    // proposal was checked with.
    const auto node = nodes.constFind(change.node);
    if (node == nodes.cend()) {
        return noLonger;
    }
    const QJsonArray spare = scenejson::readArray(scenejson::field(node.value(), "spare"));
    bool found = false;
    for (const QJsonValue& entry : spare) {
        if (entry.toObject().value("name").toString() == change.name) {
            change.before = entry.toObject();
            found = true;
            break;
        }
    }
    if (!found) {
        return noLonger;
    }
    // The edit works on a copy, so before keeps the found template for undoing.
    change.after = change.before;
    if (QString message = applyTemplateEdit(change.after, edit, spare); !message.isEmpty()) {
        return message;
    }
    const QByteArray own = change.name.toUtf8();
    const QByteArrayView parms = scenejson::field(node.value(), "parms");
    // The bytes are copied so the record does not depend on the graph buffer. A parameter without
    // a stored value gets an empty text here.
    change.beforeValues.insert(own, scenejson::field(parms, own).toByteArray());
    // The old type decides, because a parameter that was a ramp may have stored keys such as
    // ramp1pos for the name ramp. They are recorded so that a change of type can remove them and
    // an undo can bring them back.
    if (isSpareRampType(change.before.value("type").toString())) {
        for (const QByteArrayView member : scenejson::elements(parms)) {
            const qsizetype colon = member.indexOf(':');
            const QByteArrayView key = colon < 0 ? QByteArrayView() : member.first(colon).trimmed();
            if (key.size() >= 2 && isRampKeyMember(key.sliced(1, key.size() - 2), change.name)) {
                change.beforeValues.insert(key.sliced(1, key.size() - 2).toByteArray(),
                                           member.sliced(colon + 1).trimmed().toByteArray());
            }
        }
    }
    // Has to come last: it reads the new template and the stored values gathered above.
    if (!computeSpareValues(change, edit)) {
        return QObject::tr("Value or default does not fit the requested type, component count, or menu.");
    }
    return {};
}

}  // namespace

QString validateSpareEdits(const QJsonObject& proposal, const QJsonArray& spareTargets) {
    const QJsonArray edits = proposal.value("edit_spare").toArray();
    // The mere presence of "delete" refuses the proposal, even with an empty list, whereas empty
    // "nodes" and "controls" are tolerated.
    if (edits.isEmpty() || proposal.contains("delete") || !proposal.value("nodes").toArray().isEmpty() ||
        !proposal.value("controls").toArray().isEmpty()) {
        return QObject::tr("Propose spare parameter edits separately from building or deleting nodes.");
    }
    QHash<QString, QJsonArray> targets;
    for (const QJsonValue& entry : spareTargets) {
        const QJsonObject target = entry.toObject();
        targets.insert(target.value("path").toString(), target.value("spare").toArray());
    }
    QSet<QPair<QString, QString>> seen;
    for (const QJsonValue& entry : edits) {
        const QJsonObject edit = entry.toObject();
        const QString node = edit.value("node").toString();
        const QString name = edit.value("name").toString();
        // An unknown node yields an empty array and is refused with the same message as an unknown
        // name.
        if (!holdsTemplate(targets.value(node), name)) {
            return QObject::tr("%1 on %2 is not an existing spare parameter in this network.")
                .arg(name, node);
        }
        // Node and name take up two members, so a real change needs a third. A repeated parameter
        // is refused because both edits would be prepared from the same document state, and the
        // second would not see the first.
        if (seen.contains({node, name}) || edit.size() < 3) {
            return QObject::tr("Provide one edit with at least one change for %1 on %2.").arg(name, node);
        }
        seen.insert({node, name});
        for (const QString& member : edit.keys()) {
            if (!isEditField(member)) {
                return QObject::tr("Unknown spare parameter edit field: %1.").arg(member);
            }
        }
    }
    return {};
}

PreparedSpareEdit prepareSpareEdit(const QByteArray& graph, const QJsonArray& edits) {
    // The views point into graph, so looking up a node copies none of its text.
    QHash<QString, QByteArrayView> nodes;
    for (const QByteArrayView node : scenejson::elements(scenejson::field(graph, "nodes"))) {
        nodes.insert(scenejson::pathOf(node), node);
    }
    PreparedSpareEdit result;
    for (const QJsonValue& entry : edits) {
        const QJsonObject edit = entry.toObject();
        SpareChange change;
        change.node = edit.value("node").toString();
        change.name = edit.value("name").toString();
        if (QString message = prepareChange(nodes, edit, change); !message.isEmpty()) {
            // Replacing the three markers in one call keeps a percent sequence inside a name from
            // being expanded again. Changes prepared earlier remain in the result, so error has to
            // be tested before the lists are used.
            result.error = QStringLiteral("%1 · %2\n%3").arg(change.node, change.name, message);
            return result;
        }
        result.summaries.append(spareChangeSummary(change));
        result.changes.append(change);
    }
    return result;
}

}  // namespace graphassistant
