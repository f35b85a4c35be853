/*
 * Computes how each cluster moves when extruded: scaled distance, inset, twist and divisions, plus
 * a direction and an inset vector per front point. computeDirections settles the source of point
 * normals, then handles the clusters in parallel, each writing its own run of the shared scratch.
 * Within a cluster the boundary goes first, because its marks tell the later steps which points
 * still need corner sums and an interior direction. The inset limit follows, since it reads the
 * boundary's inset vectors. Clamping waits for the whole loop, as a common limit needs the limit
 * of each cluster.
 */
#include "geo/extrude/directions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "core/math/mat3.h"
#include "core/math/min_norm_solve.h"
#include "geo/extrude/clusters.h"
#include "geo/extrude/local_attribs.h"
#include "geo/extrude/parallel_fill.h"
#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

namespace {

constexpr double kPiDirections = 3.14159265358979323846;
// Cosine of the widest angle, 22.5 degrees, that a face may make with the averaged normal before
// pointDirection turns to the solve.
constexpr double kCos22_5 = 0.9238795325112867;

using math::cross;
using math::dot;
using math::normalized;

// Null without failure means the caller works with computed normals: that covers a missing, string
// or too narrow "N" under kExisting. The same defect in an attribute asked for by name sets failed
// and fills message instead.
const Attribute* pointNormalAttribute(const Detail& input, const FaceSettings& fs, TrackedString& message,
                                      bool& failed) {
    failed = false;
    if (fs.extrusionMode != kPointNormal || fs.pointNormalSource == kPrecompute) {
        return nullptr;
    }
    const std::string_view name =
        fs.pointNormalSource == kExisting ? std::string_view("N") : std::string_view(fs.pointNormalAttrib);
    const Attribute* a = input.findAttribute(AttributeOwner::Point, name);
    if (a && a->storage != Storage::String && a->tupleSize >= 3) {
        return a;
    }
    if (fs.pointNormalSource == kNormalAttribute) {
        message = "Invalid point normal attribute \"";
        message.append(name);
        message += "\".";
        failed = true;
    }
    return nullptr;
}

// Sums per local point of the cluster at hand, indexed by front point -
// firstPoint.
struct PointTemps {
    // Sum of face normals weighted by corner angle; its unit vector is the direction at nearly
    // flat interior points.
    UnfilledVector<Vec3d> cornerNormalSums;
    // Unweighted sum of unit face normals, the right-hand side of the solve at sharp interior
    // points.
    UnfilledVector<Vec3d> faceNormalSums;
    // Six numbers per point, the upper triangle of the summed outer products of the face normals,
    // so point q starts at 6 * q.
    UnfilledVector<double> normalMoments;
    // Smallest cosine between the averaged normal and the normals of the point's faces: 1 means
    // flat, lower means sharper.
    UnfilledVector<double> minNormalCosines;
    // Set to 1 by the boundary pass once a point has its vectors; the corner sums skip such points
    // and pointDirection leaves their inset vectors alone.
    UnfilledVector<uint8_t> boundaryVisited;
    // The corners of each local point in the order of the corner pass, for
    // large clusters, and the lists' working arrays: the place of each
    // face's first corner in the pass, a cursor per point and the corners
    // keyed by their place.
    UnfilledVector<int32_t> pointCornerStart;
    UnfilledVector<int32_t> pointCorners;
    UnfilledVector<int32_t> faceWalkStart;
    UnfilledVector<int32_t> pointCornerCursor;
    UnfilledVector<uint64_t> placedCorners;
};

// Clusters with at least this many points sum per point over its corners
// in parallel.
constexpr int32_t kGatherPoints = 8192;

// With sums off, only the boundary marks: the sums serve the primitive
// normal directions alone.
void resetTemporaries(PointTemps& t, int32_t count, bool sums) {
    // The vectors are reused from cluster to cluster, so what the coming passes add to or test has
    // to be reset here. The cosines start at 1, the largest value a cosine can have, so that
    // taking the minimum works from the first corner on.
    const auto n = static_cast<size_t>(count);
    if (!sums) {
        if (count < kGatherPoints) {
            t.boundaryVisited.assign(n, 0);
        } else {
            assignInParallel(t.boundaryVisited, n, uint8_t{0});
        }
        return;
    }
    if (count < kGatherPoints) {
        t.cornerNormalSums.assign(n, Vec3d{});
        t.faceNormalSums.assign(n, Vec3d{});
        t.normalMoments.assign(6 * n, 0.0);
        t.minNormalCosines.assign(n, 1.0);
        t.boundaryVisited.assign(n, 0);
        return;
    }
    assignInParallel(t.cornerNormalSums, n, Vec3d{});
    assignInParallel(t.faceNormalSums, n, Vec3d{});
    assignInParallel(t.normalMoments, 6 * n, 0.0);
    assignInParallel(t.minNormalCosines, n, 1.0);
    assignInParallel(t.boundaryVisited, n, uint8_t{0});
}

// Adding m - 1 before the remainder keeps the operand from going negative at the first corner:
// with start 10 and m 4, corner 10 gives (0 + 3) % 4 + 10 = 13, the last corner of the face.
int32_t previousInPolygon(const CookScratch& s, int32_t j) {
    const auto face = static_cast<size_t>(s.cornerFace[static_cast<size_t>(j)]);
    const int32_t start = s.faceCornerStart[face];
    const int32_t m = s.faceCornerStart[face + 1] - start;
    return (j - start + m - 1) % m + start;
}

Vec3d unitFaceNormal(const CookScratch& s, int32_t face) {
    return s.unitFaceNormals[static_cast<size_t>(face)];
}

// Walks the corners face by face in clusterFaces order. This is the pass order that
// listPointCorners numbers in parallel, so the two have to change together or large and small
// clusters would add their sums in different orders.
template <class Fn>
void forEachCorner(const CookScratch& s, const Cluster& c, Fn&& fn) {
    for (int32_t f = c.firstFace; f < c.firstFace + c.faceCount; ++f) {
        const int32_t face = s.clusterFaces[static_cast<size_t>(f)];
        const Vec3d nf = unitFaceNormal(s, face);
        for (int32_t j = s.faceCornerStart[static_cast<size_t>(face)];
             j < s.faceCornerStart[static_cast<size_t>(face) + 1]; ++j) {
            fn(j, nf);
        }
    }
}

// The angle-weighted normal of corner j and its face's unit normal.
void cornerContribution(const Positions& P, const CookScratch& s, int32_t j, const Vec3d& nf,
                        Vec3d& weighted) {
    const Vec3d p = P[s.cornerPoint[static_cast<size_t>(j)]];
    const Vec3d a = P[s.cornerPoint[static_cast<size_t>(previousInPolygon(s, j))]] - p;
    const Vec3d b = P[s.cornerNextPoint[static_cast<size_t>(j)]] - p;
    // At a concave corner the cross product points against the face normal; the flip below keeps
    // every contribution on the face's side, so that corners of one flat face do not cancel.
    Vec3d n = normalized(cross(a, b));
    if (dot(nf, n) < 0) {
        n = -n;
    }
    const double aa = dot(a, a);
    const double bb = dot(b, b);
    // A zero-length edge has no angle and gets weight 0. The clamp is needed because rounding can
    // push the quotient just past 1, where acos returns NaN. The angle stays within 0 to pi, so a
    // 270 degree corner weighs as much as a 90 degree one.
    const double theta = aa > 0 && bb > 0
                             ? std::acos(std::clamp(dot(a, b) / (std::sqrt(aa) * std::sqrt(bb)), -1.0, 1.0))
                             : 0.0;
    weighted = theta * n;
}

// Adds the outer product of nf with itself in the order xx, xy, xz, yy, yz, zz. pointDirection
// unpacks the six entries by the same positions.
void addMoments(double* m, const Vec3d& nf) {
    m[0] += nf.x * nf.x;
    m[1] += nf.x * nf.y;
    m[2] += nf.x * nf.z;
    m[3] += nf.y * nf.y;
    m[4] += nf.y * nf.z;
    m[5] += nf.z * nf.z;
}

// Each point's corners of a large cluster in pass order: counted and placed
// in parallel, then each point's list sorted by the corners' places in the
// pass.
void listPointCorners(const Cluster& c, const CookScratch& s, PointTemps& t) {
    const auto n = static_cast<size_t>(c.pointCount);
    const auto faces = static_cast<size_t>(c.faceCount);
    const auto faceAt = [&](size_t f) {
        return static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
    };
    // Faces of 4, 3 and 5 corners start at places 0, 4 and 7, so each task can number its corners
    // without walking the faces before it.
    t.faceWalkStart.resize(faces);
    runningOffsets(
        faces,
        [&](size_t f) { return int64_t{s.faceCornerStart[faceAt(f) + 1] - s.faceCornerStart[faceAt(f)]}; },
        [&](size_t f, int64_t at) { t.faceWalkStart[f] = static_cast<int32_t>(at); });
    const auto eachCorner = [&](auto&& fn) {
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, faces, 1024), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t f = r.begin(); f < r.end(); ++f) {
                    const size_t face = faceAt(f);
                    int32_t at = t.faceWalkStart[f];
                    for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
                        fn(at++, j,
                           static_cast<size_t>(s.cornerFrontPoint[static_cast<size_t>(j)] - c.firstPoint));
                    }
                }
            });
    };
    // The cursors serve twice: first as corner counts per point, then, refilled with the list
    // starts, as the next free slot of each list.
    assignInParallel(t.pointCornerCursor, n, int32_t{0});
    eachCorner([&](int32_t, int32_t, size_t q) {
        // Faces in different tasks can share a point, hence the atomic add. Relaxed order is
        // enough, since just the count matters and it is read after the loop has joined.
        std::atomic_ref<int32_t>(t.pointCornerCursor[q]).fetch_add(1, std::memory_order_relaxed);
    });
    t.pointCornerStart.resize(n + 1);
    const int64_t total = runningOffsets(
        n, [&](size_t q) { return int64_t{t.pointCornerCursor[q]}; },
        [&](size_t q, int64_t at) { t.pointCornerStart[q] = static_cast<int32_t>(at); });
    // The closing entry lets the list of point q be read as the range from entry q to entry q + 1,
    // the last point included.
    t.pointCornerStart[n] = static_cast<int32_t>(total);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 16384), [&](const tbb::blocked_range<size_t>& r) {
        std::copy(t.pointCornerStart.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                  t.pointCornerStart.begin() + static_cast<std::ptrdiff_t>(r.end()),
                  t.pointCornerCursor.begin() + static_cast<std::ptrdiff_t>(r.begin()));
    });
    t.placedCorners.resize(static_cast<size_t>(total));
    eachCorner([&](int32_t at, int32_t j, size_t q) {
        const int32_t slot =
            std::atomic_ref<int32_t>(t.pointCornerCursor[q]).fetch_add(1, std::memory_order_relaxed);
        // The place goes in the high half and the corner in the low half, so sorting the plain
        // integers sorts by place. Place 2 with corner 7 becomes 2 * 2^32 + 7, and masking the low
        // half gives back 7.
        t.placedCorners[static_cast<size_t>(slot)] =
            uint64_t{static_cast<uint32_t>(at)} << 32 | static_cast<uint32_t>(j);
    });
    t.pointCorners.resize(static_cast<size_t>(total));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 1024), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t q = r.begin(); q < r.end(); ++q) {
            const auto begin = t.placedCorners.begin() + t.pointCornerStart[q];
            const auto end = t.placedCorners.begin() + t.pointCornerStart[q + 1];
            // Which slot a corner got depends on how the threads interleaved; the sort removes
            // that, so the lists come out the same on each run.
            std::sort(begin, end);
            for (auto k = begin; k != end; ++k) {
                t.pointCorners[static_cast<size_t>(k - t.placedCorners.begin())] =
                    static_cast<int32_t>(*k & 0xffffffffu);
            }
        }
    });
}

