#include "nodeeditor/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initNodeEditorResources() {
    Q_INIT_RESOURCE(nodeeditor);
}

namespace nodegraph {

void initResources() {
    static bool const done = [] {
        initNodeEditorResources();
        return true;
    }();
    (void)done;
}

}  // namespace nodegraph
