#pragma once

// What snapping writes into the output: the snapped destination attribute,
// the snapped points group, and merged values and group memberships on the
// written points.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

struct FuseModes {
    bool grid = false;
    bool clustered = false;
    bool sameGeometry = true;
    bool consolidate = false;
    int32_t pointCount = 0;
};

enum GroupPropagation : int32_t {
    kGroupLeast = 0,
    kGroupGreatest = 1,
    kGroupUnion = 2,
    kGroupIntersect = 3,
    kGroupMode = 4,
};

// Point attribute `name` (a valid name) of out gets every point's best
// target; -1 in clustered mode for points in no cluster.
void writeSnappedAttribute(Detail& out, std::string_view name, const FuseScratch& s, const FuseModes& modes);

// Replaces the point group `name` of out by the snapped points; nothing for
// an invalid name.
void makeSnappedGroup(Detail& out, std::string_view name, const FuseScratch& s, const FuseModes& modes);

// Merges components [0, components) of source into destination on the
// written points.
void propagateNumeric(FuseScratch& s, const FuseModes& modes, const Attribute& source, Attribute& destination,
                      int64_t components, int32_t method, const Attribute* weight);
void propagateString(FuseScratch& s, const FuseModes& modes, const Attribute& source, Attribute& destination,
                     int32_t method, const Attribute* weight);
// Sets or clears the membership of every written point in destination.
void propagateGroup(const FuseScratch& s, const FuseModes& modes, const ElementGroup& source,
                    ElementGroup& destination, int32_t method);

}  // namespace zv::geo::cleanup
