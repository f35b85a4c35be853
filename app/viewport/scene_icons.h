// The wire icons of scene cameras and lights: line segments in the object's local space (two
// points per segment, appended to the list) and the colours they are drawn in.
#pragma once

#include <array>
#include <vector>

#include "viewport/view_types.h"

namespace zorvan3DView {

using IconLines = std::vector<Vector3<float>>;

// Body, lens, two film reels, the view frustum and an up marker; the camera looks down -Z.
void appendCameraIcon(const SceneCamera& camera, IconLines& lines);
// The icon of the light's type, with its spot cones when they are on.
void appendLightIcon(const SceneLight& light, IconLines& lines);
// The light colour scaled to a largest component of 1; grey for black or disabled lights.
std::array<float, 3> lightIconColor(const SceneLight& light);

}  // namespace zorvan3DView
