/*
 * Registers the viewport's Qt resources and loads the axes model from them, once, on the first
 * getInst call.
 */
#include "viewport/common_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initViewportResources() {
    Q_INIT_RESOURCE(viewport);
}

namespace zorvan3DView {

CommonResources& CommonResources::getInst() {
    static CommonResources instance;
    return instance;
}

CommonResources::CommonResources() {
    // Registration comes first because the model's path lies in the Qt resource system.
    initViewportResources();
    axesModel.loadModel(QStringLiteral(":/quorl-ui-volume-chart/resources/ThreeAxes.obj"), 1.0f);
}

}  // namespace zorvan3DView