// The corner pass of a large cluster: each point's corners listed in pass
// order, then every point summed alone in that order.
void gatherCornerPass(const Positions& P, const Cluster& c, const CookScratch& s, PointTemps& t) {
    const auto n = static_cast<size_t>(c.pointCount);
    listPointCorners(c, s, t);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 1024), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t q = r.begin(); q < r.end(); ++q) {
            // Boundary points already have their vectors, so their sums stay at the reset values
            // and are not read.
            if (t.boundaryVisited[q]) {
                continue;
            }
            const auto begin = static_cast<size_t>(t.pointCornerStart[q]);
            const auto end = static_cast<size_t>(t.pointCornerStart[q + 1]);
            for (size_t k = begin; k < end; ++k) {
                const int32_t j = t.pointCorners[k];
                const Vec3d nf = unitFaceNormal(s, s.cornerFace[static_cast<size_t>(j)]);
                Vec3d weighted;
                cornerContribution(P, s, j, nf, weighted);
                t.cornerNormalSums[q] += weighted;
                t.faceNormalSums[q] += nf;
                addMoments(&t.normalMoments[6 * q], nf);
            }
            // The cosines need the finished sum, so they take a second walk over the point's
            // corners.
            const Vec3d unit = normalized(t.cornerNormalSums[q]);
            for (size_t k = begin; k < end; ++k) {
                const Vec3d nf = unitFaceNormal(s, s.cornerFace[static_cast<size_t>(t.pointCorners[k])]);
                t.minNormalCosines[q] = std::min(t.minNormalCosines[q], dot(unit, nf));
            }
        }
    });
}

