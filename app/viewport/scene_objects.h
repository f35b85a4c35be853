// Reading camera and light objects of the engine into the viewport's records, and writing a
// navigated camera back into its node's "t", "r" and "orthowidth".
#pragma once

#include "viewport/view_types.h"

namespace zorvan3DView {

// False for a negative or unknown node; missing or unreadable parameters keep the defaults.
bool readSceneCamera(unsigned session, int nodeId, zorvan3DView::SceneCamera& out);
bool readSceneLight(unsigned session, int nodeId, zorvan3DView::SceneLight& out);
void writeSceneCameraView(unsigned session, const zorvan3DView::SceneCamera& camera);

}  // namespace zorvan3DView
