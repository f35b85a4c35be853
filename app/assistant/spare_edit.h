// Spare-parameter edit proposals: checking them against the context's spare targets and preparing
// them against the graph document as before/after records with review summaries.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace graphassistant {

struct SpareChange {
    QString node;
    QString name;
    QJsonObject before;  // the template as found in the document
    QJsonObject after;   // the template with the edit applied
    // Stored "parms" member texts keyed by member name: the parameter's own and, for a ramp, its
    // keys. An empty text means the member is absent.
    QMap<QByteArray, QByteArray> beforeValues;
    QMap<QByteArray, QByteArray> afterValues;
};

struct PreparedSpareEdit {
    QList<SpareChange> changes;  // one per edit, in proposal order
    QStringList summaries;       // one review text per change
    QString error;               // "%1 · %2\n%3" for the first edit that failed; the lists are then unused
};

// Empty when every edit of the proposal's "edit_spare" names a distinct spare parameter of
// spareTargets (the context's "spare_targets") with at least one known change; else the message.
QString validateSpareEdits(const QJsonObject& proposal, const QJsonArray& spareTargets);

// Each edit of edits as a change against graph (the current document).
PreparedSpareEdit prepareSpareEdit(const QByteArray& graph, const QJsonArray& edits);

}  // namespace graphassistant