// The corner sums of the points off the boundary, the only ones that read
// them: boundaryVectors has marked the others.
void cornerPass(const Positions& P, const Cluster& c, const CookScratch& s, PointTemps& t) {
    if (c.pointCount >= kGatherPoints) {
        gatherCornerPass(P, c, s, t);
        return;
    }
    // Adding in floating point depends on the order, so the small-cluster path visits each point's
    // corners in the same order as the gathered lists do.
    forEachCorner(s, c, [&](int32_t j, const Vec3d& nf) {
        const auto q = static_cast<size_t>(s.cornerFrontPoint[static_cast<size_t>(j)] - c.firstPoint);
        if (t.boundaryVisited[q]) {
            return;
        }
        Vec3d weighted;
        cornerContribution(P, s, j, nf, weighted);
        t.cornerNormalSums[q] += weighted;
        t.faceNormalSums[q] += nf;
        addMoments(&t.normalMoments[6 * q], nf);
    });
    // A separate pass, because a point's averaged normal is complete just after the last of its
    // corners, which may belong to the last face.
    forEachCorner(s, c, [&](int32_t j, const Vec3d& nf) {
        const auto q = static_cast<size_t>(s.cornerFrontPoint[static_cast<size_t>(j)] - c.firstPoint);
        if (t.boundaryVisited[q]) {
            return;
        }
        t.minNormalCosines[q] = std::min(t.minNormalCosines[q], dot(normalized(t.cornerNormalSums[q]), nf));
    });
}

