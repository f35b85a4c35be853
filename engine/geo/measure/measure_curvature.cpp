/*
 * Turns corner angles and dihedral angles of a polygon mesh into curvature sums per point or
 * primitive. polygonCornerTerms has to run on the valid polygons first; curvaturePasses then
 * computes edge terms, gathers them at points and, when primitives are measured, passes them on to
 * the polygons, and curvatureValue reads the result. principalTensor goes its own way, adding up a
 * tensor per element from the edges and solving it in the tangent plane. The sums are integrated
 * over the element, so they are divided by its area wherever a pointwise curvature is needed.
 */
#include "geo/measure/measure_curvature.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geo/measure/measure_incidence.h"

namespace zv::geo::measure {

namespace {

// -|d| / 4 times the dihedral angle of n1 and n2 about d.
double dihedralTerm(const Vec3d& n1, const Vec3d& n2, const Vec3d& d) {
    const double l2 = math::dot(d, d);
    // A zero-length edge has no direction, and dividing by its length would give NaN. Otherwise a
    // length of 2 and an angle of pi / 2 give about -0.785.
    if (l2 == 0) {
        return 0;
    }
    const double l = std::sqrt(l2);
    return -0.25 * l * dihedral(n1, n2, d / l);
}

// The normal of the fan triangle that holds half-edge h.
Vec3d halfEdgeTriangleNormal(const Context& c, int64_t h) {
    const PrimitiveInfo i = c.info(c.m.vertexPrim[static_cast<size_t>(h)]);
    // Fan triangle t joins local vertices 0, t and t + 1, so the first and last edges of the
    // polygon belong to the first and last triangles. With five vertices, the half-edges 0 to 4
    // lie in triangles 1, 1, 2, 3, 3.
    const int64_t t = std::clamp<int64_t>(h - i.start, 1, i.vertexCount - 2);
    const auto [a, b, d] = fanTriangle(c, i, t);
    return triangleNormal(a, b, d);
}

void edgeDihedralTerms(Context& c) {
    MeasureScratch& m = c.m;
    m.edgeTerm.resize(m.edges.size());
    forRange(static_cast<int64_t>(m.edges.size()), 1024, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            const MeasureEdge& edge = m.edges[static_cast<size_t>(e)];
            // A dihedral angle needs exactly two sides, so boundary edges and edges with more than
            // two sides add nothing to the mean curvature.
            if (edge.valence != 2) {
                m.edgeTerm[static_cast<size_t>(e)] = 0;
                continue;
            }
            const Vec3d n1 = halfEdgeTriangleNormal(c, edge.halfEdge);
            const Vec3d n2 = halfEdgeTriangleNormal(c, m.halfEdgeTwin[static_cast<size_t>(edge.halfEdge)]);
            m.edgeTerm[static_cast<size_t>(e)] =
                dihedralTerm(n1, n2, c.pos(edge.pointB) - c.pos(edge.pointA));
        }
    });
}

