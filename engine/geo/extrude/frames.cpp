/*
 * Places the front of every cluster and fixes the cluster's local frame. placeFronts runs the
 * clusters in parallel; placeCluster offsets the front points, finds the area centres, settles
 * axisZ, pivot, axisX and axisY in that order, then twists and transforms the front and records
 * how its centre moves and turns. Later steps read what earlier ones stored in the Cluster, so the
 * order matters. Without a usable local attribute, axisX comes from the smallest rectangle around
 * the cluster's source points, which minimumRectangleDirection finds. Tasks share the scratch but
 * write to their own cluster and its run of front positions.
 */
#include "geo/extrude/frames.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "core/cook_stop_work.h"
#include "geo/extrude/local_attribs.h"
#include "geo/extrude/parallel_fill.h"
#include "geo/extrude/positions.h"
#include "geo/extrude/side_uvs.h"

namespace zv::geo::extrude {

namespace {

using math::cross;
using math::dot;
using math::normalized;

// Clusters with at least this many points run their point loops in
// parallel.
constexpr int32_t kParallelPoints = 8192;

// One fan triangle's area and its area-weighted centroid.
struct TriangleTerm {
    // Centroid times area, so that terms can be summed and divided once by the total area.
    Vec3d weighted;
    double area = 0.0;
};

// Working storage of one task: the rectangle search and the triangle terms
// of a large cluster.
struct HullStore {
    // Points projected onto the plane across axisZ, as x and y with z at 0.
    TrackedVector<Vec3d> points;
    TrackedVector<Vec3d> buffer;
    // The first triangle of each face, and the end.
    UnfilledVector<int64_t> triangleStart;
    UnfilledVector<TriangleTerm> triangles;
};

// The mean of the corner positions, for a cluster without area.
template <class At>
Vec3d cornerMean(const CookScratch& s, const Cluster& c, At&& at) {
    // A point shared by several faces counts once for each corner that uses it.
    Vec3d plain;
    int64_t corners = 0;
    for (int32_t f = c.firstFace; f < c.firstFace + c.faceCount; ++f) {
        const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(f)]);
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
            plain += at(j);
            ++corners;
        }
    }
    return corners > 0 ? plain / static_cast<double>(corners) : Vec3d{};
}

// The fan triangle of p0 and corners k and k + 1. For (0,0,0), (3,0,0), (0,3,0) the area is 4.5,
// the centroid (1,1,0) and the weighted term (4.5,4.5,0).
template <class At>
TriangleTerm triangleTerm(const Vec3d& p0, int32_t k, At&& at) {
    const Vec3d pk = at(k);
    const Vec3d pk1 = at(k + 1);
    const double a = math::length(cross(pk - p0, pk1 - p0)) / 2;
    return {a * ((p0 + pk + pk1) / 3.0), a};
}

