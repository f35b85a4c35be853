#pragma once
// The working set of one copy-to-points node, kept with its capacity between
// cooks: the pieces of the source, the copies with their targets, offsets and
// transforms, the target rules and the selections. Element classes: 0 vertex,
// 1 point, 2 primitive.
#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::geo::copy {

// A part of the source that is copied as a whole.
struct CopyPiece {
    // Source vertices, primitive by primitive in prims order.
    TrackedVector<int32_t> vertices;
    // Source points, ascending.
    TrackedVector<int32_t> points;
    // Source primitives, ascending.
    TrackedVector<int32_t> prims;
    // Per entry of vertices: the index of its point in points, or -1.
    TrackedVector<int32_t> vertexPoint;
    // Per entry of prims: the index in vertices of its first vertex.
    TrackedVector<int32_t> primStart;
    int64_t useCount = 0;

    void clear() {
        vertices.clear();
        points.clear();
        prims.clear();
        vertexPoint.clear();
        primStart.clear();
        useCount = 0;
    }
};

// Methods of a target rule.
enum ApplyMethod : int32_t {
    kApplyCopy = 0,
    kApplyNone = 1,
    kApplyMultiply = 2,
    kApplyAdd = 3,
    kApplySubtract = 4
};

// One instance of the "targetattribs" rules.
struct TargetAttribRule {
    bool apply = true;
    // 0 points, 1 vertices, 2 primitives.
    int32_t applyTo = 0;
    int32_t method = kApplyCopy;
    TrackedString pattern;
};

// A target point attribute or point group that a rule selected.
struct TargetApply {
    TrackedString name;
    const Attribute* attribute = nullptr;
    const ElementGroup* group = nullptr;
    int32_t elementClass = 1;
    int32_t method = kApplyCopy;
};

struct CopyScratch {
    // Exactly one without a piece attribute.
    TrackedVector<CopyPiece> pieces;
    // Target point of each copy, in copy order.
    TrackedVector<int32_t> copyTargets;
    // Piece of each copy (with a piece attribute only).
    TrackedVector<int32_t> copyPieces;
    // With a piece attribute: copies + 1 prefix sums of the copies' sizes.
    TrackedVector<int64_t> vertexOffsets;
    TrackedVector<int64_t> pointOffsets;
    TrackedVector<int64_t> primOffsets;
    // 12 doubles per copy: 3x3 linear part row by row, translation.
    TrackedVector<double> transforms;
    // Implicit point normals of the target, 3 per point.
    TrackedVector<double> targetNormals;
    normals::NormalScratch normalScratch;
    TrackedVector<TargetAttribRule> rules;
    TrackedVector<TargetApply> attribApplies;
    TrackedVector<TargetApply> groupApplies;
    ElementGroup sourcePoints{nullptr, {}, AttributeOwner::Point, 0, false, true};
    ElementGroup sourcePrims{nullptr, {}, AttributeOwner::Primitive, 0, false, true};
    ElementGroup targetSelection{nullptr, {}, AttributeOwner::Point, 0, true, true};
    // Piece id of each selected target point, in target order.
    TrackedVector<int64_t> targetIds;
    // The distinct target ids, ascending.
    TrackedVector<int64_t> pieceIds;
    // Piece of each source point (-1 none) for a piece attribute on points.
    TrackedVector<int32_t> pointPiece;
};

}  // namespace zv::geo::copy
