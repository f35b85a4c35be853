/*
 * Runs the copy cook in two stages. The first reads source and target and fills only the scratch
 * and the layout: it parses both patterns, collects the element lists of the pieces, lists one
 * target point per copy, sizes the output and builds the transforms. The second empties the
 * output, rebuilds its topology and writes attributes and groups. The checks that can refuse the
 * cook all sit in the first stage, so a refusal leaves the output as it was. The layout keeps a
 * pointer to the scratch, whose lists must stay as they are until the last write.
 */
#include "geo/copy/copy_points.h"

#include "core/element_selection.h"
#include "core/element_selection_tokens.h"
#include "geo/copy/copy_layout.h"
#include "geo/copy/copy_points_attribs.h"
#include "geo/copy/copy_points_kernels.h"
#include "geo/copy/copy_points_layout.h"
#include "geo/copy/copy_points_pieces.h"
#include "geo/transform/point_xform.h"

namespace zv::geo::copy {

namespace {

// The number of copies the target pattern asks for, one per target point
// without a pattern; a pattern is parsed into targetSelection.
bool countTargets(const Detail& target, std::string_view pattern, CopyScratch& s, int64_t& count,
                  TrackedString& error, PatternScratch* patterns) {
    if (isBlankPattern(pattern)) {
        count = target.pointCount();
        return true;
    }
    if (!parseElementPattern(target, AttributeOwner::Point, pattern, s.targetSelection, &error, patterns)) {
        return false;
    }
    count = s.targetSelection.memberCount();
    return true;
}

// copyTargets: the count target points of countTargets (none for 0), in
// point order without a pattern, else in the order the pattern names them.
void listTargets(std::string_view pattern, int64_t count, CopyScratch& s) {
    s.copyTargets.clear();
    if (count == 0) {
        return;
    }
    if (isBlankPattern(pattern)) {
        s.copyTargets.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            s.copyTargets[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        }
        return;
    }
    s.copyTargets.reserve(static_cast<size_t>(count));
    // The order of the pattern becomes the order of the copies: with 7 before 3, copy 0 sits on
    // point 7 and copy 1 on point 3. Negative entries are no point numbers and are passed over.
    for (const int64_t i : s.targetSelection.order) {
        if (i >= 0) {
            s.copyTargets.push_back(static_cast<int32_t>(i));
        }
    }
}

// Whether copies of the one piece stay within the element bound.
bool piecesFit(const CopyPiece& p, int64_t copies) {
    // Divides the bound instead of multiplying the size, and skips empty classes, which would
    // divide by zero. With 3 points in the piece, 2147483647 / 3 = 715827882 copies still fit and
    // one more does not.
    const size_t sizes[3] = {p.vertices.size(), p.points.size(), p.prims.size()};
    for (const size_t size : sizes) {
        if (size > 0 && copies > kMaxElements / static_cast<int64_t>(size)) {
            return false;
        }
    }
    return true;
}

bool isEmpty(const CopyPiece& p) {
    return p.vertices.empty() && p.points.empty() && p.prims.empty();
}

// Offsets with pieces, per-copy sizes without; false when a total leaves
// 32 bits.
bool layOut(bool hasPieces, CopyScratch& s, CopyLayout& l) {
    l.scratch = &s;
    l.hasPieces = hasPieces;
    l.nCopies = static_cast<int64_t>(s.copyTargets.size());
    TrackedVector<int64_t>* offsets[3] = {&s.vertexOffsets, &s.pointOffsets, &s.primOffsets};
    for (int k = 0; k < 3; ++k) {
        // The offsets are emptied in both cases, so none from an earlier cook remain when all
        // copies have the same size.
        offsets[k]->clear();
    }
    if (!hasPieces) {
        // With one piece a size per class is enough: 4 points and 3 copies give a total of 12, and
        // copy 2 starts at point 8.
        const CopyPiece& p = s.pieces[0];
        const size_t sizes[3] = {p.vertices.size(), p.points.size(), p.prims.size()};
        for (int k = 0; k < 3; ++k) {
            l.perCopy[k] = static_cast<int64_t>(sizes[k]);
            l.total[k] = l.perCopy[k] * l.nCopies;
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            // One entry more than there are copies: entry c is where copy c starts and the last
            // entry is the total. Copies of 4, 0 and 3 points give 0, 4, 4, 7.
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
    // Computed normals only stand in for a missing direction attribute, and only when the target
    // has primitives to derive them from.
    const bool implicitNormals =
        p.transform && !attribs.direction && p.useImplicitNormals && target.primitiveCount() > 0;
    if (implicitNormals) {
        normals::computePointNormals(target, normals::kWeightAngle, s.targetNormals, s.normalScratch);
    }
    const bool oriented = anyAttrib || implicitNormals;
    // Runs even when nothing orients the copies, because each one still moves to its target point.
    computeTransforms(target, attribs, oriented, implicitNormals ? s.targetNormals.data() : nullptr, s);
    return oriented;
}

void rebuildTopology(Detail& out, const Detail& source, const CopyLayout& l) {
    // Vertices and primitives go to zero before the point count changes, so no old vertex is left
    // pointing at a point that is gone.
    out.setVertexAndPrimitiveCounts(0, 0);
    out.clearCurves();
    out.setPointCount(l.total[1]);
    out.setVertexAndPrimitiveCounts(l.total[0], l.total[2]);
    writeVertexPoints(out, l);
    writePrimitives(out, source, l);
    if (!source.hasCurveData() || l.total[2] < 1) {
        return;
    }
    // i runs on across the copies in the order in which writePrimitives lays them out, so it is
    // the output number of the copy of q.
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
    // The lists store element numbers as int32_t, so these counts are bounded before any list is
    // filled.
    if (source.pointCount() > kMaxElements || source.vertexCount() > kMaxElements ||
        source.primitiveCount() > kMaxElements || target.pointCount() > kMaxElements) {
        return kTooMany;
    }
    bool groupUsed = false;
    if (!selectCopySource(source, p.sourceGroup, p.sourceGroupType, s.sourcePoints, s.sourcePrims, groupUsed,
                          error, patterns)) {
        return error.c_str();
    }
    int64_t copies = 0;
    if (!countTargets(target, p.targetGroup, s, copies, error, patterns)) {
        return error.c_str();
    }
    const bool hasPieces = usesPieces(source, target, p.idAttrib);
    if (hasPieces) {
        // The targets come first here: buildPieces gets no count of copies, only the scratch that
        // holds the list.
        listTargets(p.targetGroup, copies, s);
        buildPieces(source, target, p.idAttrib, groupUsed, s, p.stop);
        expandPieces(source, s, p.stop);
    } else {
        // One piece: its copies are sized before the targets are listed, and
        // copies of nothing need no targets.
        buildOnePiece(source, groupUsed, copies, s);
        expandPieces(source, s, p.stop);
        if (!piecesFit(s.pieces[0], copies)) {
            return kTooMany;
        }
        listTargets(p.targetGroup, isEmpty(s.pieces[0]) ? 0 : copies, s);
        // The requested number of copies may have dropped to zero for an empty piece, so the use
        // count is taken from the list itself.
        s.pieces[0].useCount = static_cast<int64_t>(s.copyTargets.size());
    }
    CopyLayout l;
    if (!layOut(hasPieces, s, l)) {
        return kTooMany;
    }
    const bool oriented = buildTransforms(target, p, s);
    collectTargetApplies(target, s);
    // From here on out changes, so no step that can refuse the cook may follow. Old attributes and
    // groups are retired before the counts change, and the topology stands before the attributes
    // that are sized by it.
    resetOutput(out);
    rebuildTopology(out, source, l);
    writeAttributesAndGroups(out, source, l, oriented);
    return nullptr;
}

}  // namespace zv::geo::copy