// Area-weighted centroid of the fan triangles of the cluster's polygons, the
// corner positions given by at(corner). A large cluster computes its
// triangles in parallel and sums them in the same order.
template <class At>
Vec3d areaCentre(const CookScratch& s, const Cluster& c, At&& at, HullStore& store) {
    Vec3d weighted;
    double area = 0.0;
    const auto add = [&](const TriangleTerm& t) {
        weighted += t.weighted;
        area += t.area;
    };
    const auto faceAt = [&](size_t f) {
        return static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
    };
    const auto faces = static_cast<size_t>(c.faceCount);
    if (c.pointCount < kParallelPoints) {
        for (size_t f = 0; f < faces; ++f) {
            const int32_t start = s.faceCornerStart[faceAt(f)];
            const int32_t end = s.faceCornerStart[faceAt(f) + 1];
            const Vec3d p0 = at(start);
            // A face with fewer than three corners adds no triangle.
            for (int32_t k = start + 1; k + 1 < end; ++k) {
                add(triangleTerm(p0, k, at));
            }
        }
    } else {
        store.triangleStart.resize(faces + 1);
        store.triangleStart[faces] = runningOffsets(
            faces,
            [&](size_t f) {
                // A polygon of n corners has n - 2 fan triangles. Faces of 4, 3 and 5 corners
                // start at 0, 2 and 3, and the end is 6.
                return int64_t{
                    std::max(s.faceCornerStart[faceAt(f) + 1] - s.faceCornerStart[faceAt(f)] - 2, 0)};
            },
            [&](size_t f, int64_t at) { store.triangleStart[f] = at; });
        store.triangles.resize(static_cast<size_t>(store.triangleStart[faces]));
        tbb::parallel_for(tbb::blocked_range<size_t>(0, faces, 1024),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t f = r.begin(); f < r.end(); ++f) {
                                  const int32_t start = s.faceCornerStart[faceAt(f)];
                                  const int32_t end = s.faceCornerStart[faceAt(f) + 1];
                                  const Vec3d p0 = at(start);
                                  auto t = static_cast<size_t>(store.triangleStart[f]);
                                  for (int32_t k = start + 1; k + 1 < end; ++k) {
                                      store.triangles[t++] = triangleTerm(p0, k, at);
                                  }
                              }
                          });
        // Floating-point sums depend on their order, so adding serially in face order gives the
        // same centre however the tasks were scheduled.
        for (const TriangleTerm& t : store.triangles) {
            add(t);
        }
    }
    // Zero area would divide by zero; it and a NaN area go to the corner mean.
    if (area > 0) {
        return weighted / area;
    }
    return cornerMean(s, c, at);
}

// Twice the signed area of o, a, b in x and y, positive for a left turn: (0,0), (1,0), (0,1) gives
// 1.
double cross2(const Vec3d& o, const Vec3d& a, const Vec3d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Rodrigues' rotation of v about the axis k through the origin; k must have unit length.
Vec3d rotateAbout(const Vec3d& v, const Vec3d& k, double angle) {
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return v * cs + cross(k, v) * sn + k * (dot(k, v) * (1 - cs));
}

// Picks the x axis of the frame: the local attribute's mean with its part along z removed, or else
// a direction of the smallest rectangle, oriented by the cluster's first edge. c.axisZ must
// already be final and of unit length.
Vec3d frameAxisX(const Positions& P, const FaceSettings& fs, const CookScratch& s, const Cluster& c,
                 HullStore& hull) {
    // The edge leaving this corner orients the axis. A cluster without a boundary, such as a
    // closed surface, takes the first corner of its first face.
    int32_t j0 = -1;
    if (c.loopCount > 0) {
        j0 = s.boundaryCorners[static_cast<size_t>(s.boundaryLoops[static_cast<size_t>(c.firstLoop)].first)];
    } else if (c.faceCount > 0) {
        j0 = s.faceCornerStart[static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace)])];
    }
    const Vec3d e =
        j0 >= 0 ? P[s.cornerNextPoint[static_cast<size_t>(j0)]] - P[s.cornerPoint[static_cast<size_t>(j0)]]
                : Vec3d{};
    const Vec3d& z = c.axisZ;
    if (fs.locals.axisX.attrib) {
        const Vec3d x = clusterAttribMean3(s, c, fs.locals.axisX);
        const Vec3d xp = x - z * dot(x, z);
        // A mean that is zero or parallel to z leaves nothing across it, and the rectangle decides
        // instead.
        if (math::lengthSquared(xp) > 0) {
            return normalized(xp);
        }
    }
    // A reference axis well away from z: for z = (1,0,0) the x axis would project to zero, so y is
    // used.
    const Vec3d r = std::fabs(z.x) < 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
    const Vec3d u = normalized(r - z * dot(r, z));
    const Vec3d w = cross(z, u);
    hull.points.clear();
    const auto add = [&](int32_t point) {
        // Source positions, not the moved front, so distance and inset do not turn the rectangle.
        const Vec3d p = P[point];
        hull.points.push_back({dot(p, u), dot(p, w), 0});
    };
    if (c.loopCount > 0) {
        for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
            const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(l)];
            for (int32_t i = 0; i < loop.count; ++i) {
                add(s.cornerPoint[static_cast<size_t>(
                    s.boundaryCorners[static_cast<size_t>(loop.first + i)])]);
            }
        }
    } else {
        for (int32_t g = c.firstPoint; g < c.firstPoint + c.pointCount; ++g) {
            add(s.frontSrcPoints[static_cast<size_t>(g)]);
        }
    }
    // The projected first edge is the answer when fewer than three distinct points remain.
    const Vec3d dd = minimumRectangleDirection(hull.points, normalized(Vec3d{dot(e, u), dot(e, w), 0}),
                                               hull.buffer, fs.stop);
    const Vec3d D = u * dd.x + w * dd.y;
    const Vec3d E = normalized(e - z * dot(e, z));
    const Vec3d zd = cross(z, D);
    // The rectangle's direction is known up to quarter turns, so all four are compared with the
    // first edge.
    const Vec3d candidates[] = {D, -D, zd, -zd};
    Vec3d best = D;
    const double s0 = dot(D, E);
    // A later candidate must win by more than 1e-09. If the edge lies halfway between D and zd,
    // both score about 0.7071 and D stays, whatever the rounding. A NaN score starts from the
    // floor value.
    double running = s0 > -1.999999999 ? s0 + 1e-09 : -1.999999999;
    for (int k = 1; k < 4; ++k) {
        const double score = dot(candidates[k], E);
        if (score > running) {
            best = candidates[k];
            running = score + 1e-09;
        }
    }
    // A quarter turn about z from the chosen direction: z = (0,0,1) and best = (1,0,0) give axisX
    // = (0,1,0), and then axisY = (-1,0,0).
    return cross(z, best);
}

