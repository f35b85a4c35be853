#pragma once

// Copies of one element's values between attributes of any storage, and the
// move of point normals onto the vertices.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"

namespace zv::geo::fracture {

// The attribute of that name on target, matching model's storage, tuple size
// and type info, created with model's defaults.
Attribute* makeMatchingAttribute(Detail& target, AttributeOwner owner, std::string_view name,
                                 const Attribute& model);

// Copies the first min(tuple sizes) components of element from into element
// to: strings through the table (empty without one) into string attributes
// only, numbers into numeric attributes only, integers exactly.
void copyElementValues(const Attribute& from, int64_t fromElement, Attribute& to, int64_t toElement,
                       StringsTable* strings);

// A point "N" not of string storage becomes a vertex "N" holding each
// vertex's point value; returns whether it moved.
bool pointNormalsToVertices(Detail& d, StringsTable* strings);

}  // namespace zv::geo::fracture
