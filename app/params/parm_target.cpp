/*
 * Works out which components a menu action covers: in a row with three fields, -1 becomes 0, 1 and
 * 2.
 */
#include "params/parm_target.h"

namespace ParamsPanel {

int ParmTarget::componentCount() const {
    return fields.isEmpty() ? ref.size : static_cast<int>(fields.size());
}

QList<int> ParmTarget::relevantComponents(int component) const {
    if (component >= 0) {
        return {component};
    }
    QList<int> all;
    for (int i = 0; i < componentCount(); ++i) {
        all.append(i);
    }
    return all;
}

}  // namespace ParamsPanel