// Twists about axisZ through the pivot first, then applies the front transform, so the transform
// acts on the twisted front.
void transformFront(const FaceSettings& fs, const Cluster& c, Vec3d& f) {
    if (c.twist != 0) {
        f = c.pivot + rotateAbout(f - c.pivot, c.axisZ, c.twist);
    }
    if (!fs.xformFront) {
        return;
    }
    if (fs.globalSpace) {
        f = f * fs.frontXform;
        return;
    }
    // Local space: the matrix acts on coordinates in the cluster's frame with the pivot as origin.
    // A pure translation by (0,0,2) moves the point 2 along axisZ.
    const Vec3d v = f - c.pivot;
    const Vec3d l = Vec3d{dot(v, c.axisX), dot(v, c.axisY), dot(v, c.axisZ)} * fs.frontXform;
    f = c.pivot + c.axisX * l.x + c.axisY * l.y + c.axisZ * l.z;
}

// Follows the pivot through the motion that transformFront gives the points. The twist leaves the
// pivot in place and adds only rotation.
void sideMotion(const FaceSettings& fs, Cluster& c) {
    c.frontCentre = c.pivot;
    c.totalRotation = c.twist;
    if (fs.xformFront) {
        const math::Mat4& m = fs.frontXform;
        if (fs.globalSpace) {
            c.frontCentre = c.pivot * m;
            // axisX through the matrix's upper three rows, without translation, since it is a
            // direction.
            const Vec3d x = {dot(c.axisX, Vec3d{m(0, 0), m(1, 0), m(2, 0)}),
                             dot(c.axisX, Vec3d{m(0, 1), m(1, 1), m(2, 1)}),
                             dot(c.axisX, Vec3d{m(0, 2), m(1, 2), m(2, 2)})};
            // The angle of the moved axis within the frame's x-y plane: landing on axisY gives pi
            // / 2. atan2 stays within one turn, while c.twist keeps its whole turns.
            c.totalRotation += std::atan2(dot(x, c.axisY), dot(x, c.axisX));
        } else {
            // The pivot is the local origin, so only the translation row moves it.
            c.frontCentre = c.pivot + c.axisX * m(3, 0) + c.axisY * m(3, 1) + c.axisZ * m(3, 2);
            c.totalRotation += std::atan2(m(0, 1), m(0, 0));
        }
    }
    if (!fs.rotatingFrame) {
        c.totalRotation = 0;
    }
}

