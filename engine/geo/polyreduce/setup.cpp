/*
 * Computes what the reduction knows about the mesh before its first collapse: float positions, a
 * quadric and a class for each point with alive triangles, the total area and the triangle
 * normals. Quadrics and area are computed in double on coordinates shifted by the origin and
 * scaled, while normals come from the raw input points. A point's ring supplies its edges with
 * their triangle counts, and these drive both the edge constraints and the class. The corner lists
 * and alive flags must be filled before the points are set up. The loops run in parallel, each
 * item writing only its own slots.
 */
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using Vec3d = math::Vec3d;
using Sum = std::array<double, 10>;

// Adds w times the squared distance to the plane dot(n, x) + d = 0, as the ten distinct terms of a
// symmetric 4x4 matrix. For n = (0, 0, 1), d = -2, w = 1 it sets q[5] = 1, q[8] = -2, q[9] = 4, so
// a point at z = 5 costs 25 - 20 + 4 = 9.
void addPlane(Sum& q, const Vec3d& n, double d, double w) {
    q[0] += w * n.x * n.x;
    q[1] += w * n.x * n.y;
    q[2] += w * n.x * n.z;
    q[3] += w * n.y * n.y;
    q[4] += w * n.y * n.z;
    q[5] += w * n.z * n.z;
    q[6] += w * d * n.x;
    q[7] += w * d * n.y;
    q[8] += w * d * n.z;
    q[9] += w * d * d;
}

double length(const Vec3d& v) {
    return std::sqrt(math::dot(v, v));
}

// Builds the quadric of one point.
class PointSetup {
public:
    PointSetup(const Reducer::Impl& r, int p) : r_(r), pp_(r.normalised(p)) {}

    // Not unit length: it is twice the triangle's area long. Starting from the triangle's first
    // corner gives the same vector whichever of its corners is passed.
    Vec3d triangleNormal(int32_t corner) const {
        const size_t t = static_cast<size_t>(corner / 3) * 3;
        const Vec3d a = r_.normalised(r_.cornerData[t].point);
        return math::cross(r_.normalised(r_.cornerData[t + 1].point) - a,
                           r_.normalised(r_.cornerData[t + 2].point) - a);
    }

    void addTrianglePlane(int32_t corner) {
        const Vec3d n = triangleNormal(corner);
        const double len2 = math::dot(n, n);
        // A triangle without area has no direction, and dividing by its length would spread NaN
        // through the quadric.
        if (len2 <= 0) {
            return;
        }
        const double len = std::sqrt(len2);
        const Vec3d unit = n / len;
        const TrackedVector<float>& weights = r_.input->triangleWeights;
        // Half the cross product's length is the area, so large triangles count for more: legs of
        // 2 and 3 at a right angle give len 6 and weight 3, before any triangle weight.
        const double w = 0.5 * len * (weights.empty() ? 1.0 : weights[static_cast<size_t>(corner / 3)]);
        const size_t t = static_cast<size_t>(corner / 3) * 3;
        addPlane(q, unit, -math::dot(unit, r_.normalised(r_.cornerData[t].point)), w);
    }

    // The plane through the edge to h standing perpendicular to the corner's triangle.
    void addEdgeConstraint(int32_t corner, int32_t h, double weight) {
        const Vec3d e = r_.normalised(h) - pp_;
        // Perpendicular to both the normal and the edge, so moving along the edge costs nothing
        // while moving sideways off it within the triangle does.
        const Vec3d m = math::cross(triangleNormal(corner), e);
        const double len2 = math::dot(m, m);
        if (len2 <= 0) {
            return;
        }
        const Vec3d unit = m / std::sqrt(len2);
        // The squared edge length makes the weight grow like an area, in step with the triangle
        // planes: an edge of length 0.5 counts a quarter of the given weight.
        addPlane(q, unit, -math::dot(unit, pp_), weight * math::dot(e, e));
    }

    Sum q{};

private:
    const Reducer::Impl& r_;
    Vec3d pp_;
};

