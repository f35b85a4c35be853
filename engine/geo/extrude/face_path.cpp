/*
 * Runs a face extrusion step by step, passing results along in the scratch. Clusters, directions
 * and front positions come first, and the output is planned from them; both early returns lie
 * before the first call that takes output, so a failed cook leaves it untouched. After that the
 * elements are written, attributes transferred, rings and front placed, and UVs, groups and
 * normals added.
 */
#include "geo/extrude/face_path.h"

#include "geo/extrude/clusters.h"
#include "geo/extrude/directions.h"
#include "geo/extrude/extrude_normals.h"
#include "geo/extrude/frames.h"
#include "geo/extrude/output_groups.h"
#include "geo/extrude/ring_placement.h"
#include "geo/extrude/side_uvs.h"
#include "geo/extrude/side_wiring.h"
#include "geo/extrude/spine_fit.h"
#include "geo/extrude/topology.h"
#include "geo/extrude/transfer.h"

namespace zv::geo::extrude {

FacePathResult extrudeFaces(Detail& output, const Detail& input, const FaceSettings& fs, CookScratch& s,
                            TrackedString& message) {
    buildClusters(input, fs.splitComponents, s);
    if (!computeDirections(input, fs, s, message)) {
        return FacePathResult::InvalidPointNormal;
    }
    placeFronts(input, fs, s);
    FaceExtrudeCounts counts;
    if (!planFaceOutput(input, fs, s, counts)) {
        return FacePathResult::TooManyElements;
    }
    writeKeptAndFront(output, input, fs, s, counts);
    if (fs.outputSide) {
        wireSideFaces(output, s, counts);
    }
    transferAttributesAndGroups(output, input, s, counts);
    s.ringParameters.clear();
    if (fs.outputSide) {
        // Fewer than two points make no curve to follow.
        if (s.spinePoints.size() < 2) {
            fitStraightClusters(s);
        } else {
            for (size_t c = 0; c < s.clusters.size(); ++c) {
                Cluster& cluster = s.clusters[c];
                if (cluster.loopCount == 0) {
                    // Without a boundary loop there is no wall to fit, so the cluster just points
                    // at the list's current end.
                    cluster.firstRingParameter = static_cast<int32_t>(s.ringParameters.size());
                    continue;
                }
                fitClusterSpine(fs, s, static_cast<int32_t>(c));
                if (cluster.usesSpine) {
                    placeSpineRings(output, input, fs, s, counts, static_cast<int32_t>(c));
                }
            }
        }
        placeStraightRings(output, input, fs, s, counts);
    }
    placeFront(output, fs, s, counts);
    writeFaceSideUVs(output, input, fs, s, counts.keptAndFrontVertices());
    copyFaceEdgeGroups(output, input, fs, s, counts);
    makeFaceOutputGroups(output, fs, s, counts);
    // Last, because normals are computed from the output as the placing steps left it.
    writeFaceNormals(output, fs.normals, fs.outputFront || fs.outputSide, counts.keptPoints, s);
    return FacePathResult::Done;
}

}  // namespace zv::geo::extrude