// Front positions, centres, frame, twist and front transform of one cluster.
// fn(i) for every front point i of the cluster.
template <class Fn>
void forEachFrontPoint(const Cluster& c, Fn&& fn) {
    // Above the threshold fn runs on several threads at once, so it may write only what belongs to
    // its own i.
    const auto first = static_cast<size_t>(c.firstPoint);
    const size_t end = first + static_cast<size_t>(c.pointCount);
    if (c.pointCount < kParallelPoints) {
        for (size_t i = first; i < end; ++i) {
            fn(i);
        }
        return;
    }
    tbb::parallel_for(tbb::blocked_range<size_t>(first, end, 1024), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            fn(i);
        }
    });
}

// Whether the area centre of the front, the pivot unless a local centre
// takes its place, is read: the twist and the front transform turn the front
// about it, and the front's centre, which starts at it, places the rings
// between base and front, fits a spine, scales the side UVs and is the
// centre about which the end thickness scales the front.
bool readsAreaPivot(const FaceSettings& fs, const CookScratch& s, const Cluster& c) {
    return !fs.locals.centre.attrib &&
           (c.twist != 0 || fs.xformFront || c.divisions > 1 || !s.uvAttribs.empty() ||
            !s.spinePoints.empty() || fs.endThickness != 1);
}

// Whether the base's area centre is read: the rings between base and front
// start from it, and the straight or fitted spine and with it the side UVs'
// wall length run from it.
bool readsBaseCentre(const CookScratch& s, const Cluster& c) {
    return c.divisions > 1 || !s.uvAttribs.empty() || !s.spinePoints.empty();
}

// Fills the cluster's front positions, centres, frame and motion. Distance, inset, twist and
// divisions must be set beforehand, as must the point directions and inset vectors.
void placeCluster(const Positions& P, const FaceSettings& fs, CookScratch& s, Cluster& c, HullStore& hull) {
    forEachFrontPoint(c, [&](size_t i) {
        s.frontPositions[i] =
            P[s.frontSrcPoints[i]] + c.distance * s.pointDirections[i] + c.inset * s.pointInsetVectors[i];
    });
    if (c.faceCount > 0) {
        const auto base = [&](HullStore& store) {
            c.baseCentre = areaCentre(
                s, c, [&](int32_t j) { return P[s.cornerPoint[static_cast<size_t>(j)]]; }, store);
        };
        // Measures the moved front, so it has to follow the offset loop above and precede the
        // twist and transform below.
        const auto pivot = [&](HullStore& store) {
            c.pivot = areaCentre(
                s, c,
                [&](int32_t j) {
                    return s.frontPositions[static_cast<size_t>(s.cornerFrontPoint[static_cast<size_t>(j)])];
                },
                store);
        };
        const bool readsBase = readsBaseCentre(s, c);
        if (!readsBase) {
            c.baseCentre = Vec3d{};
        }
        if (!readsAreaPivot(fs, s, c)) {
            if (readsBase) {
                base(hull);
            }
            c.pivot = Vec3d{};
        } else if (!readsBase) {
            pivot(hull);
        } else if (c.pointCount < kParallelPoints) {
            base(hull);
            pivot(hull);
        } else {
            // Both centres of a large cluster at once, each in its own store.
            HullStore pivotStore;
            tbb::parallel_invoke([&] { base(hull); }, [&] { pivot(pivotStore); });
        }
    } else {
        c.baseCentre = Vec3d{};
        c.pivot = Vec3d{};
    }
    if (fs.locals.axisZ.attrib) {
        const Vec3d z = clusterAttribMean3(s, c, fs.locals.axisZ);
        // A zero mean keeps the axis the cluster already has.
        if (math::lengthSquared(z) > 0) {
            c.axisZ = normalized(z);
        }
    }
    // The frame needs some axis: with a zero z, the cross products below would make axisX and
    // axisY zero too.
    if (math::lengthSquared(c.axisZ) == 0) {
        c.axisZ = Vec3d{0, 1, 0};
    }
    // readsAreaPivot is false when this attribute exists, so no computed centre is thrown away
    // here.
    if (fs.locals.centre.attrib) {
        c.pivot = clusterAttribMean3(s, c, fs.locals.centre);
    }
    c.axisX = frameAxisX(P, fs, s, c, hull);
    c.axisY = cross(c.axisZ, c.axisX);
    // Waits for the complete frame, as transformFront reads the pivot and all three axes.
    if (c.twist != 0 || fs.xformFront) {
        forEachFrontPoint(c, [&](size_t i) { transformFront(fs, c, s.frontPositions[i]); });
    }
    sideMotion(fs, c);
}

}  // namespace