// Multiplies each setting by the cluster's mean of its local attribute, or by 1 without one: a
// distance of 2 with a mean scale of 0.5 gives 1. Twist is turned from degrees into radians here.
void applyScales(const CookScratch& s, const FaceSettings& fs, Cluster& c) {
    const LocalAttribs& l = fs.locals;
    c.distance = fs.distance * (l.distanceScale.attrib ? clusterAttribMean(s, c, l.distanceScale, 0) : 1.0);
    c.inset = fs.inset * (l.insetScale.attrib ? clusterAttribMean(s, c, l.insetScale, 0) : 1.0);
    c.twist = fs.twistDegrees * (l.twistScale.attrib ? clusterAttribMean(s, c, l.twistScale, 0) : 1.0) *
              kPiDirections / 180;
    c.divisions = fs.divisions;
    if (l.divisionsScale.attrib) {
        // The product is still fractional; divisionsFromScale makes the division count from it.
        c.divisions = divisionsFromScale(clusterAttribMean(s, c, l.divisionsScale, 0) * fs.divisions);
    }
    // Zero stands for no limit found yet; insetLimit and clampInsets both read it that way, so the
    // reset must come before insetLimit runs.
    c.insetLimit = 0.0;
}

// Gives each boundary point its direction and inset vector from the two loop edges that meet
// there, the one arriving from corner jp and the one leaving at corner j. It needs c.axisZ and
// cleared visit marks.
void boundaryVectors(const Positions& P, const Cluster& c, CookScratch& s, PointTemps& t) {
    for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
        const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(l)];
        for (int32_t i = 0; i < loop.count; ++i) {
            const int32_t j = s.boundaryCorners[static_cast<size_t>(loop.first + i)];
            // Adding count - 1 wraps the first corner back to the last one of the loop.
            const int32_t jp =
                s.boundaryCorners[static_cast<size_t>(loop.first + (i + loop.count - 1) % loop.count)];
            const int32_t g = s.cornerFrontPoint[static_cast<size_t>(j)];
            const auto q = static_cast<size_t>(g - c.firstPoint);
            // A point that loops pass more than once keeps the vectors of the first visit.
            if (t.boundaryVisited[q]) {
                continue;
            }
            t.boundaryVisited[q] = 1;
            const Vec3d np = unitFaceNormal(s, s.cornerFace[static_cast<size_t>(jp)]);
            const Vec3d nc = unitFaceNormal(s, s.cornerFace[static_cast<size_t>(j)]);
            const double d = dot(np, nc);
            const Vec3d sum = np + nc;
            // The miter has a dot product of 1 with both unit normals, so one unit along it lifts
            // both faces by one unit. Normals at right angles give their plain sum, of length
            // 1.414. When the faces fold back on each other, 1 + d nears 0 and the current face's
            // normal is used instead.
            Vec3d m = 1 + d > 1e-06 ? sum / (1 + d) : nc;
            const double sz = dot(sum, c.axisZ);
            // The bound also keeps the division by sz below away from zero.
            if (sz > 0.5) {
                const Vec3d a = cross(np, nc);
                const double len = math::length(a);
                if (len > 1e-06) {
                    const Vec3d u = a / len;
                    const double t = 2 * d / sz;
                    // The shift runs along u, which is perpendicular to both normals, so the miter
                    // still lifts both faces by one unit.
                    m += dot(sum - t * c.axisZ - m, u) * u;
                }
            }
            const Vec3d p = P[s.cornerPoint[static_cast<size_t>(j)]];
            const Vec3d pp = P[s.cornerPoint[static_cast<size_t>(jp)]];
            const Vec3d pn = P[s.cornerNextPoint[static_cast<size_t>(j)]];
            // Each vector lies in its edge's face at right angles to the edge.
            const Vec3d wp = normalized(cross(p - pp, np));
            const Vec3d wc = normalized(cross(pn - p, nc));
            const double w = 1 + dot(wp, wc);
            s.pointDirections[static_cast<size_t>(g)] = m;
            // The same miter rule within the surface: one unit along the result moves both edges
            // in by one unit. At a square corner wp and wc are perpendicular, w is 1 and the
            // vector is wp + wc, of length 1.414. Edges that double back make w vanish, and the
            // leaving edge's vector stands in.
            s.pointInsetVectors[static_cast<size_t>(g)] = w > 1e-06 ? (wp + wc) / w : wc;
        }
    }
}

