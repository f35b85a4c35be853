// One edit of a spare parameter's description applied to its template under ordered rules.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace graphassistant {

// Applies the edit's "type", "label", "size", "file", "folder", "menu" and "range" to templ and
// keeps the template consistent with its type; spare is the node's whole "spare" array. Empty on
// success, else the message of the first rule that refused the edit (templ is then not to be used).
QString applyTemplateEdit(QJsonObject& templ, const QJsonObject& edit, const QJsonArray& spare);

}  // namespace graphassistant
