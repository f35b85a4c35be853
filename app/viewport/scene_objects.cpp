#include "viewport/scene_objects.h"

bool readSceneCamera(unsigned, int, zorvan3DView::SceneCamera&) {
    return false;
}

bool readSceneLight(unsigned, int, zorvan3DView::SceneLight&) {
    return false;
}

void writeSceneCameraView(unsigned, const zorvan3DView::SceneCamera&) {}