// Whether the cluster's one loop runs over the corners of its one face in
// their order.
bool loopFollowsFace(const CookScratch& s, const Cluster& c) {
    // A loop that starts at another corner of the face also fails this test and takes the general
    // path. The caller has checked that the loop and the face have equally many corners.
    const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace)]);
    const int32_t start = s.faceCornerStart[face];
    const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(c.firstLoop)];
    for (int32_t i = 0; i < loop.count; ++i) {
        if (s.boundaryCorners[static_cast<size_t>(loop.first + i)] != start + i) {
            return false;
        }
    }
    return true;
}

// boundaryVectors for a cluster of one face whose loop follows its corners
// and meets each point once. Both faces of every corner are that face: the
// miter is the same at every corner, its test against the twice-normal sum
// finds no cross product, and each edge's inward vector serves the corners
// at its two ends.
void faceBoundaryVectors(const Positions& P, const Cluster& c, CookScratch& s) {
    const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace)]);
    const int32_t start = s.faceCornerStart[face];
    const int32_t end = s.faceCornerStart[face + 1];
    const Vec3d n = s.unitFaceNormals[face];
    const double d = dot(n, n);
    const Vec3d sum = n + n;
    // For a unit normal d is 1 and the miter is 2n / 2, the normal itself.
    const Vec3d m = 1 + d > 1e-06 ? sum / (1 + d) : n;
    const Vec3d first = P[s.cornerPoint[static_cast<size_t>(start)]];
    Vec3d p = first;
    Vec3d wp = normalized(cross(p - P[s.cornerPoint[static_cast<size_t>(end - 1)]], n));
    for (int32_t j = start; j < end; ++j) {
        // The last edge closes on the first corner, whose position is already at hand.
        const Vec3d pn = j + 1 < end ? P[s.cornerNextPoint[static_cast<size_t>(j)]] : first;
        const Vec3d wc = normalized(cross(pn - p, n));
        const double w = 1 + dot(wp, wc);
        const auto g = static_cast<size_t>(s.cornerFrontPoint[static_cast<size_t>(j)]);
        s.pointDirections[g] = m;
        s.pointInsetVectors[g] = w > 1e-06 ? (wp + wc) / w : wc;
        // This edge's end and inward vector become the start and the arriving vector of the next
        // corner, so each edge is worked out once inside the loop.
        p = pn;
        wp = wc;
    }
}

