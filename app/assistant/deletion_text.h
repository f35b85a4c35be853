// Path tests and input tables shared by the deletion description and its undo record.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace graphassistant {

// True when path equals one of roots or lies below one of them.
bool isAtOrBelow(const QString& path, const QList<QString>& roots);

// Path to non-empty "inputs" array of every node of the document, read at the text level.
QHash<QString, QJsonArray> inputsByPath(QByteArrayView document);

}  // namespace graphassistant