// The corner of point h in the triangle of corner c, or -1.
int32_t cornerOfPoint(const TrackedVector<Corner>& cornerData, int32_t c, int32_t h) {
    // Rounds down to the triangle's first corner: corner 7 gives 6, and corners 6 to 8 are
    // searched.
    const int32_t t = c / 3 * 3;
    for (int32_t k = t; k < t + 3; ++k) {
        if (cornerData[static_cast<size_t>(k)].point == h) {
            return k;
        }
    }
    return -1;
}

}  // namespace

Vec3d Reducer::Impl::normalised(int p) const {
    return (input->points[static_cast<size_t>(p)] - origin) * scale;
}

void Reducer::Impl::setupPositions() {
    positions.resize(static_cast<size_t>(inputPoints));
    tbb::parallel_for(tbb::blocked_range<int>(0, inputPoints, 4096), [&](const tbb::blocked_range<int>&
                                                                             range) {
        for (int p = range.begin(); p != range.end(); ++p) {
            const Vec3d v = normalised(p);
            const math::Vec3f f{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
            // Kept twice: beside the point's other data, and in a packed array that can be read
            // without loading the rest.
            pointData[static_cast<size_t>(p)].position = f;
            positions[static_cast<size_t>(p)] = f;
        }
    });
}

// Returns early for a point with no corners or only dead triangles, which then never gets the
// alive state, a quadric or a class here. The ring is only a work buffer, rebuilt for each point.
void Reducer::Impl::setupPoint(int p, Ring& ring) {
    const size_t ps = static_cast<size_t>(p);
    const int32_t head = pointData[ps].cornerHead;
    if (head < 0) {
        return;
    }
    const int triangles = ring.build(head, cornerData, triangleAlive);
    if (triangles == 0) {
        return;
    }
    pointData[ps].state = kAlive;
    PointSetup setup(*this, p);
    // The corner list may still hold corners of dead triangles, so each one is checked.
    for (int32_t c = head; c >= 0; c = cornerData[static_cast<size_t>(c)].next) {
        if (triangleAlive[static_cast<size_t>(c / 3)]) {
            setup.addTrianglePlane(c);
        }
    }
    const bool seams = !cornerSeams.empty();
    int maxCount = 0;
    int boundaryEdges = 0;
    int seamEdges = 0;
    for (const RingEntry& e : ring) {
        maxCount = std::max(maxCount, e.count);
        // An edge with one triangle is open; its constraint keeps the outline from shrinking
        // inwards.
        if (e.count == 1) {
            ++boundaryEdges;
            setup.addEdgeConstraint(e.first, e.point, options.boundaryWeight);
        } else if (seams && e.count == 2) {
            // The first test compares the seam values at this point's end of the edge, the second
            // those at the neighbour's end. Either one makes the edge a seam for the quadric, but
            // only a split at this end counts towards the point's own class.
            const bool ownSplit =
                cornerSeams[static_cast<size_t>(e.first)] != cornerSeams[static_cast<size_t>(e.second)];
            const int32_t h1 = cornerOfPoint(cornerData, e.first, e.point);
            const int32_t h2 = cornerOfPoint(cornerData, e.second, e.point);
            const bool neighbourSplit =
                h1 >= 0 && h2 >= 0 &&
                cornerSeams[static_cast<size_t>(h1)] != cornerSeams[static_cast<size_t>(h2)];
            if (ownSplit) {
                ++seamEdges;
            }
            if (ownSplit || neighbourSplit) {
                // Each side gets half the weight; the edge length is the same for both, so
                // together they carry the full seam weight.
                setup.addEdgeConstraint(e.first, e.point, 0.5 * options.seamWeight);
                setup.addEdgeConstraint(e.second, e.point, 0.5 * options.seamWeight);
            }
        }
    }
    if (!input->pointWeights.empty()) {
        const double w = input->pointWeights[ps];
        // Applied after the edge constraints, so a point weight scales them along with the
        // triangle planes.
        for (double& v : setup.q) {
            v *= w;
        }
    }
    for (size_t k = 0; k < 10; ++k) {
        pointData[ps].quadric[k] = static_cast<float>(setup.q[k]);
    }
    const int ringSize = static_cast<int>(ring.size());
    PointClass kind = PointClass::Interior;
    if (!input->lockedPoints.empty() && input->lockedPoints[ps] != 0) {
        kind = PointClass::Locked;
    } else if (maxCount > 2 || (boundaryEdges == 2 && triangles != ringSize - 1) ||
               (boundaryEdges == 0 && triangles != ringSize) || (boundaryEdges != 0 && boundaryEdges != 2)) {
        // A closed fan has as many neighbours as triangles, such as 6 and 6; an open one has two
        // boundary edges and one neighbour more, such as 4 for 3 triangles. Other counts, or an
        // edge of three or more triangles, lock the point.
        kind = PointClass::Locked;
    } else {
        int32_t values[2] = {0, 0};
        int distinct = 0;
        if (seams) {
            for (int32_t c = head; c >= 0 && distinct < 3; c = cornerData[static_cast<size_t>(c)].next) {
                if (!triangleAlive[static_cast<size_t>(c / 3)]) {
                    continue;
                }
                const int32_t s = cornerSeams[static_cast<size_t>(c)];
                if (distinct == 0 || (s != values[0] && (distinct == 1 || s != values[1]))) {
                    if (distinct < 2) {
                        values[distinct] = s;
                    }
                    ++distinct;
                }
            }
        }
        if (distinct == 2) {
            // Around a closed fan, values 5, 5, 8, 8 change at two edges and give a seam; 5, 8, 5,
            // 8 change at four and lock the point, as does a split on the boundary.
            kind = boundaryEdges == 0 && seamEdges == 2 ? PointClass::Seam : PointClass::Locked;
        } else {
            kind = boundaryEdges == 2 ? PointClass::Boundary : PointClass::Interior;
        }
    }
    pointData[ps].kind = static_cast<uint8_t>(kind);
}

void Reducer::Impl::setupPoints() {
    tbb::parallel_for(tbb::blocked_range<int>(0, inputPoints, 1024),
                      [&](const tbb::blocked_range<int>& range) {
                          // One ring per range, so its storage is reused from point to point and
                          // not shared between threads.
                          Ring ring;
                          for (int p = range.begin(); p != range.end(); ++p) {
                              checkStretch(options.stop, p);
                              setupPoint(p, ring);
                          }
                      });
}

void Reducer::Impl::setupArea() {
    // Sums joined in the same order at any thread count.
    totalArea = tbb::parallel_deterministic_reduce(
        tbb::blocked_range<int>(0, triangleCount, 4096), 0.0,
        [&](const tbb::blocked_range<int>& range, double sum) {
            for (int t = range.begin(); t != range.end(); ++t) {
                const size_t c = 3 * static_cast<size_t>(t);
                const Vec3d a = normalised(cornerData[c].point);
                sum += 0.5 * length(math::cross(normalised(cornerData[c + 1].point) - a,
                                                normalised(cornerData[c + 2].point) - a));
            }
            return sum;
        },
        [](double a, double b) { return a + b; });
}

void Reducer::Impl::setupNormals() {
    const TrackedVector<Vec3d>& points = input->points;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, triangleCount, 4096), [&](const tbb::blocked_range<int>& range) {
            for (int t = range.begin(); t != range.end(); ++t) {
                const size_t c = 3 * static_cast<size_t>(t);
                const Vec3d& a = points[static_cast<size_t>(cornerData[c].point)];
                const Vec3d n = math::cross(points[static_cast<size_t>(cornerData[c + 1].point)] - a,
                                            points[static_cast<size_t>(cornerData[c + 2].point)] - a);
                const double len2 = math::dot(n, n);
                math::Vec3f& out = triangleNormals[static_cast<size_t>(t)];
                if (len2 > 0) {
                    const Vec3d u = n / std::sqrt(len2);
                    out = {static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z)};
                } else {
                    // A zero normal marks a triangle without area and avoids a division by zero.
                    out = {0, 0, 0};
                }
            }
        });
}

}  // namespace zv::geo::polyreduce