// Finds the inset size at which the first boundary edge shrinks to nothing. It reads the inset
// vectors at both ends of each edge and the scaled inset, so it runs after applyScales and the
// boundary vectors.
void insetLimit(const Positions& P, CookScratch& s, Cluster& c) {
    if (c.inset == 0) {
        return;
    }
    for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
        const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(l)];
        for (int32_t i = 0; i < loop.count; ++i) {
            const auto jb = static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + i)]);
            const auto jn = static_cast<size_t>(
                s.boundaryCorners[static_cast<size_t>(loop.first + (i + 1) % loop.count)]);
            const Vec3d e = P[s.cornerNextPoint[jb]] - P[s.cornerPoint[jb]];
            const double ee = dot(e, e);
            if (ee == 0) {
                continue;
            }
            const double len = std::sqrt(ee);
            // r is the length the edge loses per unit of inset. On a unit square the end vectors
            // are (1, 1) and (-1, 1), their difference along the edge is 2, and the limit is 1 / 2
            // = 0.5.
            double r = dot(e, s.pointInsetVectors[static_cast<size_t>(s.cornerFrontPoint[jb])] -
                                  s.pointInsetVectors[static_cast<size_t>(s.cornerFrontPoint[jn])]) /
                       len;
            // An outward inset shrinks the edges that an inward one stretches, so the sign turns
            // and the limit remains a positive size.
            if (c.inset < 0) {
                r = -r;
            }
            // An edge that keeps its length or grows sets no limit.
            if (r > 1e-12) {
                const double limit = len / r;
                if (c.insetLimit == 0 || c.insetLimit > limit) {
                    c.insetLimit = limit;
                }
            }
        }
    }
}

