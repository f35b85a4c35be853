#pragma once

// Piece classes of a chain: attribute values as class texts and numbers, and
// classes by the connectivity of the primitives.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv::geo::deform {

// Component 0 of the element: a string's text, an integer's decimal text, a
// float truncated toward zero to a 64-bit integer (saturating, NaN giving 0)
// in decimal.
TrackedString attributeValueText(const StringsTable& strings, const Attribute& attribute, int64_t element);

// Component 0 of the element as a double; 0 for strings.
double attributeValueAsDouble(const Attribute& attribute, int64_t element);

// One class per primitive: points joined by the edges of primitives share a
// set, and the sets are numbered from 0 in the order of their lowest point,
// points that no primitive uses included. A primitive takes the class of its
// first vertex's point, 0 without vertices. The loops look at the stop.
void connectivityClasses(const Detail& detail, TrackedVector<int32_t>& classes, const CookStop& stop = {});

}  // namespace zv::geo::deform
