// Writing one proposed parameter value onto an engine node, component by component.
#pragma once

#include <zorvan.h>

#include <QJsonValue>
#include <QSet>
#include <QString>

namespace graphassistant {

// What a control link in a value may refer to: the created controls and the ch() path prefix.
struct ControlLinks {
    QString prefix;
    QSet<QString> controls;
};

// Writes the value to the parameter by its kind: a menu token as the item's position; numbers,
// booleans or strings per component (a single value counts as one component), a control link as
// an expression. False when the value does not fit the parameter or the engine refuses a write.
bool writeParmValue(unsigned session, int node, const ZV_ParmInfo& parm, const QJsonValue& value,
                    const ControlLinks& links);

}  // namespace graphassistant
