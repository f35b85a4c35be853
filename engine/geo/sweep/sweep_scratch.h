#pragma once
// Everything a sweep cook works in, kept by the node between cooks so that
// its buffers keep their capacity.
#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/frame/transforms.h"
#include "geo/sweep/cross_circle.h"
#include "geo/sweep/order_attrib.h"
#include "geo/sweep/piece.h"
#include "geo/sweep/samples.h"
#include "geo/sweep/spans.h"
#include "geo/sweep/uv_source.h"

namespace zv::geo::sweep {

struct Scratch {
    ElementGroup backboneGroup{nullptr, "", AttributeOwner::Primitive, 0, false, false};
    ElementGroup crossGroup{nullptr, "", AttributeOwner::Primitive, 0, false, false};
    TrackedVector<int32_t> backboneList;
    TrackedVector<int32_t> crossList;
    OrderAttrib orderAttrib;
    TrackedVector<Piece> pieces;
    TrackedVector<Grid> grids;
    TrackedVector<Span> spans;
    // One cross-section primitive per row of every piece with several.
    TrackedVector<int32_t> rowSections;
    // The spans of the selected cross sections when they are cycled row by
    // row.
    TrackedVector<SectionSpan> crossSpans;
    UnfilledVector<int32_t> primVertexCounts;
    UnfilledVector<uint8_t> primClosedFlags;
    UnfilledVector<int32_t> primStartVertices;
    UnfilledVector<int32_t> vertexPoints;
    // One frame per backbone vertex and the flags curveTransforms sets.
    TrackedVector<frame::Xform> vertexXforms;
    TrackedVector<uint8_t> vertexXformFlags;
    TrackedVector<uint8_t> primUsed;
    // Rows: the first of each piece, then a matrix (9 doubles, row by row)
    // and a translation per row; normal matrices and quaternions (x, y,
    // z, w) only when an attribute needs them.
    TrackedVector<int64_t> rowStart;
    UnfilledVector<double> rowMatrices;
    UnfilledVector<double> rowTranslations;
    UnfilledVector<double> rowNormalMatrices;
    UnfilledVector<double> rowQuaternions;
    TrackedVector<Point2> capPoints;
    // Local points of a built-in cross section, three doubles each.
    TrackedVector<double> builtInPoints;
    // Packed output positions.
    UnfilledVector<float> positions;
    // Where each output point, vertex and primitive takes its values.
    UnfilledVector<CsSample> pointSamples;
    UnfilledVector<CsSample> vertexSamples;
    UnfilledVector<PrimSource> primSources;
    UnfilledVector<int32_t> backbonePoints;
    UnfilledVector<int32_t> backboneVertices;
    UnfilledVector<uint8_t> backboneSeams;
    // The attributes carried from the cross sections and the backbones.
    TrackedVector<AttribPair> crossPairs;
    TrackedVector<AttribPair> backbonePairs;
    TrackedVector<GroupPair> crossGroupPairs;
    TrackedVector<GroupPair> backboneGroupPairs;
    // The texture coordinates to fill, the node's own "uv" among them at
    // uvEntry (-1 without), the u of every cross-section vertex and of the
    // columns of a built-in shape.
    TrackedVector<UvSource> uvSources;
    int64_t uvEntry = -1;
    TrackedVector<float> crossSectionUs;
    TrackedVector<double> shapeColumnUs;
    // The inputs with their curves turned into polygons.
    TrackedPtr<Detail> convertedBackbones;
    TrackedPtr<Detail> convertedCrossSections;
};

}  // namespace zv::geo::sweep
