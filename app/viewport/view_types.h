// Value types shared by the viewport and the window: points, scene cameras and lights.
#pragma once

#include "viewport/orbit_camera.h"
#include "viewport/view_math.h"

namespace zorvan3DView {

// A camera object of the scene as the viewport sees it.
struct SceneCamera {
    int nodeId = -1;
};

// A light object of the scene as the viewport sees it.
struct SceneLight {
    int nodeId = -1;
};

}  // namespace zorvan3DView
