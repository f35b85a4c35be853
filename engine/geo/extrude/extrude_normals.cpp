#include "geo/extrude/extrude_normals.h"

#include <algorithm>
#include <variant>

#include "core/page_attribute.h"
#include "core/type_info.h"
#include "geo/extrude/seam_edges.h"
#include "geo/normals/normals.h"

namespace zv::geo::extrude {

namespace {

bool isUsableNormal(const Attribute* n) {
    return n && n->storage != Storage::String && n->tupleSize == 3;
}

void writePointNormals(Detail& output, CookScratch& s) {
    Attribute* n = output.findAttribute(AttributeOwner::Point, "N");
    if (!isUsableNormal(n)) {
        return;
    }
    computePointNormals(output, kWeightAngle, s.normalValues, s.normalScratch);
    const int64_t points = output.pointCount();
    for (int64_t p = 0; p < points; ++p) {
        for (int64_t c = 0; c < 3; ++c) {
            n->setFromDouble(p, c, s.normalValues[static_cast<size_t>(3 * p + c)]);
        }
    }
}

// Negative angles (and NaN) give 0, larger ones than 180 give 180.
double cuspAngleOf(double degrees) {
    return degrees > 0 ? std::min(degrees, 180.0) : 0.0;
}

// addCusps(list, front) appends the front or the back seam edges, each seam
// at most seamEdges of them.
template <class AddCusps>
void writeNormals(Detail& output, const NormalSettings& ns, int64_t seamEdges, CookScratch& s,
                  AddCusps&& addCusps) {
    writePointNormals(output, s);
    if (!ns.addVertexNormals && !isUsableNormal(output.findAttribute(AttributeOwner::Vertex, "N"))) {
        return;
    }
    s.cuspEdges.clear();
    s.cuspEdges.newDataId();
    if (ns.addVertexNormals) {
        s.cuspList.clear();
        s.cuspList.reserve(static_cast<size_t>(seamEdges) * ((ns.cuspFront ? 1 : 0) + (ns.cuspBack ? 1 : 0)));
        if (ns.cuspFront) {
            addCusps(s.cuspList, true);
        }
        if (ns.cuspBack) {
            addCusps(s.cuspList, false);
        }
        s.cuspEdges.addAll(s.cuspList.data(), static_cast<int64_t>(s.cuspList.size()));
    }
    Attribute* n =
        output.changeAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    computeVertexNormals(output, kWeightAngleFace, cuspAngleOf(ns.cuspAngle), &s.cuspEdges,
                         std::get<PageAttribute<float>>(n->values), s.normalScratch);
}

}  // namespace

void writeFaceNormals(Detail& output, const NormalSettings& ns, bool frontPoints, int64_t keptPoints,
                      CookScratch& s) {
    const auto seamEdges = static_cast<int64_t>(s.boundaryCorners.size());
    writeNormals(output, ns, seamEdges, s, [&](TrackedVector<EdgeGroup::Edge>& list, bool front) {
        if (front && !frontPoints) {
            return;
        }
        forEachLoopSeamEdge(s, keptPoints, front, [&](int64_t a, int64_t b) { list.push_back({a, b}); });
    });
}

void writeCurveNormals(Detail& output, const NormalSettings& ns, bool frontPoints, int64_t sourcePoints,
                       CookScratch& s) {
    int64_t seamEdges = 0;
    for (const Cluster& c : s.clusters) {
        seamEdges += std::max(c.pointCount - 1, 0);
    }
    writeNormals(output, ns, seamEdges, s, [&](TrackedVector<EdgeGroup::Edge>& list, bool front) {
        if (front && !frontPoints) {
            return;
        }
        forEachCurveSeamEdge(s, sourcePoints, front, [&](int64_t a, int64_t b) { list.push_back({a, b}); });
    });
}

}  // namespace zv::geo::extrude
