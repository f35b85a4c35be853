#pragma once

// The settings of an extrusion's finishing steps, shared by both paths: the
// named output groups and the normals.

#include "core/memory_tracker.h"

namespace zv::geo::extrude {

// One named output group: made when on, under name.
struct GroupRequest {
    bool on = false;
    TrackedString name;
};

struct NormalSettings {
    bool addVertexNormals = false;
    bool cuspFront = false;
    bool cuspBack = false;
    double cuspAngle = 0.0;  // degrees, as read
    // Off: no normal is recomputed or added.
    bool refresh = true;
};

}  // namespace zv::geo::extrude
