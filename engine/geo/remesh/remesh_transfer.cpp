/*
 * Maps each output point, vertex and primitive back to source elements, then carries attributes
 * and groups across through those maps. Attributes take a weighted blend of up to three source
 * elements, while groups take a single origin or none, since membership is not blended. New
 * vertices and primitives go through nearestInputTriangle, so findNearestTriangles has to run
 * before the transfer, and while the remesher still holds its search structure.
 */
#include "geo/remesh/remesh_transfer.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/index_at.h"
#include "core/math/closest.h"
#include "geo/attributes/sop_xfer.h"

namespace zv::geo::remesh {

namespace {

// Unused slots are set to -1 and count is 2; the callers pass weights that sum to one.
ElementSource pairSource(int64_t a, int64_t b, float wa, float wb) {
    ElementSource s;
    s.indices[0] = a;
    s.indices[1] = b;
    s.indices[2] = s.indices[3] = -1;
    s.weights[0] = wa;
    s.weights[1] = wb;
    s.count = 2;
    return s;
}

}  // namespace

// Keeps references, so the scratch and layout must outlive this object. The input point count is
// read here once, so sourcePoint must be filled before construction.
RemeshSources::RemeshSources(const Scratch& s, const Layout& layout)
    : s_(s), layout_(layout), inputPoints_(static_cast<int64_t>(s.sourcePoint.size())) {}

// Tries the most exact source first: a kept point, an unmoved input point, a place on a segment,
// then a place on an input triangle. Later cases blend, so their order decides which values a
// point gets.
ElementSource RemeshSources::pointSourceOf(int64_t i) const {
    const int32_t c = s_.outputPointSource[at(i)];
    if (c < 0) {
        return singleSource(~c);
    }
    const Remesher::Point& r = s_.remesher.points[at(c)];
    if (!r.moved && r.sourcePoint >= 0 && r.sourcePoint < inputPoints_) {
        return singleSource(s_.sourcePoint[at(r.sourcePoint)]);
    }
    // Both ends must be input points, because sourcePoint has no entry for others. At segmentT
    // 0.25 the start weighs 0.75 and the end 0.25.
    if (r.segmentStart >= 0 && r.segmentStart < inputPoints_ && r.segmentEnd >= 0 &&
        r.segmentEnd < inputPoints_) {
        return pairSource(s_.sourcePoint[at(r.segmentStart)], s_.sourcePoint[at(r.segmentEnd)],
                          1.0f - r.segmentT, r.segmentT);
    }
    if (r.triangle >= 0) {
        const int32_t* t = &s_.input.triangles[3 * at(r.triangle)];
        // The zero weights are placeholders, overwritten below by the stored coordinates. With u
        // 0.25 and v 0.5 the three corners weigh 0.25, 0.25 and 0.5.
        ElementSource s = sop_xfer::triangleSource(s_.sourcePoint[at(t[0])], s_.sourcePoint[at(t[1])],
                                                   s_.sourcePoint[at(t[2])], 0, 0, 0);
        s.weights[0] = (1.0f - r.u) - r.v;
        s.weights[1] = r.u;
        s.weights[2] = r.v;
        return s;
    }
    return ElementSource{};
}

// Unlike pointSourceOf, this ignores the moved flag: an input point that was shifted keeps its
// group memberships although its attributes may be blended. A point with a segment start has no
// single origin and gives -1.
int64_t RemeshSources::pointOriginOf(int64_t i) const {
    const int32_t c = s_.outputPointSource[at(i)];
    if (c < 0) {
        return ~c;
    }
    const Remesher::Point& r = s_.remesher.points[at(c)];
    if (r.sourcePoint >= 0 && r.sourcePoint < inputPoints_ && r.segmentStart < 0) {
        return s_.sourcePoint[at(r.sourcePoint)];
    }
    return -1;
}

ElementSource RemeshSources::vertexSourceOf(int64_t v) const {
    const int64_t kept = layout_.keptVertexCount();
    if (v < kept) {
        const KeptVertex& k = layout_.keptVertices[at(v)];
        return k.nextVertex < 0 ? singleSource(k.vertex)
                                : pairSource(k.vertex, k.nextVertex, 1.0f - k.t, k.t);
    }
    // The three corners of a new triangle share one input triangle, so values are not mixed across
    // different input triangles within it. With 8 kept vertices, v = 12 is corner 4 and belongs to
    // new triangle (12 - 8) / 3 = 1.
    const int32_t t = s_.nearestInputTriangle[at((v - kept) / 3)];
    if (t < 0) {
        return ElementSource{};
    }
    const math::Vec3d& p = s_.remesher.points[at(s_.remesher.triangles[at(v - kept)])].position;
    const int32_t* corners = &s_.input.triangles[3 * at(t)];
    double wa = 0;
    double wb = 0;
    double wc = 0;
    math::closestOnTriangle(p, s_.input.points[at(corners[0])], s_.input.points[at(corners[1])],
                            s_.input.points[at(corners[2])], wa, wb, wc);
    const int32_t* vertices = &s_.cornerSourceVertex[3 * at(t)];
    // Blends the source vertices rather than the points, so corners that share a point but hold
    // different vertex values stay distinct.
    return sop_xfer::triangleSource(vertices[0], vertices[1], vertices[2], wa, wb, wc);
}

int64_t RemeshSources::vertexOriginOf(int64_t v) const {
    if (v >= layout_.keptVertexCount()) {
        return -1;
    }
    const KeptVertex& k = layout_.keptVertices[at(v)];
    // A vertex inserted on an edge lies between two source vertices, so it joins no vertex group.
    return k.nextVertex < 0 ? k.vertex : -1;
}

int64_t RemeshSources::primOriginOf(int64_t p) const {
    if (p < layout_.keptPrimCount()) {
        return layout_.keptPrims[at(p)].sourcePrimitive;
    }
    const int32_t t = s_.nearestInputTriangle[at(p - layout_.keptPrimCount())];
    return t >= 0 ? s_.triangleSourcePrim[at(t)] : -1;
}

void findNearestTriangles(const Detail& source, Scratch& s, const CookStop& stop) {
    const Remesher& r = s.remesher;
    const auto count = static_cast<int64_t>(r.triangles.size() / 3);
    // Filled before the early return because the vertex and primitive lookups index this array
    // without checking its size; -1 then means no source.
    s.nearestInputTriangle.assign(at(count), -1);
    // Vertex groups are not a reason to search, since vertexOriginOf never reads the nearest
    // triangle.
    const bool needed = !source.attributes(AttributeOwner::Vertex).live.empty() ||
                        !source.attributes(AttributeOwner::Primitive).live.empty() ||
                        !source.groupTables[2].live.empty();
    if (!needed || s.input.triangles.empty() || count < 1) {
        return;
    }
    // A triangle's search can visit many input triangles of a surface that
    // folds through itself.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1024),
                      [&](const tbb::blocked_range<int64_t>& range) {
                          // The counter is local to the task, so threads do not share its state.
                          StopCounter searches(stop, kSearchesPerLook);
                          for (int64_t j = range.begin(); j < range.end(); ++j) {
                              searches.add(1);
                              const Remesher::Point& a = r.points[at(r.triangles[3 * at(j)])];
                              const math::Vec3d& p0 = a.position;
                              const math::Vec3d& p1 = r.points[at(r.triangles[3 * at(j) + 1])].position;
                              const math::Vec3d& p2 = r.points[at(r.triangles[3 * at(j) + 2])].position;
                              const math::Vec3d centre = (p0 + p1 + p2) * 0.3333333333333333;
                              math::Vec3d n = math::cross(p1 - p0, p2 - p0);
                              const double lengthSquared = math::dot(n, n);
                              // A triangle without area has no direction, so the pointer stays
                              // null and the search runs without a normal.
                              const math::Vec3d* normal = nullptr;
                              if (lengthSquared > 0) {
                                  n = n * (1.0 / std::sqrt(lengthSquared));
                                  normal = &n;
                              }
                              double u = 0;
                              double v = 0;
                              // The triangle stored for the first corner serves as the starting
                              // hint, and nearest discards an unusable one. Each iteration writes
                              // its own slot; u and v are not needed here.
                              s.nearestInputTriangle[at(j)] = r.nearest(centre, normal, a.triangle, u, v);
                          }
                      });
}

