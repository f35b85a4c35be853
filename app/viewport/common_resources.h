// Process-wide resources of the viewport: the axes model drawn by the gizmo.
#pragma once

#include "viewport/obj_model.h"

namespace zorvan3DView {

class CommonResources {
public:
    // Created on first use, destroyed at program exit.
    static CommonResources& getInst();

    ObjModel axesModel;

private:
    CommonResources();
};

}  // namespace zorvan3DView
