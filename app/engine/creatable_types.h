// Which node types the engine makes at the root network and inside a geometry
// object, probed through the C API in a scratch session, for the node menu.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct CreatableTypes {
    QSet<QString> atRoot;
    QSet<QString> insideGeo;
};

// Tries every type once at each level; call it once and keep the answer.
CreatableTypes probeCreatableTypes(QStringList const& typeNames);
