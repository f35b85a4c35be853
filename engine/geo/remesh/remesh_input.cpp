/*
 * Turns the selected primitives of a source detail into the remesher's input of points, triangles
 * and optional constraints. Selection comes first, since the limits and the geometry read
 * s.selectedPrims. fillInputGeometry then resets the input and records which source vertex and
 * primitive each corner and triangle came from. The functions for hard edges, hard points, seams
 * and reference points rely on those maps and must run after it. The two limit checks guard the
 * 32-bit indices, one before the input is built and one before remeshing.
 */
#include "geo/remesh/remesh_input.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/index_at.h"
#include "geo/polygons/triangulate_primitive.h"

namespace zv::geo::remesh {

namespace {

// The largest int32_t, the type in which points and corners are stored.
constexpr int64_t kMaxIndex = 2147483647;

// Triangulation gives corners relative to the primitive, so info.start is added to get the vertex.
// The three arrays grow together: three points and three source vertices for each source primitive
// entry.
void appendTriangles(const Detail& source, int64_t prim, Scratch& s) {
    const PrimitiveInfo info = source.primitiveInfo(prim);
    triangulatePrimitive(source, info, s.triangulation, s.triangulationCorners);
    const TrackedVector<int32_t>& corners = s.triangulationCorners;
    for (size_t k = 0; k + 2 < corners.size(); k += 3) {
        for (size_t c = 0; c < 3; ++c) {
            const int64_t vertex = info.start + corners[k + c];
            s.input.triangles.push_back(static_cast<int32_t>(source.vertexPoint.get(vertex, 0)));
            s.cornerSourceVertex.push_back(static_cast<int32_t>(vertex));
        }
        s.triangleSourcePrim.push_back(static_cast<int32_t>(prim));
    }
}

// Flags the points used by a vertex of a primitive that is (remeshed) or is not.
void flagPoints(const Detail& source, const Scratch& s, bool remeshed, TrackedVector<uint8_t>& flags) {
    flags.assign(at(source.pointCount()), 0);
    for (int64_t p = 0; p < source.primitiveCount(); ++p) {
        if ((s.selectedPrims[at(p)] != 0) != remeshed) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            flags[at(source.vertexPoint.get(v, 0))] = 1;
        }
    }
}

}  // namespace

// Takes closed primitives of kind 0 with at least three vertices; without a candidate group all of
// these qualify. The others are kept as they are. Returns the number selected, so 0 means there is
// nothing to remesh.
int64_t selectRemeshedPrimitives(const Detail& source, const ElementGroup* candidates, Scratch& s) {
    const int64_t prims = source.primitiveCount();
    s.selectedPrims.assign(at(prims), 0);
    int64_t count = 0;
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = source.primitiveInfo(p);
        if (source.primitiveKind(p) != 0 || (candidates && !candidates->contains(p)) || !info.closed ||
            info.vertexCount < 3) {
            continue;
        }
        s.selectedPrims[at(p)] = 1;
        ++count;
    }
    return count;
}

bool exceedsInputLimits(const Detail& source, const Scratch& s) {
    if (source.pointCount() > kMaxIndex) {
        return true;
    }
    int64_t triangles = 0;
    for (int64_t p = 0; p < source.primitiveCount(); ++p) {
        if (s.selectedPrims[at(p)]) {
            // A polygon of n vertices counts as n - 2 triangles, so a quad adds 2. The selection
            // guarantees at least three vertices, which keeps each term positive.
            triangles += source.primitiveInfo(p).vertexCount - 2;
        }
    }
    // Corners are the tighter limit: 715827882 triangles still fit, one more does not. The sum is
    // made in 64 bits so that it can't wrap before the comparison.
    return 3 * triangles > kMaxIndex;
}

void fillInputGeometry(const Detail& source, bool detach, Scratch& s, const CookStop& stop) {
    const int64_t points = source.pointCount();
    // Discards the constraints of an earlier run as well, which is why they have to be filled in
    // after this function.
    s.input = Input();
    s.sourcePoint.resize(at(points));
    for (int64_t p = 0; p < points; ++p) {
        s.sourcePoint[at(p)] = static_cast<int32_t>(p);
    }
    const auto remeshed = std::count(s.selectedPrims.begin(), s.selectedPrims.end(), uint8_t{1});
    s.sharedPoints.clear();
    // If all primitives are remeshed there is nothing to detach from, and sharedPoints stays
    // empty, which numberPoints reads as no detaching.
    if (detach && remeshed < source.primitiveCount()) {
        TrackedVector<uint8_t> kept;
        flagPoints(source, s, true, s.sharedPoints);
        flagPoints(source, s, false, kept);
        for (size_t p = 0; p < kept.size(); ++p) {
            // A point is shared when both a remeshed and a kept primitive use it.
            s.sharedPoints[p] = s.sharedPoints[p] && kept[p];
        }
    }
    stop.check();
    s.input.points.resize(s.sourcePoint.size());
    for (size_t i = 0; i < s.sourcePoint.size(); ++i) {
        const int64_t p = s.sourcePoint[i];
        s.input.points[i] = {source.P()->getAsDouble(p, 0), source.P()->getAsDouble(p, 1),
                             source.P()->getAsDouble(p, 2)};
    }
    s.input.triangles.clear();
    s.triangleSourcePrim.clear();
    s.cornerSourceVertex.clear();
    // Room for two triangles per primitive, enough for triangles and quads; larger polygons make
    // the arrays grow.
    s.input.triangles.reserve(at(6 * remeshed));
    s.triangleSourcePrim.reserve(at(2 * remeshed));
    s.cornerSourceVertex.reserve(at(6 * remeshed));
    // Primitives that are triangles already go first, all others in a second pass. With a quad as
    // primitive 0 and a triangle as primitive 1, triangleSourcePrim becomes 1 0 0, so triangle
    // order does not follow primitive order.
    for (const bool triangles : {true, false}) {
        for (int64_t p = 0; p < source.primitiveCount(); ++p) {
            checkStretch(stop, p);
            if (s.selectedPrims[at(p)] && (source.primitiveInfo(p).vertexCount == 3) == triangles) {
                appendTriangles(source, p, s);
            }
        }
    }
}

