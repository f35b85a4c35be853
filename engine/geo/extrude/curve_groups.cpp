/*
 * Fills the edge and side groups that the settings name, once the output's points and primitives
 * are laid out. Edges come from a walk over the curves' segments, taken either on the source
 * points or on the front points; side quads are found by their place after the kept primitives.
 */
#include "geo/extrude/curve_groups.h"

#include "core/cook_stop_work.h"
#include "geo/extrude/group_requests.h"
#include "geo/extrude/seam_edges.h"

namespace zv::geo::extrude {

namespace {

// front: the segments between the front points; otherwise the source
// curves' own segments.
void makeCurveEdgeGroup(Detail& output, const GroupRequest& request, bool front, const CookScratch& s,
                        const CurveExtrudeCounts& counts, bool frontPoints, const CookStop& stop) {
    EdgeGroup* group = requestedEdgeGroup(output, request);
    if (!group) {
        return;
    }
    // Tested after the group is requested, so without front points the group gets no edges. The
    // source points are in every output, so the back needs no such test.
    if (front && !frontPoints) {
        return;
    }
    StopCounter counter(stop, kRecordsPerLook);
    forEachCurveSeamEdge(s, counts.sourcePoints, front, [&](int64_t a, int64_t b) {
        counter.add(1);
        group->add(a, b);
    });
}

void makeSideGroup(Detail& output, const GroupRequest& request, const CurveExtrudeCounts& counts) {
    ElementGroup* group = requestedPrimitiveGroup(output, request);
    if (!group) {
        return;
    }
    // With 2 kept primitives and 6 quads this adds 2 to 7; without sides the range is empty.
    for (int64_t p = counts.keptPrims; p < counts.primitives(); ++p) {
        group->add(p);
    }
}

}  // namespace

void makeCurveOutputGroups(Detail& output, const CurveSettings& cs, const CookScratch& s,
                           const CurveExtrudeCounts& counts) {
    const bool frontPoints = cs.outputFront || cs.outputSide;
    makeCurveEdgeGroup(output, cs.frontGroup, true, s, counts, frontPoints, cs.stop);
    makeCurveEdgeGroup(output, cs.backGroup, false, s, counts, frontPoints, cs.stop);
    makeCurveEdgeGroup(output, cs.frontSeamGroup, true, s, counts, frontPoints, cs.stop);
    makeCurveEdgeGroup(output, cs.backSeamGroup, false, s, counts, frontPoints, cs.stop);
    makeSideGroup(output, cs.sideGroup, counts);
}

}  // namespace zv::geo::extrude