void transferRemeshedValues(Detail& output, const Detail& source, const RemeshSources& sources) {
    const int64_t points = output.pointCount();
    const int64_t vertices = output.vertexCount();
    const int64_t primitives = output.primitiveCount();
    sop_xfer::transferAttributes(
        output, source, AttributeOwner::Point, points, [&](int64_t i) { return sources.pointSourceOf(i); },
        false);
    sop_xfer::transferGroups(output, source, AttributeOwner::Point, points,
                             [&](int64_t i) { return sources.pointOriginOf(i); });
    sop_xfer::transferAttributes(
        output, source, AttributeOwner::Vertex, vertices,
        [&](int64_t i) { return sources.vertexSourceOf(i); }, false);
    sop_xfer::transferGroups(output, source, AttributeOwner::Vertex, vertices,
                             [&](int64_t i) { return sources.vertexOriginOf(i); });
    // Turns the origin used for groups into an attribute source, so both follow the same
    // primitive; -1 becomes an empty source.
    auto primSource = [&](int64_t i) {
        const int64_t p = sources.primOriginOf(i);
        return p < 0 ? ElementSource{} : singleSource(p);
    };
    sop_xfer::transferAttributes(output, source, AttributeOwner::Primitive, primitives, primSource, false);
    sop_xfer::transferGroups(output, source, AttributeOwner::Primitive, primitives,
                             [&](int64_t i) { return sources.primOriginOf(i); });
    sop_xfer::transferAttributes(
        output, source, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); }, false);
}

}  // namespace zv::geo::remesh
