// Reading camera and light objects into the viewport's descriptions, and writing a
// navigated camera back. The engine offers no parameter access yet, so nothing is read or written.
#pragma once

#include "viewport/view_types.h"

bool readSceneCamera(unsigned session, int node, zorvan3DView::SceneCamera& camera);
bool readSceneLight(unsigned session, int node, zorvan3DView::SceneLight& light);
void writeSceneCameraView(unsigned session, const zorvan3DView::SceneCamera& camera);
