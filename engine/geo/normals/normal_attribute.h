#pragma once

// Normals written into a three-float attribute of one owner (points,
// vertices, primitives or the detail), or an existing attribute reversed or
// made unit length in place.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/normals/normals.h"

namespace zv::geo::normals {

struct NormalEdit {
    std::string_view name = "N";
    AttributeOwner owner = AttributeOwner::Vertex;
    // Weighting 0 to 2 (NormalWeighting).
    int method = kWeightAngle;
    float cuspAngle = 60;
    // A computed (0, 0, 0) keeps the attribute's value (negated on reverse).
    bool keepIfZero = true;
    bool reverse = false;
    bool normalize = false;
    // Looked at along the vertex normals and the detail normal.
    CookStop stop;
};

// The owner an in-place edit works on: `chosen` when it has an attribute of
// that name, else the first of vertices, points, primitives and detail that
// has one; `chosen` when none has.
AttributeOwner existingAttributeOwner(const Detail& d, std::string_view name, AttributeOwner chosen);

// Computes the normals of edit.owner and stores them in the attribute of
// that name, made float with 3 components and the normal type; attributes of
// that name on other owners are removed (never point "P"). Only members of
// selection are written (null: all); a new attribute is written everywhere,
// and vertices outside the selection then take their point's normal. Throws
// CookError "Too many vertices to compute normals." before any change, and
// kCookInterrupted once edit.stop is requested.
void computeNormalAttribute(Detail& d, const NormalEdit& edit, const ElementGroup* selection,
                            NormalScratch& scratch);

// Negates (reverse) and/or scales to unit length (normalize) the float or
// double attribute of that name on edit.owner, every tuple size; the members
// of selection only (null: all). Integer, string and missing attributes stay.
void modifyNormalAttribute(Detail& d, const NormalEdit& edit, const ElementGroup* selection);

}  // namespace zv::geo::normals
