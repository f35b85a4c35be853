// The operator catalogue that tells the model which node types a build may create.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace graphassistant {

// For each type name that can be made inside a geometry object and is not excluded, an object
// {"inputs", "outputs", "params"}: the port labels and the settable parameters, each as
// [kind, label] (with the size when above 1) or, for menus, as its [token, label] pairs. Read
// on a scratch session of its own; empty when that session cannot hold a geometry object.
QJsonObject operatorCatalog(const QList<QString>& typeNames);

}  // namespace graphassistant
