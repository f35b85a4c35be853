#pragma once

// The parameters of one group-creating cook: the target group, its class,
// the merge mode, the base group and the snapshot of the selection filters.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/groups/group_merge.h"

namespace zv::geo::groups {

// The "grouptype" menu values.
enum class GroupClass : int32_t { Primitive = 0, Point = 1, Edge = 2, Vertex = 3 };

// The filter snapshot, taken before anything is selected.
struct GroupCreateSettings {
    bool bounding = false;
    int32_t boundType = 0;
    math::Vec3<double> size{1, 1, 1};
    math::Vec3<double> center{0, 0, 0};
    bool partial = false;
    bool byNormal = false;
    bool nonPlanar = false;
    double nonPlanarTol = 0;
    math::Vec3<double> dir{0, 0, 1};
    double angle = 180;
    bool opposite = false;
    bool byEdges = false;
    bool useMinAngle = false;
    bool useMaxAngle = false;
    bool useMinLength = false;
    bool useMaxLength = false;
    bool useDepth = false;
    bool unshared = false;
    double minAngle = 0;
    double maxAngle = 0;
    double minLength = 0;
    double maxLength = 0;
    int32_t depthSteps = 0;
    TrackedString depthGroup;
    bool random = false;
    double seed = 0;
    bool useSeedAttrib = false;
    TrackedString seedAttrib;
    double percent = 0;
};

struct GroupCreateJob {
    TrackedString name;
    GroupClass groupClass = GroupClass::Primitive;
    GroupMergeMode mode = GroupMergeMode::Replace;
    bool useBase = true;
    TrackedString baseGroup;
    bool ordered = false;
    int64_t geoType = 0;
    GroupCreateSettings settings;
};

// The owner of an element class (the edge class has none; it maps to point).
AttributeOwner ownerOf(GroupClass c);

}  // namespace zv::geo::groups