void sortUnique(TrackedVector<int32_t>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

double diagonalSum(const MeasureScratch& m, int64_t f, int64_t n) {
    double sum = 0;
    // Entry f + t holds the diagonal from the first vertex to vertex f + t + 1. Five vertices have
    // diagonals at f + 1 and f + 2; a triangle has none and sums to 0.
    for (int64_t k = f + 1; k <= f + n - 3; ++k) {
        sum += m.diagonalTerm[static_cast<size_t>(k)];
    }
    return sum;
}

void pointCurvature(Context& c) {
    MeasureScratch& m = c.m;
    m.pointGaussCurvature.resize(static_cast<size_t>(c.P));
    m.pointMeanCurvature.resize(static_cast<size_t>(c.P));
    forRange(c.P, 256, [&](int64_t first, int64_t last) {
        // Each block owns its list, which keeps its capacity from point to point.
        TrackedVector<int32_t> list;
        for (int64_t p = first; p < last; ++p) {
            list.clear();
            double diagonals = 0;
            // Collects the edges that leave and enter the point in each valid polygon.
            // Neighbouring polygons report their shared edge twice, hence the sortUnique before
            // the terms are summed.
            forEachValidVertex(c, p, [&](int64_t h, int64_t, const PrimitiveInfo& i) {
                for (const int32_t e :
                     {m.halfEdgeEdge[static_cast<size_t>(h)],
                      m.halfEdgeEdge[static_cast<size_t>(prevVertex(h, i.start, i.vertexCount))]}) {
                    if (e >= 0) {
                        list.push_back(e);
                    }
                }
                // The first vertex of a polygon touches every fan diagonal. Vertices 2 to n - 2
                // end one each, stored one entry before their own index, while the second and the
                // last vertex touch none.
                const int64_t local = h - i.start;
                if (local == 0 && i.vertexCount >= 4) {
                    diagonals += diagonalSum(m, i.start, i.vertexCount);
                } else if (local >= 2 && local <= i.vertexCount - 2) {
                    diagonals += m.diagonalTerm[static_cast<size_t>(h - 1)];
                }
            });
            sortUnique(list);
            double mean = 0;
            bool boundary = false;
            for (const int32_t e : list) {
                // Each end of an edge takes the full term, so the quarter in dihedralTerm adds up
                // to half of length times angle over the edge.
                mean += m.edgeTerm[static_cast<size_t>(e)];
                boundary = boundary || m.edges[static_cast<size_t>(e)].valence == 1;
            }
            m.pointMeanCurvature[static_cast<size_t>(p)] = mean + diagonals;
            // Angle defect: the angles around a flat interior point sum to 2 pi, and to pi on a
            // boundary. A cube corner with three right angles gets 2 pi - 3 pi / 2 = pi / 2. A
            // point without angles gets 0, not the full 2 pi.
            const double angles = m.pointAngleSum[static_cast<size_t>(p)];
            m.pointGaussCurvature[static_cast<size_t>(p)] =
                angles > 0 ? (boundary ? kPi : 2 * kPi) - angles : 0;
        }
    });
}

void primitiveCurvature(Context& c) {
    MeasureScratch& m = c.m;
    // Invalid polygons are skipped below and keep these zeros.
    refill(m.primMeanCurvature, c.R, 0.0);
    refill(m.primGaussCurvature, c.R, 0.0);
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        TrackedVector<int32_t> list;
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            if (!c.validPolygon(r, i)) {
                continue;
            }
            list.clear();
            for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
                if (m.halfEdgeEdge[static_cast<size_t>(h)] >= 0) {
                    list.push_back(m.halfEdgeEdge[static_cast<size_t>(h)]);
                }
            }
            sortUnique(list);
            double mean = 0;
            for (const int32_t e : list) {
                const MeasureEdge& edge = m.edges[static_cast<size_t>(e)];
                // The list names an edge once even when both of its sides belong to this polygon,
                // so such an edge has to count twice.
                const int sides = (edge.prim0 == r) + (edge.prim1 == r);
                mean += m.edgeTerm[static_cast<size_t>(e)] * sides;
            }
            if (i.vertexCount >= 4) {
                // Both sides of a fan diagonal lie in this polygon, which therefore takes the term
                // twice, like an edge with two sides here.
                mean += 2 * diagonalSum(m, i.start, i.vertexCount);
            }
            m.primMeanCurvature[static_cast<size_t>(r)] = mean;
            double gauss = 0;
            // Shares out the curvature of each point among its corners in proportion to their
            // angles. A cube corner of pi / 2 gives pi / 6 to each of its three faces, so a face
            // collects 2 pi / 3 and the six faces 4 pi.
            for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
                const size_t q = static_cast<size_t>(c.point(h));
                if (m.pointAngleSum[q] > 0) {
                    gauss +=
                        m.cornerAngle[static_cast<size_t>(h)] * m.pointGaussCurvature[q] / m.pointAngleSum[q];
                }
            }
            m.primGaussCurvature[static_cast<size_t>(r)] = gauss;
        }
    });
}

// The symmetric tensors (xx, xy, xz, yy, yz, zz) of every element.
TrackedVector<double> edgeTensors(const Context& c) {
    const MeasureScratch& m = c.m;
    TrackedVector<double> tensors(static_cast<size_t>(c.N) * 6, 0.0);
    const auto edges = static_cast<int64_t>(m.edges.size());
    // Runs serially because edges that share a point or primitive add to the same tensor.
    for (int64_t e = 0; e < edges; ++e) {
        checkStretch(c.s.stop, e);
        const MeasureEdge& edge = m.edges[static_cast<size_t>(e)];
        if (edge.valence != 2) {
            continue;
        }
        const Vec3d d = c.pos(edge.pointB) - c.pos(edge.pointA);
        const double l2 = math::dot(d, d);
        if (l2 == 0) {
            continue;
        }
        const double l = std::sqrt(l2);
        const Vec3d u = d / l;
        const double w =
            -0.5 * dihedral(load3(m.primNormal, edge.prim0), load3(m.primNormal, edge.prim1), u) * l;
        // The term is w times the outer product of u with itself: its only non-zero eigenvalue is
        // w, along the edge. principalTensor relies on this when it turns eigenvectors into
        // bending directions.
        const std::array<double, 6> term{w * u.x * u.x, w * u.x * u.y, w * u.x * u.z,
                                         w * u.y * u.y, w * u.y * u.z, w * u.z * u.z};
        const std::array<int32_t, 2> ends = c.s.points ? std::array<int32_t, 2>{edge.pointA, edge.pointB}
                                                       : std::array<int32_t, 2>{edge.prim0, edge.prim1};
        for (const int32_t e : ends) {
            for (int k = 0; k < 6; ++k) {
                tensors[static_cast<size_t>(e) * 6 + k] += term[k];
            }
        }
    }
    return tensors;
}

