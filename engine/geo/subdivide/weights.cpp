/*
 * Turns a uniform weight and the input's crease and corner attributes into per-edge and per-point
 * sharpness, and marks the faces that touch the boundary as holes. The functions share the level's
 * arrays and reach the input elements through its origin maps. setUniformEdgeWeight sizes and
 * overwrites the edge array, so calling it after applyCreaseAttributes would erase the creases;
 * the attribute functions index arrays that must already be sized.
 */
#include "geo/subdivide/weights.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::subdivide {

namespace {

constexpr double kMaxWeight = 10.0;

float clampWeight(double w) {
    // NaN is caught first because std::clamp would let it through, its comparisons all being
    // false. Otherwise -1 becomes 0 and 12.5 becomes 10.
    return std::isnan(w) ? 0.0f : static_cast<float>(std::clamp(w, 0.0, kMaxWeight));
}

const Attribute* numericAttribute(const Detail& in, AttributeOwner owner, const char* name) {
    const Attribute* a = in.findAttribute(owner, name);
    return a && a->storage != Storage::String ? a : nullptr;
}

}  // namespace

void setUniformEdgeWeight(Level& level, double weight) {
    level.edgeSharpness.assign(static_cast<size_t>(level.edgeCount()), clampWeight(weight));
}

void applyCreaseAttributes(const Detail& in, Level& level) {
    const Attribute* vertex = numericAttribute(in, AttributeOwner::Vertex, "creaseweight");
    const Attribute* prim = numericAttribute(in, AttributeOwner::Primitive, "creaseweight");
    if (!vertex && !prim) {
        return;
    }
    for (int f = 0; f < level.faceCount(); ++f) {
        const float faceWeight = prim ? clampWeight(prim->getAsDouble(level.faceOrigin[f], 0)) : 0.0f;
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            const float cornerWeight =
                vertex ? clampWeight(vertex->getAsDouble(level.cornerOrigin[c], 0)) : 0.0f;
            // Faces that share an edge meet in this one entry, and the maximum makes their order
            // irrelevant: a uniform 2 with corner weights 3 and 5 ends at 5. An attribute can thus
            // raise the uniform weight but not lower it.
            float& edge = level.edgeSharpness[level.faceEdges[c]];
            edge = std::max({edge, faceWeight, cornerWeight});
        }
    }
}

void applyCornerWeights(const Detail& in, Level& level) {
    const Attribute* corner = numericAttribute(in, AttributeOwner::Point, "cornerweight");
    if (!corner) {
        return;
    }
    for (int k = 0; k < level.numPoints; ++k) {
        // Unlike the creases, this replaces the earlier sharpness, even with a smaller value.
        level.pointSharpness[k] = clampWeight(corner->getAsDouble(level.pointOrigin[k], 0));
    }
}

void markBoundaryHoles(const Incidence& incidence, Level& level) {
    TrackedVector<uint8_t> boundaryPoint(static_cast<size_t>(level.numPoints), 0);
    for (int e = 0; e < level.edgeCount(); ++e) {
        // Neighbouring offsets differ by the edge's face count, so an edge shared by three faces
        // is no boundary here.
        if (incidence.edgeFaceStart[e + 1] - incidence.edgeFaceStart[e] == 1) {
            boundaryPoint[level.edgeVerts[2 * e]] = 1;
            boundaryPoint[level.edgeVerts[2 * e + 1]] = 1;
        }
    }
    level.faceHole.assign(static_cast<size_t>(level.faceCount()), 0);
    for (int f = 0; f < level.faceCount(); ++f) {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            // One shared point is enough, without a boundary edge of its own: in a 3 by 3 grid of
            // quads only the middle face stays unmarked.
            if (boundaryPoint[level.faceVerts[c]]) {
                level.faceHole[f] = 1;
                break;
            }
        }
    }
}

}  // namespace zv::geo::subdivide
