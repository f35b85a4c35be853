#include "geo/copy/copy_points.h"

#include <limits>

#include "core/element_selection.h"
#include "core/element_selection_tokens.h"
#include "geo/copy/copy_layout.h"
#include "geo/copy/copy_points_attribs.h"
#include "geo/copy/copy_points_kernels.h"
#include "geo/copy/copy_points_layout.h"
#include "geo/copy/copy_points_pieces.h"
#include "geo/transform/point_xform.h"

namespace zv::geo::copypoints {

namespace {

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
constexpr const char* kTooMany = "Too many elements.";

// copyTargets from the target pattern, in the order the pattern names them.
bool selectTargets(const Detail& target, std::string_view pattern, CopyScratch& s, TrackedString& error,
                   PatternScratch* patterns) {
    s.copyTargets.clear();
    if (isBlankPattern(pattern)) {
        s.copyTargets.resize(static_cast<size_t>(target.pointCount()));
        for (int64_t i = 0; i < target.pointCount(); ++i) {
            s.copyTargets[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        }
        return true;
    }
    if (!parseElementPattern(target, AttributeOwner::Point, pattern, s.targetSelection, &error, patterns)) {
        return false;
    }
    s.copyTargets.reserve(static_cast<size_t>(s.targetSelection.memberCount()));
    for (const int64_t i : s.targetSelection.order) {
        if (i >= 0) {
            s.copyTargets.push_back(static_cast<int32_t>(i));
        }
    }
    return true;
}

// Offsets with pieces, per-copy sizes without; false when a total leaves
// 32 bits.
bool layOut(bool hasPieces, CopyScratch& s, CopyLayout& l) {
    l.scratch = &s;
    l.hasPieces = hasPieces;
    l.nCopies = static_cast<int64_t>(s.copyTargets.size());
    TrackedVector<int64_t>* offsets[3] = {&s.vertexOffsets, &s.pointOffsets, &s.primOffsets};
    for (int k = 0; k < 3; ++k) {
        offsets[k]->clear();
    }
    if (!hasPieces) {
        const CopyPiece& p = s.pieces[0];
        const size_t sizes[3] = {p.vertices.size(), p.points.size(), p.prims.size()};
        for (int k = 0; k < 3; ++k) {
            l.perCopy[k] = static_cast<int64_t>(sizes[k]);
            l.total[k] = l.perCopy[k] * l.nCopies;
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            offsets[k]->reserve(static_cast<size_t>(l.nCopies + 1));
            offsets[k]->push_back(0);
        }
        for (int64_t c = 0; c < l.nCopies; ++c) {
            const CopyPiece& p = s.pieces[static_cast<size_t>(s.copyPieces[static_cast<size_t>(c)])];
            const size_t sizes[3] = {p.vertices.size(), p.points.size(), p.prims.size()};
            for (int k = 0; k < 3; ++k) {
                offsets[k]->push_back(offsets[k]->back() + static_cast<int64_t>(sizes[k]));
            }
        }
        for (int k = 0; k < 3; ++k) {
            l.total[k] = offsets[k]->back();
        }
    }
    return l.total[0] <= kMaxElements && l.total[1] <= kMaxElements && l.total[2] <= kMaxElements;
}

// The transforms of the copies; true when they are oriented.
bool buildTransforms(const Detail& target, const CopyToPointsParms& p, CopyScratch& s) {
    PointXformAttribs attribs;
    if (p.transform) {
        attribs = findPointXformAttribs(target);
    }
    const bool anyAttrib = attribs.direction || attribs.up || attribs.trans || attribs.pscale ||
                           attribs.scale || attribs.rot || attribs.orient || attribs.pivot ||
                           attribs.transform3 || attribs.transform4;
    const bool implicitNormals =
        p.transform && !attribs.direction && p.useImplicitNormals && target.primitiveCount() > 0;
    if (implicitNormals) {
        computePointNormals(target, kWeightAngle, s.targetNormals, s.normalScratch);
    }
    const bool oriented = anyAttrib || implicitNormals;
    computeTransforms(target, attribs, oriented, implicitNormals ? s.targetNormals.data() : nullptr, s);
    return oriented;
}

void rebuildTopology(Detail& out, const Detail& source, const CopyLayout& l) {
    out.setVertexAndPrimitiveCounts(0, 0);
    out.clearCurves();
    out.setPointCount(l.total[1]);
    out.setVertexAndPrimitiveCounts(l.total[0], l.total[2]);
    writeVertexPoints(out, l);
    writePrimitives(out, source, l);
    if (!source.hasCurveData() || l.total[2] < 1) {
        return;
    }
    int64_t i = 0;
    for (int64_t c = 0; c < l.nCopies; ++c) {
        for (const int32_t q : l.pieceOf(c).prims) {
            out.copyCurveInfo(i++, source, q);
        }
    }
}

}  // namespace

const char* copyToPoints(Detail& out, const Detail& source, const Detail& target, const CopyToPointsParms& p,
                         CopyScratch& s, TrackedString& error, PatternScratch* patterns) {
    if (source.pointCount() > kMaxElements || source.vertexCount() > kMaxElements ||
        source.primitiveCount() > kMaxElements || target.pointCount() > kMaxElements) {
        return kTooMany;
    }
    bool groupUsed = false;
    if (!selectCopySource(source, p.sourceGroup, p.sourceGroupType, s.sourcePoints, s.sourcePrims, groupUsed,
                          error, patterns)) {
        return error.c_str();
    }
    if (!selectTargets(target, p.targetGroup, s, error, patterns)) {
        return error.c_str();
    }
    const bool hasPieces = buildPieces(source, target, p.idAttrib, groupUsed, s);
    expandPieces(source, s);
    CopyLayout l;
    if (!layOut(hasPieces, s, l)) {
        return kTooMany;
    }
    const bool oriented = buildTransforms(target, p, s);
    collectTargetApplies(target, s);
    resetOutput(out);
    rebuildTopology(out, source, l);
    writeAttributesAndGroups(out, source, l, oriented);
    return nullptr;
}

}  // namespace zv::geo::copypoints