// In point-normal mode each point takes its direction from the normals, boundary points included,
// replacing what the boundary pass stored. In the other mode boundary points keep their miter and
// interior ones are computed here from the corner sums.
void pointDirection(const Attribute* normals, const FaceSettings& fs, const Cluster& c, CookScratch& s,
                    const PointTemps& t, int32_t q) {
    const auto g = static_cast<size_t>(c.firstPoint + q);
    const auto lq = static_cast<size_t>(q);
    const bool boundary = t.boundaryVisited[lq] != 0;
    if (fs.extrusionMode == kPointNormal) {
        const int32_t p = s.frontSrcPoints[g];
        // The attribute's vector is taken with its own length, not normalized.
        if (normals) {
            s.pointDirections[g] = {normals->getAsDouble(p, 0), normals->getAsDouble(p, 1),
                                    normals->getAsDouble(p, 2)};
        } else {
            const double* n = &s.computedPointNormals[3 * static_cast<size_t>(p)];
            s.pointDirections[g] = {n[0], n[1], n[2]};
        }
    } else if (!boundary) {
        // Even the most tilted face lies within 22.5 degrees of the averaged normal, so its unit
        // vector will do.
        if (t.minNormalCosines[lq] >= kCos22_5) {
            s.pointDirections[g] = normalized(t.cornerNormalSums[lq]);
        } else {
            const double* m = &t.normalMoments[6 * lq];
            math::Mat3<double> a;
            a(0, 0) = m[0];
            a(0, 1) = a(1, 0) = m[1];
            a(0, 2) = a(2, 0) = m[2];
            a(1, 1) = m[3];
            a(1, 2) = a(2, 1) = m[4];
            a(2, 2) = m[5];
            // Solves for the vector whose dot product with each face normal is as near 1 as
            // possible, the shortest one if several fit. At a cube corner the matrix is the
            // identity and the sum (1, 1, 1), so the direction is (1, 1, 1) and each face moves by
            // exactly one unit.
            s.pointDirections[g] = math::minNormSolve(a, t.faceNormalSums[lq]);
        }
    }
    if (!boundary) {
        // Interior points do not take part in the inset. The zero has to be written, since the
        // array is resized without relying on its contents.
        s.pointInsetVectors[g] = Vec3d{};
    }
}

void pointDirections(const Attribute* normals, const FaceSettings& fs, const Cluster& c, CookScratch& s,
                     const PointTemps& t) {
    if (c.pointCount < kGatherPoints) {
        for (int32_t q = 0; q < c.pointCount; ++q) {
            pointDirection(normals, fs, c, s, t, q);
        }
        return;
    }
    // Each point writes just its own two entries, so the points can run in any order.
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, c.pointCount, 1024),
                      [&](const tbb::blocked_range<int32_t>& r) {
                          for (int32_t q = r.begin(); q < r.end(); ++q) {
                              pointDirection(normals, fs, c, s, t, q);
                          }
                      });
}

// Whether the cluster is one face whose single loop passes every corner
// and whose points are all distinct: then every point is a boundary point,
// which the corner sums and interior directions skip.
bool boundaryHoldsEveryPoint(const CookScratch& s, const Cluster& c) {
    if (c.faceCount != 1 || c.loopCount != 1) {
        return false;
    }
    const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace)]);
    const int32_t corners = s.faceCornerStart[face + 1] - s.faceCornerStart[face];
    // Equal counts of points and corners mean that no point is used twice by the face.
    return s.boundaryLoops[static_cast<size_t>(c.firstLoop)].count == corners && c.pointCount == corners;
}

void clampInsets(const FaceSettings& fs, CookScratch& s) {
    if (!fs.limitInset) {
        return;
    }
    // Infinity means no limit: 0.9999 times it is still infinite, so the comparison below never
    // clamps.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using Range = tbb::blocked_range<size_t>;
    const Range all(0, s.clusters.size(), 4096);
    // Limits are positive numbers, so the smallest does not depend on the
    // order of the comparisons.
    const double common = tbb::parallel_reduce(
        all, kInf,
        [&](const Range& r, double least) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                const Cluster& c = s.clusters[i];
                // Clusters without an inset or without a shrinking edge do not take part in the
                // common limit.
                if (c.inset != 0 && c.insetLimit > 0) {
                    least = std::min(least, c.insetLimit);
                }
            }
            return least;
        },
        [](double a, double b) { return std::min(a, b); });
    tbb::parallel_for(all, [&](const Range& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            Cluster& c = s.clusters[i];
            if (c.inset == 0) {
                continue;
            }
            // With a common limit, a cluster that found no limit of its own is held to the
            // smallest one as well.
            const double limit = fs.commonLimit ? common : (c.insetLimit > 0 ? c.insetLimit : kInf);
            // Stopping just short of the limit keeps the tightest edge from reaching zero length:
            // a limit of 0.5 turns an inset of 0.8 into 0.49995 and one of -0.8 into -0.49995.
            const double L = 0.9999 * limit;
            if (std::fabs(c.inset) > L) {
                c.inset = c.inset > 0 ? L : -L;
            }
        }
    });
}

}  // namespace

