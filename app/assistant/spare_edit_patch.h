// Writing prepared spare-parameter changes into a graph document, and taking them back.
#pragma once

#include <QByteArray>
#include <QList>

#include "assistant/spare_edit.h"

namespace graphassistant {

// graph with only the "spare" and "parms" members of the changed nodes rewritten (apply: before to
// after; undo: after to before); empty when graph has no "nodes", a parameter no longer has the
// type the change starts from, or a parameter is missing.
QByteArray patchSpareEdit(const QByteArray& graph, const QList<SpareChange>& changes, bool apply);

}  // namespace graphassistant
