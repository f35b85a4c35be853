#pragma once

// The display copy of the LOW geometry that the maps baker outputs.

#include "core/detail.h"

namespace zv::geo::bake {

// The "uv" the display and the bake read: a non-string vertex "uv", else a
// non-string point "uv"; null without either.
const Attribute* usableUv(const Detail& geometry, AttributeOwner& owner);

// Prepares d for display: one-component string primitive "name" ("default"
// everywhere unless pieces are baked by name, when an existing string
// "name" stays as it is), vertex normals "N" in place of any point or
// vertex "N", uv component 2 zeroed and a white vertex "Cd" in place of
// every "Cd". False, with d unchanged, when d has no usable "uv".
bool prepareDisplay(Detail& d, bool bakeByName);

}  // namespace zv::geo::bake
