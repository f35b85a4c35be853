/*
 * Decides, before any output is written, which final-level faces and points and which unselected
 * input primitives the output holds. planOutput fills the refined half of one OutputLayout and
 * then the pass-through half; the halves write different fields, so neither depends on the other's
 * result. When points have to be compacted, both halves mark the used ones with 0 in a table
 * preset to -1, then sweep it in ascending order and replace the marks with consecutive numbers.
 * Each half numbers its elements from 0, and the layout's accessors put the refined ones after the
 * pass-through ones.
 */
#include "geo/subdivide/output_layout.h"

#include <algorithm>

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kLayoutGrain = 512;

void planRefinedPart(const Level& level, const OutputSettings& settings, OutputLayout& layout) {
    const int faces = level.faceCount();
    layout.allEmitted =
        !settings.removeHoles || std::find_if(level.faceHole.begin(), level.faceHole.end(),
                                              [](uint8_t h) { return h != 0; }) == level.faceHole.end();
    // Level 0 keeps the corner counts of the input polygons.
    if (settings.depth > 0 || settings.scheme == Scheme::Loop) {
        // A positive count lets emittedFaceOfVertex divide instead of searching: with 4 corners,
        // refined vertex 10 is in emitted face 2.
        layout.cornersPerFace = settings.scheme == Scheme::Loop ? 3 : 4;
    } else {
        layout.cornersPerFace = 0;
    }
    // The identity numbering also keeps points that no face uses; the path below keeps only points
    // of emitted faces.
    if (layout.allEmitted) {
        layout.emittedFaces.resize(static_cast<size_t>(faces));
        layout.emittedStart.resize(static_cast<size_t>(faces) + 1);
        layout.refinedPointIndex.resize(static_cast<size_t>(level.numPoints));
        layout.refinedPoints.resize(static_cast<size_t>(level.numPoints));
        parallelRange(
            faces + 1,
            [&](int begin, int end) {
                // The loop runs to faces + 1 because emittedStart ends with the total corner
                // count, while emittedFaces has no entry there.
                for (int f = begin; f < end; ++f) {
                    layout.emittedStart[f] = level.faceStart[f];
                    if (f < faces) {
                        layout.emittedFaces[f] = f;
                    }
                }
            },
            kLayoutGrain);
        parallelRange(
            level.numPoints,
            [&](int begin, int end) {
                for (int p = begin; p < end; ++p) {
                    layout.refinedPointIndex[p] = p;
                    layout.refinedPoints[p] = p;
                }
            },
            kLayoutGrain);
        return;
    }
    layout.emittedFaces.clear();
    layout.emittedStart.assign(1, 0);
    layout.refinedPointIndex.assign(static_cast<size_t>(level.numPoints), -1);
    for (int f = 0; f < faces; ++f) {
        if (level.faceHole[f] != 0) {
            continue;
        }
        layout.emittedFaces.push_back(f);
        layout.emittedStart.push_back(layout.emittedStart.back() +
                                      (level.faceStart[f + 1] - level.faceStart[f]));
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            // 0 is only a mark here; the sweep below replaces it with the point's real number.
            layout.refinedPointIndex[level.faceVerts[c]] = 0;
        }
    }
    layout.refinedPoints.clear();
    for (int p = 0; p < level.numPoints; ++p) {
        if (layout.refinedPointIndex[p] == 0) {
            // If only points 2 and 5 are marked they become 0 and 1, and refinedPoints holds {2,
            // 5}.
            layout.refinedPointIndex[p] = static_cast<int>(layout.refinedPoints.size());
            layout.refinedPoints.push_back(p);
        }
    }
}

void planPassThrough(const Detail& in, const OutputSettings& settings, OutputLayout& layout) {
    layout.passPrims.clear();
    layout.passPoints.clear();
    layout.passVertexStart.assign(1, 0);
    layout.passPointIndex.clear();
    // With nothing passed through, passVertexStart stays {0}, so the pass-through counts are zero
    // and refined elements start at output index 0.
    if (!settings.selection || settings.selectedCount >= in.primitiveCount()) {
        return;
    }
    layout.passPointIndex.assign(static_cast<size_t>(in.pointCount()), -1);
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (settings.selection->contains(p)) {
            continue;
        }
        const int64_t start = in.primStart.get(p, 0);
        const int64_t n = in.primVertexCount.get(p, 0);
        layout.passPrims.push_back(static_cast<int>(p));
        layout.passVertexStart.push_back(layout.passVertexStart.back() + n);
        for (int64_t v = start; v < start + n; ++v) {
            layout.passPointIndex[in.vertexPoint.get(v, 0)] = 0;
        }
    }
    // Sweeping in input order keeps the passed points in their input order, whichever primitive
    // used them first.
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        if (layout.passPointIndex[p] == 0) {
            layout.passPointIndex[p] = static_cast<int>(layout.passPoints.size());
            layout.passPoints.push_back(static_cast<int>(p));
        }
    }
}

}  // namespace

void planOutput(const Detail& in, const Level& level, const OutputSettings& settings, OutputLayout& layout) {
    planRefinedPart(level, settings, layout);
    planPassThrough(in, settings, layout);
}

}  // namespace zv::geo::subdivide