bool computeDirections(const Detail& input, const FaceSettings& fs, CookScratch& s, TrackedString& message) {
    bool failed = false;
    const Attribute* normals = pointNormalAttribute(input, fs, message, failed);
    if (failed) {
        return false;
    }
    // Computed once for the whole input before the parallel loop, which then just reads them by
    // source point.
    if (fs.extrusionMode == kPointNormal && !normals) {
        normals::computePointNormals(input, normals::kWeightAngle, s.computedPointNormals, s.normalScratch);
    }
    const Positions P(input);
    // Each cluster writes its own run in full: its boundary points in the
    // boundary pass, the others with their directions.
    s.pointDirections.resize(s.frontSrcPoints.size());
    s.pointInsetVectors.resize(s.frontSrcPoints.size());
    // A lone cluster of every face in face order has its axis sum from the
    // clusters' build.
    const bool lone = isLoneClusterInCornerOrder(s);
    // Clusters are independent: each task keeps its own sums.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.clusters.size()), [&](const tbb::blocked_range<size_t>& r) {
            // Local to the loop body rather than to the thread: while an inner parallel loop
            // waits, its thread may pick up another range of clusters, which must not touch these
            // sums.
            PointTemps t;
            for (size_t ci = r.begin(); ci < r.end(); ++ci) {
                Cluster& c = s.clusters[ci];
                Vec3d sum = lone ? s.faceNormalSum : Vec3d{};
                for (int32_t f = c.firstFace; !lone && f < c.firstFace + c.faceCount; ++f) {
                    sum += s.faceNormals[static_cast<size_t>(s.clusterFaces[static_cast<size_t>(f)])];
                }
                // The normals of a closed surface can cancel out to zero; the y axis then serves
                // as the cluster's axis.
                c.axisZ = math::lengthSquared(sum) > 0 ? normalized(sum) : Vec3d{0, 1, 0};
                const bool allOnBoundary = boundaryHoldsEveryPoint(s, c);
                if (allOnBoundary && loopFollowsFace(s, c)) {
                    applyScales(s, fs, c);
                    faceBoundaryVectors(P, c, s);
                    insetLimit(P, s, c);
                    if (fs.extrusionMode == kPointNormal) {
                        // Marking all points as boundary keeps pointDirection from zeroing the
                        // inset vectors just written while it replaces the directions.
                        t.boundaryVisited.assign(static_cast<size_t>(c.pointCount), 1);
                        pointDirections(normals, fs, c, s, t);
                    }
                    continue;
                }
                // Point-normal mode takes no direction from the sums, and a cluster that is all
                // boundary has no interior points to sum for.
                const bool sums = !allOnBoundary && fs.extrusionMode != kPointNormal;
                if (allOnBoundary) {
                    // Cleared rather than set, because boundaryVectors skips marked points and
                    // would otherwise write nothing.
                    t.boundaryVisited.assign(static_cast<size_t>(c.pointCount), 0);
                } else {
                    resetTemporaries(t, c.pointCount, sums);
                }
                applyScales(s, fs, c);
                boundaryVectors(P, c, s, t);
                if (sums) {
                    cornerPass(P, c, s, t);
                }
                insetLimit(P, s, c);
                if (!allOnBoundary || fs.extrusionMode == kPointNormal) {
                    pointDirections(normals, fs, c, s, t);
                }
            }
        });
    // Has to follow the loop, since the common limit is the minimum over all clusters.
    clampInsets(fs, s);
    return true;
}

}  // namespace zv::geo::extrude
