// The check that a build proposal is well formed and fits the catalogue and the network.
#pragma once

#include <zorvan.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

namespace graphassistant {

// Empty when the proposal may be built, else the first problem found. networkNodes are the
// entries whose "path" members a connection may name as its source.
QString validatePlan(const QJsonObject& plan, const QJsonObject& catalog, const QJsonArray& networkNodes);

// Whether the text is a node id, control name or subnet name: a letter or underscore followed by
// at most 47 letters, digits or underscores.
bool isIdentifier(const QString& text);

// The controls that an integer parameter of some proposed node names directly as {"control": name}.
QSet<QString> intLinkedControls(const QJsonObject& plan, const QJsonObject& catalog);

// Checks one shared control and fills the type, size, default and range of its spare template
// (name and label are the caller's). intByUse makes a control without "type" an integer one.
QString checkControl(const QJsonObject& control, bool intByUse, ZV_SpareParmTemplate& spare);

}  // namespace graphassistant
