// Value types shared by the viewport and the window: scene cameras and lights.
#pragma once

#include "viewport/orbit_camera.h"
#include "viewport/view_math.h"

namespace zorvan3DView {

// A camera object of the scene as the viewport sees it; it looks down its local -Z.
struct SceneCamera {
    int nodeId = -1;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // world, translation in 12 to 14
    bool ortho = false;
    float focal = 50.0f;
    float aperture = 41.4214f;  // horizontal, in the unit of focal
    float orthowidth = 2.0f;
    float aspect = 1.7777778f;  // width over height
    float nearClip = 0.001f;
    float farClip = 10000.0f;
    float iconscale = 1.0f;
    float color[3] = {0.72f, 0.72f, 0.72f};
    bool display = true;
};

// A light object of the scene as the viewport sees it.
struct SceneLight {
    // In the order of the engine's light type menu.
    enum Type { Point, Line, Grid, Disk, Sphere, Tube, Geo, Distant, Sun };

    int nodeId = -1;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int type = Point;
    bool enabled = true;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float areaSize[2] = {1.0f, 1.0f};
    bool coneEnabled = false;
    float coneAngle = 45.0f;  // degrees
    float coneDelta = 10.0f;  // degrees
    float iconscale = 1.0f;
    bool display = true;
};

}  // namespace zorvan3DView
