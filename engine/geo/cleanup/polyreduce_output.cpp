/*
 * Assembles the output of a reduction in a fixed order: the point map, the list of copied
 * primitives, the element counts, the connectivity, the positions, then attributes, groups and
 * edge groups. The counts of copied primitives and vertices are the offsets at which the reducer's
 * polygons and corners begin, and the later writers all receive them. pointMap and outPointSrc are
 * filled first because vertices, positions, value sources and edge groups read them. The reducer
 * is queried until the very end.
 */
#include "geo/cleanup/polyreduce_output.h"

#include "core/index_at.h"
#include "geo/cleanup/polyreduce_sources.h"
#include "geo/cleanup/polyreduce_topology.h"

namespace zv::geo::cleanup {

namespace {

// Keeps every point that no triangle uses and every used point the reducer
// left alive, in input order.
void mapPoints(PolyReduceScratch& scratch, int64_t points) {
    // Starting from -1 leaves every point skipped below marked as removed.
    scratch.pointMap.assign(at(points), -1);
    scratch.outPointSrc.clear();
    scratch.outPointSrc.reserve(at(points));
    for (int64_t p = 0; p < points; ++p) {
        const auto point = static_cast<int32_t>(p);
        if (!scratch.pointUsed[at(p)] || scratch.reducer.alive(point)) {
            // The list size before the push is the new index. If point 1 of four is used and no
            // longer alive, pointMap becomes {0, -1, 1, 2} and outPointSrc {0, 2, 3}.
            scratch.pointMap[at(p)] = static_cast<int32_t>(scratch.outPointSrc.size());
            scratch.outPointSrc.push_back(point);
        }
    }
}

// The primitives that are not reduced, in input order; returns their vertex count.
int64_t listCopiedPrimitives(const Detail& input, const PolyReduceScratch& scratch,
                             TrackedVector<int32_t>& copiedPrims) {
    const int64_t primitives = input.primitiveCount();
    // polySource has one entry per included primitive, so the difference is the exact number of
    // copies.
    copiedPrims.reserve(at(primitives - static_cast<int64_t>(scratch.polySource.size())));
    int64_t vertices = 0;
    for (int64_t q = 0; q < primitives; ++q) {
        if (!scratch.primIncluded[at(q)]) {
            copiedPrims.push_back(static_cast<int32_t>(q));
            vertices += input.primitiveInfo(q).vertexCount;
        }
    }
    return vertices;
}

void writeCopiedPrimitives(Detail& output, const Detail& input, const PolyReduceScratch& scratch,
                           const TrackedVector<int32_t>& copiedPrims,
                           TrackedVector<int32_t>& copiedVertexStart) {
    copiedVertexStart.resize(copiedPrims.size());
    int64_t f = 0;
    for (size_t j = 0; j < copiedPrims.size(); ++j) {
        const int64_t q = copiedPrims[j];
        const PrimitiveInfo info = input.primitiveInfo(q);
        // Starts are running sums: primitives of 4, 3 and 5 vertices begin at 0, 4 and 7. This
        // ascending order is what the binary search in PolyReduceSources::vertexSourceOf depends
        // on.
        copiedVertexStart[j] = static_cast<int32_t>(f);
        const auto out = static_cast<int64_t>(j);
        output.setPrimitive(out, f, info.vertexCount, info.closed);
        output.copyCurveInfo(out, input, q);
        for (int64_t k = 0; k < info.vertexCount; ++k) {
            // A removed point would give -1 here, so the points of copied primitives must survive
            // the reduction; lockPassThroughPoints serves that.
            output.setVertexPoint(f + k, scratch.pointMap[at(input.vertexPoint.get(info.start + k, 0))]);
        }
        f += info.vertexCount;
    }
}

}  // namespace

void writeReducedGeometry(const Detail& input, bool validRest, PolyReduceScratch& scratch, Detail& output) {
    const polyreduce::Reducer& reducer = scratch.reducer;
    mapPoints(scratch, input.pointCount());
    TrackedVector<int32_t> copiedPrims;
    TrackedVector<int32_t> copiedVertexStart;
    const int64_t copiedVertices = listCopiedPrimitives(input, scratch, copiedPrims);
    const auto copied = static_cast<int64_t>(copiedPrims.size());
    const auto polygons = static_cast<int64_t>(reducer.polygons.size());
    const auto corners = static_cast<int64_t>(reducer.corners.size());

    // Drops the old contents but keeps the string table. Since input is still read below, it must
    // be a different object from output.
    output = Detail(output.strings());
    output.setPointCount(static_cast<int64_t>(scratch.outPointSrc.size()));
    output.setVertexAndPrimitiveCounts(copiedVertices + corners, copied + polygons);
    writeCopiedPrimitives(output, input, scratch, copiedPrims, copiedVertexStart);

    // Holds references to the two local arrays and the scratch, so it is built once they are
    // filled and must not outlive this call.
    const PolyReduceSources sources(input, scratch, copiedPrims, copiedVertexStart, copiedVertices);
    if (polygons > 0) {
        writeReducedPrimitives(output, copied, copiedVertices, reducer);
    }
    if (corners > 0) {
        writeReducedVertexPoints(output, copiedVertices, scratch.pointMap, reducer);
    }
    if (output.pointCount() > 0) {
        const auto& inputP = std::get<PageAttribute<float>>(input.P()->values);
        writeReducedPositions(output.positions(), scratch, inputP, validRest, sources);
    }
    transferReducedValues(output, input, sources);
    // Looks up edges in output, so the primitives and vertex points must be complete by now.
    restrictEdgeGroups(output, input, scratch.pointMap);
    // Comes last because sources asks the reducer for positions, corners and polygons up to this
    // point.
    scratch.reducer.releaseWork();
}

}  // namespace zv::geo::cleanup
