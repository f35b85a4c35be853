#pragma once

// The class menu of the attribute operators and the owner each entry names.

#include <cstdint>

#include "core/attribute.h"
#include "nodes/params/menu_entries.h"

namespace zv::sops::attributes {

inline constexpr MenuEntry kClassMenu[] = {
    {0, "detail", "Detail"}, {1, "primitive", "Primitive"}, {2, "point", "Point"}, {3, "vertex", "Vertex"}};

// 0 detail, 1 primitive, 2 point, 3 vertex; the value must lie in 0..3.
inline geo::AttributeOwner ownerOfClass(int64_t value) {
    constexpr geo::AttributeOwner kOwners[] = {geo::AttributeOwner::Detail, geo::AttributeOwner::Primitive,
                                               geo::AttributeOwner::Point, geo::AttributeOwner::Vertex};
    return kOwners[value];
}

}  // namespace zv::sops::attributes
