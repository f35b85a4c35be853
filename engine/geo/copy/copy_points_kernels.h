#pragma once
// The page-parallel kernels of a copy-to-points cook: per-copy transforms,
// output topology, source attribute and group values, and the values and
// memberships that the target points give their copies.
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/copy/copy_points_layout.h"
#include "geo/transform/attrib_xform.h"
#include "geo/transform/point_xform.h"

namespace zv::geo::copy {

struct AttribCopy {
    int32_t elementClass;
    const Attribute* source;
    Attribute* output;
    XformKind kind;
};

struct GroupCopy {
    int32_t elementClass;
    const ElementGroup* source;
    ElementGroup* output;
};

struct EdgeGroupCopy {
    const EdgeGroup* source;
    EdgeGroup* output;
};

struct TargetApplyJob {
    const TargetApply* apply;
    Attribute* output;
    ElementGroup* group;
    int32_t elementClass;
    int32_t method;
};

// scratch.transforms of every copy from the target point's position and,
// when oriented, its transform attributes (fallback normals when given);
// without orientation only the translations are written.
void computeTransforms(const Detail& target, const PointXformAttribs& attribs, bool oriented,
                       const double* fallbackNormals, CopyScratch& scratch);

// The vertex-to-point and primitive tables of the output.
void writeVertexPoints(Detail& out, const CopyLayout& l);
void writePrimitives(Detail& out, const Detail& source, const CopyLayout& l);

// The job's values over its class's n output elements, transformed by kind
// with the copies' transforms; nothing when the value types differ.
void copyAttribute(const AttribCopy& job, const CopyLayout& l, bool oriented, int64_t n);
// Output membership from the source element each output element copies.
void copyGroup(const GroupCopy& job, const CopyLayout& l, int64_t n);
// Output membership from the copy's target point (method copy).
void applyTargetGroup(const TargetApplyJob& job, const CopyLayout& l, int64_t n);
// Methods multiply, add and subtract of a target group, element by element.
void combineTargetGroup(const TargetApplyJob& job, const CopyLayout& l, int64_t n);
// The target point's value written (copy) or combined into each element of
// its copies.
void applyTargetAttribute(const TargetApplyJob& job, const CopyLayout& l, int64_t n);

}  // namespace zv::geo::copy