// Estimates the number of triangles as the total area over that of an equilateral triangle of the
// wanted edge. Area 1 at length 0.1 gives about 1 / 0.00433, or 231 triangles and 693 corners. An
// area that overflows to infinity counts as too much.
bool exceedsOutputLimits(const Input& input, double target) {
    double length = std::max(1e-9, target);
    if (!input.sizes.empty()) {
        // The smallest size is applied to the whole area, so with varying sizes the estimate leans
        // high.
        length =
            std::max(1e-9, static_cast<double>(*std::min_element(input.sizes.begin(), input.sizes.end())));
    }
    double area = 0;
    for (size_t t = 0; t + 2 < input.triangles.size(); t += 3) {
        const math::Vec3d& a = input.points[at(input.triangles[t])];
        const math::Vec3d e = math::cross(input.points[at(input.triangles[t + 1])] - a,
                                          input.points[at(input.triangles[t + 2])] - a);
        // The remesher drops triangles whose area is not a number.
        const double triangle = 0.5 * std::sqrt(math::dot(e, e));
        area += std::isnan(triangle) ? 0.0 : triangle;
    }
    const double equilateral = 0.4330127018922193 * length * length;
    return 3 * (area / equilateral) > static_cast<double>(kMaxIndex);
}

// Writes one flag per corner, for the edge from it to the next corner of its triangle, which is
// the layout load() expects. The group is asked in both directions, as it may hold the edge either
// way round.
void fillHardEdges(const EdgeGroup& hardEdges, Scratch& s) {
    const TrackedVector<int32_t>& t = s.input.triangles;
    s.input.hardEdges.assign(t.size(), 0);
    for (size_t k = 0; k < t.size(); ++k) {
        const size_t next = k % 3 == 2 ? k - 2 : k + 1;
        const int32_t a = s.sourcePoint[at(t[k])];
        const int32_t b = s.sourcePoint[at(t[next])];
        s.input.hardEdges[k] = hardEdges.contains(a, b) || hardEdges.contains(b, a) ? 1 : 0;
    }
}

void fillHardPoints(const ElementGroup& hardPoints, Scratch& s) {
    s.input.hardPoints.resize(s.sourcePoint.size());
    for (size_t i = 0; i < s.sourcePoint.size(); ++i) {
        s.input.hardPoints[i] = hardPoints.contains(s.sourcePoint[i]) ? 1 : 0;
    }
}

// Copies up to three components of a vertex attribute for each corner. Reading by source vertex
// instead of by point lets two faces hold different values at a shared point, which pairEdges
// turns into a hard edge. If the attribute is missing or holds strings, no seams are set.
void fillSeams(const Detail& source, std::string_view name, Scratch& s) {
    const Attribute* a = source.findAttribute(AttributeOwner::Vertex, name);
    if (!a || a->storage == Storage::String) {
        return;
    }
    const int64_t n = std::min<int64_t>(a->tupleSize, 3);
    s.input.seamComponents = static_cast<int32_t>(n);
    s.input.seamValues.resize(s.cornerSourceVertex.size() * at(n));
    for (size_t k = 0; k < s.cornerSourceVertex.size(); ++k) {
        for (int64_t j = 0; j < n; ++j) {
            // Values are packed per corner: with two components, component 1 of corner 5 is at 5 *
            // 2 + 1 = 11.
            s.input.seamValues[k * at(n) + at(j)] =
                static_cast<float>(a->getAsDouble(s.cornerSourceVertex[k], j));
        }
    }
}

// Points are matched by index, so the counts have to agree. On a mismatch the input is left
// without reference points and false is returned.
bool fillReference(const Detail& source, const Detail& reference, Scratch& s) {
    if (reference.pointCount() != source.pointCount()) {
        return false;
    }
    s.input.referencePoints.resize(s.sourcePoint.size());
    const Attribute* P = reference.P();
    for (size_t i = 0; i < s.sourcePoint.size(); ++i) {
        const int64_t p = s.sourcePoint[i];
        s.input.referencePoints[i] = {P->getAsDouble(p, 0), P->getAsDouble(p, 1), P->getAsDouble(p, 2)};
    }
    return true;
}

// Reads the first component for each input point. The output is cleared first, so after a false
// return it is empty and holds no sizes from before.
bool readSizeAttribute(const Detail& source, std::string_view name, const Scratch& s,
                       TrackedVector<float>& out) {
    out.clear();
    const Attribute* a = source.findAttribute(AttributeOwner::Point, name);
    if (!a || a->storage == Storage::String || a->tupleSize < 1) {
        return false;
    }
    out.resize(s.sourcePoint.size());
    for (size_t i = 0; i < s.sourcePoint.size(); ++i) {
        out[i] = static_cast<float>(a->getAsDouble(s.sourcePoint[i], 0));
    }
    return true;
}

}  // namespace zv::geo::remesh