// Returns the unit direction of one side of the smallest rectangle around the points in x and y.
// It builds their convex hull by monotone chains and tries each hull edge, since a smallest
// rectangle has a side along one. points is sorted and stripped of duplicates in place; hull is
// working storage.
Vec3d minimumRectangleDirection(TrackedVector<Vec3d>& points, const Vec3d& fallback,
                                TrackedVector<Vec3d>& hull, const CookStop& stop) {
    // By x, then y; NaN after every number, so that the order stays strict.
    const auto less = [](double a, double b) {
        return std::isnan(a) ? false : (std::isnan(b) || a < b);
    };
    std::sort(points.begin(), points.end(), [&](const Vec3d& a, const Vec3d& b) {
        return less(a.x, b.x) || (!less(b.x, a.x) && less(a.y, b.y));
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vec3d& a, const Vec3d& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    Vec3d dd = fallback;
    const size_t n = points.size();
    if (n < 3) {
        return dd;
    }
    hull.resize(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        // Drops the middle point unless the turn is strictly left, so collinear points go too: of
        // (0,0), (1,0), (2,0) only the ends stay.
        while (k >= 2 && !(cross2(hull[k - 2], hull[k - 1], points[i]) > 0)) {
            --k;
        }
        hull[k++] = points[i];
    }
    // Keeps the upper chain from removing points of the finished lower one.
    const size_t lower = k + 1;
    // Starts at n - 2, because point n - 1 already ends the lower chain.
    for (size_t i = n - 1; i-- > 0;) {
        while (k >= lower && !(cross2(hull[k - 2], hull[k - 1], points[i]) > 0)) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The upper chain ends on the first point again, which is not counted: a square gives k = 5
    // and h = 4.
    const size_t h = k - 1;
    double best = std::numeric_limits<double>::infinity();
    // Each hull edge measures every hull point.
    StopCounter counter(stop, kStepsPerLook);
    for (size_t i = 0; i < h; ++i) {
        counter.add(static_cast<int64_t>(h));
        const Vec3d d = normalized(hull[i + 1 < h ? i + 1 : 0] - hull[i]);
        if (d.x == 0 && d.y == 0) {
            continue;
        }
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        double plo = lo;
        double phi = -lo;
        for (size_t t = 0; t < h; ++t) {
            const Vec3d& p = hull[t];
            const double along = p.x * d.x + p.y * d.y;
            // Distance along (-d.y, d.x), the direction a quarter turn from d.
            const double across = p.y * d.x - p.x * d.y;
            lo = std::min(lo, along);
            hi = std::max(hi, along);
            plo = std::min(plo, across);
            phi = std::max(phi, across);
        }
        const double area = (hi - lo) * (phi - plo);
        // The margin keeps rounding from choosing between equal rectangles: of a square's four
        // edges the first one wins.
        if (area < best * 0.999999999) {
            best = area;
            dd = d;
        }
    }
    return dd;
}

void placeFronts(const Detail& input, const FaceSettings& fs, CookScratch& s) {
    const Positions P(input);
    // Has to come before the clusters, as readsAreaPivot and readsBaseCentre test whether this
    // list is empty.
    gatherUVAttribs(input, fs.generateUVs && fs.outputSide, s.uvAttribs);
    // Each cluster writes its own run in full.
    s.frontPositions.resize(s.frontSrcPoints.size());
    // Clusters are independent: each task keeps its own hull storage.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s.clusters.size()),
                      [&](const tbb::blocked_range<size_t>& r) {
                          HullStore hull;
                          for (size_t ci = r.begin(); ci < r.end(); ++ci) {
                              placeCluster(P, fs, s, s.clusters[ci], hull);
                          }
                      });
}

}  // namespace zv::geo::extrude
