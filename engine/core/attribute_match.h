#pragma once

// Single-attribute steps of attribute interpolation: an attribute's default
// tuple as doubles, and a container attribute matching another's storage and
// tuple size.

#include <string_view>

#include "core/attribute.h"
#include "core/memory_tracker.h"

namespace zv::geo {
class Detail;
}

namespace zv::geo::interp_detail {

// tupleSize values: the defaults as doubles, zeros for strings.
void defaultsOf(const Attribute& attribute, TrackedVector<double>& out);

// The attribute of that name with like's storage and tuple size, replacing a
// mismatching one (never point "P") and created with defaults when missing.
Attribute* matchAttribute(Detail& detail, AttributeOwner owner, std::string_view name, const Attribute& like,
                          const TrackedVector<double>& defaults);

}  // namespace zv::geo::interp_detail
