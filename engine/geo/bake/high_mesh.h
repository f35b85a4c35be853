#pragma once

// The high part of a bake's scene: HIGH as a triangle soup with per-corner
// positions, normals, colours and custom attribute values, its bounds and
// one tree per piece.

#include <array>
#include <cstdint>

#include "core/detail.h"
#include "geo/bake/bake_scene.h"

namespace zv::geo::bake {

// The first non-string attribute of that name among the vertex, point,
// primitive and detail attributes, with its owner; null when none.
const Attribute* findBakeAttribute(const Detail& geometry, const char* name, AttributeOwner& owner);

// Fills the high part of scene from high, reading the custom attributes of
// scene.customNames and continuing the piece numbering of the low faces.
void buildHighMesh(const Detail& high, bool bakeByName, BakeScene& scene);

// The centre of the high bounds and half their x extent; both 0 without a
// high point.
struct HighCentre {
    std::array<double, 3> centre{};
    float halfExtentX = 0.0f;
};

HighCentre highCentre(const BakeScene& scene);

}  // namespace zv::geo::bake