// a^T T b of a tensor stored as (xx, xy, xz, yy, yz, zz).
double bilinear(const double* t, const Vec3d& a, const Vec3d& b) {
    const Vec3d ta{t[0] * b.x + t[1] * b.y + t[2] * b.z, t[1] * b.x + t[3] * b.y + t[4] * b.z,
                   t[2] * b.x + t[4] * b.y + t[5] * b.z};
    return math::dot(a, ta);
}

}  // namespace

void polygonCornerTerms(Context& c, const PrimitiveInfo& i) {
    MeasureScratch& m = c.m;
    const int64_t f = i.start;
    const int64_t n = i.vertexCount;
    // Vertex f + t takes the angle of triangle t - 1 at C, then of triangle
    // t at B; the first vertex sums its angles over all the triangles.
    double first = 0;
    double carried = 0;
    // In a square, triangle 1 gives 45, 90 and 45 degrees to vertices 0, 1 and 2, and triangle 2
    // gives 45, 45 and 90 to vertices 0, 2 and 3. Carrying the angle at d to the next turn makes
    // vertex 2 a full 90.
    for (int64_t t = 1; t <= n - 2; ++t) {
        const auto [a, b, d] = fanTriangle(c, i, t);
        first += cornerAngleAt(a, b, d);
        m.cornerAngle[static_cast<size_t>(f + t)] = carried + cornerAngleAt(b, d, a);
        carried = cornerAngleAt(d, a, b);
        // The last triangle has no successor and so no diagonal after it. The direction a - d is
        // the way triangle t runs along the diagonal; reversing it would flip the sign of the
        // term.
        if (t < n - 2) {
            const Vec3d next = c.at(f + t + 2);
            m.diagonalTerm[static_cast<size_t>(f + t)] =
                dihedralTerm(triangleNormal(a, b, d), triangleNormal(a, d, next), a - d);
        }
    }
    m.cornerAngle[static_cast<size_t>(f)] = first;
    m.cornerAngle[static_cast<size_t>(f + n - 1)] = carried;
}

void curvaturePasses(Context& c) {
    if (!c.m.edges.empty()) {
        edgeDihedralTerms(c);
    } else {
        c.m.edgeTerm.clear();
    }
    // Needed for primitives too, since primitiveCurvature distributes the Gaussian curvature found
    // here. The edge terms have to be ready by now.
    pointCurvature(c);
    if (!c.s.points) {
        primitiveCurvature(c);
    }
}

double curvatureValue(const Context& c, int64_t e) {
    const MeasureScratch& m = c.m;
    const size_t i = static_cast<size_t>(e);
    const double mean = c.s.points ? m.pointMeanCurvature[i] : m.primMeanCurvature[i];
    const double gauss = c.s.points ? m.pointGaussCurvature[i] : m.primGaussCurvature[i];
    switch (c.s.curvatureType) {
        case kGaussian:
            return gauss;
        case kMean:
            return mean;
        default:
            break;
    }
    const double area = c.area(e);
    if (!(area > 0)) {
        return 0;
    }
    // Principal curvatures are h - s and h + s. Mean 6 and Gaussian 16 over area 2 give h = 3, k =
    // 8 and s = 1, hence 2 and 4; the larger is returned as 4 * 2 = 8, integrated like the plain
    // sums.
    const double h = mean / area;
    const double k = gauss / area;
    // Discrete sums can leave h * h below k, which the clamp treats as two equal curvatures
    // instead of taking the root of a negative number.
    const double s = std::sqrt(std::max(0.0, h * h - k));
    const double kmin = h - s;
    const double kmax = h + s;
    if (c.s.curvatureType == kCurvedness) {
        return area * std::sqrt((kmin * kmin + kmax * kmax) * 0.5);
    }
    if (!c.s.absolute) {
        return area * (c.s.larger ? kmax : kmin);
    }
    // By magnitude either one can win: for -5 and 2 the larger is 5, from kmin.
    const double a = std::abs(kmin);
    const double b = std::abs(kmax);
    return area * (c.s.larger ? std::max(a, b) : std::min(a, b));
}

