#pragma once

// What snapping writes into the output: the snapped destination attribute,
// the snapped points group, and merged values and group memberships on the
// written points.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/cook_stop.h"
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
    // Looked at along the passes over the values.
    CookStop stop;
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
// One "Attributes to Snap" instance.
struct AttribPropagation {
    std::string_view pattern;
    std::string_view positionName;  // never propagated
    int32_t method = 0;
};

// Merges every point attribute of values whose name matches the pattern into
// the attribute of that name on out, made to match when it is missing or
// differs in being a string. False, at the first match, for the
// concatenating methods (instances before it stay applied).
bool propagateAttributes(Detail& out, const Detail& values, FuseScratch& s, const FuseModes& modes,
                         const AttribPropagation& instance, const Attribute* weight);

// Every non-internal point group of values whose name matches the pattern
// decides the membership of the written points in out's group of that name,
// made when missing; a group that cannot be made is skipped.
void propagateGroups(Detail& out, const Detail& values, const FuseScratch& s, const FuseModes& modes,
                     std::string_view pattern, int32_t method);

// Sets or clears the membership of every written point in destination.
void propagateGroup(const FuseScratch& s, const FuseModes& modes, const ElementGroup& source,
                    ElementGroup& destination, int32_t method);

}  // namespace zv::geo::cleanup
