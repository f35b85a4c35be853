/*
 * Runs the curve extrusion as one fixed sequence over shared scratch data: fronts, counts, rings,
 * then the output and what is built on it.
 */
#include "geo/extrude/curve_path.h"

#include "geo/extrude/curve_fronts.h"
#include "geo/extrude/curve_groups.h"
#include "geo/extrude/curve_layout.h"
#include "geo/extrude/curve_rings.h"
#include "geo/extrude/extrude_normals.h"
#include "geo/extrude/side_uvs.h"

namespace zv::geo::extrude {

FacePathResult cookCurves(Detail& output, const Detail& input, const CurveSettings& cs, CookScratch& s,
                          TrackedString& message) {
    if (!placeCurveFronts(input, cs, s, message)) {
        return FacePathResult::InvalidPointNormal;
    }
    CurveExtrudeCounts counts;
    if (!planCurveOutput(input, cs, s, counts)) {
        return FacePathResult::TooManyElements;
    }
    TrackedVector<int32_t> ringFirst;
    // Comes after the limit test, so no ring memory is taken for an output that is refused. It
    // also gives the front points their final scale, which placeCurvePoints then writes.
    placeCurveRings(input, cs, s, ringFirst);
    writeCurveTopology(output, input, cs, s, ringFirst, counts);
    transferCurveAttributesAndGroups(output, input, s, counts);
    placeCurvePoints(output, s, counts);
    writeCurveSideUVs(output, input, cs, s, counts.keptVertices);
    copyCurveEdgeGroups(output, input, cs, s, counts);
    // After the copies, so that a requested group replaces a copied one of the same name.
    makeCurveOutputGroups(output, cs, s, counts);
    writeCurveNormals(output, cs.normals, cs.outputFront || cs.outputSide, counts.sourcePoints, s);
    return FacePathResult::Done;
}

}  // namespace zv::geo::extrude