void principalTensor(Context& c) {
    MeasureScratch& m = c.m;
    const TrackedVector<double> tensors = edgeTensors(c);
    TrackedVector<double> normals(static_cast<size_t>(c.N) * 3, 0.0);
    if (c.s.points) {
        for (int64_t p = 0; p < c.P; ++p) {
            checkStretch(c.s.stop, p);
            Vec3d sum{0, 0, 0};
            forEachValidVertex(c, p, [&](int64_t, int64_t r, const PrimitiveInfo&) {
                // Weighting by area lets large polygons dominate the point normal; its length does
                // not matter, as it is normalised below.
                sum += m.primArea[static_cast<size_t>(r)] * load3(m.primNormal, r);
            });
            store3(normals, p, sum);
        }
    } else {
        normals.assign(m.primNormal.begin(), m.primNormal.end());
    }
    const double cutoff = c.s.umbilicCutoff;
    for (int64_t e = 0; e < c.N; ++e) {
        checkStretch(c.s.stop, e);
        const Vec3d n = unit(load3(normals, e));
        const double area = c.area(e);
        if (math::dot(n, n) == 0 || !(area > 0)) {
            continue;
        }
        // Picks an axis that is not nearly parallel to n, so that the cross product stays well
        // away from zero. The vectors t, b and n are then orthonormal.
        const Vec3d a = std::abs(n.x) < 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        const Vec3d t = unit(math::cross(n, a));
        const Vec3d b = math::cross(n, t);
        const double* tensor = &tensors[static_cast<size_t>(e) * 6];
        const double t11 = bilinear(tensor, t, t);
        const double t12 = bilinear(tensor, t, b);
        const double t22 = bilinear(tensor, b, b);
        const double mid = (t11 + t22) / 2;
        // Eigenvalues of the symmetric 2 x 2 tensor: entries 4, 2 and 1 give mid 2.5 and radius
        // 2.5, hence 5 and 0. The radius is never negative, so lambda1 is the larger one.
        const double radius = std::sqrt(t12 * t12 + ((t11 - t22) / 2) * ((t11 - t22) / 2));
        const double lambda1 = mid + radius;
        const double lambda2 = mid - radius;
        double x = 1;
        double y = 0;
        // Without an off-diagonal entry t and b are eigenvectors already, and the one with the
        // larger entry is taken.
        if (std::abs(t12) > 1e-300) {
            const double l = std::hypot(lambda1 - t22, t12);
            x = (lambda1 - t22) / l;
            y = t12 / l;
        } else if (!(t11 >= t22)) {
            x = 0;
            y = 1;
        }
        const Vec3d d1 = x * t + y * b;
        const double k1 = lambda1 / area;
        const double k2 = lambda2 / area;
        const bool first = c.s.absolute ? (std::abs(k1) > std::abs(k2)) == c.s.larger : c.s.larger;
        const double k = first ? k1 : k2;
        // An edge tensor points along the edge while the surface bends across it, so each
        // curvature is paired with the tangent perpendicular to its own eigenvector. For k2 that
        // is d1.
        const Vec3d direction = first ? math::cross(n, d1) : d1;
        // Skips elements whose curvatures are too alike to define a direction. With a cutoff of
        // 0.1, 5 and 4.5 are skipped because 0.95 >= 0.5; a cutoff of 0 still skips equal values.
        if (cutoff * (std::abs(k1) + std::abs(k2)) >= std::abs(k1 - k2)) {
            continue;
        }
        if (c.s.reportAs == kReportDirection) {
            store3(m.values, e, direction);
            continue;
        }
        double scale = k * area;
        if (c.s.scaleIndependent) {
            // Leaves k * sqrt(area), which does not change when the whole geometry is scaled
            // uniformly.
            scale /= std::sqrt(area);
        } else if (c.s.divideByArea) {
            scale /= area;
        }
        store3(m.values, e, direction * scale);
    }
}

}  // namespace zv::geo::measure
