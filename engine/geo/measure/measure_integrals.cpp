/*
 * Integrates a point attribute, or its derivatives, over the fan triangles or sides of polygons
 * and leaves the result in c.m.values. A polygon of n vertices is cut into the n - 2 triangles
 * (start, start + t, start + t + 1), and the source is taken as linear on each, so corner averages
 * give exact integrals. The parallel passes gather per element, so no two workers write the same
 * value; the Laplacian scatters from triangles to shared points and is serial. The passes on
 * points and the boundary pass also read areas, normals and perimeters that must already be in the
 * scratch.
 */
#include "geo/measure/measure_integrals.h"

#include <algorithm>
#include <array>

#include "geo/measure/measure_incidence.h"

namespace zv::geo::measure {

namespace {

// Up to three source values of a point.
struct Field {
    // Components beyond the source's count stay zero, so the vector formulas also work for
    // narrower sources.
    std::array<double, 3> v{0, 0, 0};

    Vec3d vec() const { return {v[0], v[1], v[2]}; }
};

// Q must not exceed 3, the size of the Field.
Field sourceAt(const Context& c, int64_t point) {
    Field f;
    for (int32_t k = 0; k < c.Q; ++k) {
        f.v[static_cast<size_t>(k)] = c.m.sourceValues[static_cast<size_t>(point * c.Q + k)];
    }
    return f;
}

// The triangle's area times the gradient of the linear interpolation of
// the first source value.
Vec3d triangleGradient(const Context& c, const PrimitiveInfo& i, int64_t t) {
    // Each corner value is multiplied by the normal crossed with the opposite side. For corners
    // (0,0,0), (1,0,0), (0,1,0) with values 0, 1, 0 the result is (0.5, 0, 0), the area 0.5 times
    // the gradient (1, 0, 0). Equal values cancel, because the three sides add up to zero.
    const auto [a, b, d] = fanTriangle(c, i, t);
    // Indexed by the point alone, without a factor Q, so the source must have one value per point.
    const double fa = c.m.sourceValues[static_cast<size_t>(c.point(i.start))];
    const double fb = c.m.sourceValues[static_cast<size_t>(c.point(i.start + t))];
    const double fd = c.m.sourceValues[static_cast<size_t>(c.point(i.start + t + 1))];
    const Vec3d n = triangleNormal(a, b, d);
    return 0.5 * (fa * math::cross(n, d - b) + fb * math::cross(n, a - d) + fd * math::cross(n, b - a));
}

// The surface integral over fan triangle t of polygon r, c.C values.
Field triangleSurfaceIntegral(const Context& c, int64_t r, const PrimitiveInfo& i, int64_t t) {
    const auto [a, b, d] = fanTriangle(c, i, t);
    const double area = 0.5 * math::length(math::cross(b - a, d - a));
    const Field fa = sourceAt(c, c.point(i.start));
    const Field fb = sourceAt(c, c.point(i.start + t));
    const Field fd = sourceAt(c, c.point(i.start + t + 1));
    Field mean;
    for (size_t k = 0; k < 3; ++k) {
        mean.v[k] = (fa.v[k] + fb.v[k] + fd.v[k]) / 3;
    }
    // The normal of the whole polygon serves each of its triangles, so a bent polygon is still
    // projected along one direction.
    const Vec3d normal = load3(c.m.primNormal, r);
    Field out;
    if (c.s.integrationMode == kTangent) {
        const Vec3d m = mean.vec();
        // Removes the part along the normal, which needs a normal of unit length.
        const Vec3d tangent = area * (m - math::dot(m, normal) * normal);
        out.v = {tangent.x, tangent.y, tangent.z};
    } else if (c.s.integrationMode == kNormal) {
        // The minus sign matches pointSampledIntegral, which reverses the summed normals before
        // its dot product.
        out.v[0] = -area * math::dot(mean.vec(), normal);
    } else {
        for (size_t k = 0; k < 3; ++k) {
            out.v[k] = area * mean.v[k];
        }
    }
    return out;
}

// Adds to what is there, so values must be zero before the pass. C must not exceed 3.
void addValues(Context& c, int64_t e, const Field& f) {
    for (int32_t k = 0; k < c.C; ++k) {
        c.m.values[static_cast<size_t>(e * c.C + k)] += f.v[static_cast<size_t>(k)];
    }
}

Field fromVec(const Vec3d& a) {
    Field f;
    f.v = {a.x, a.y, a.z};
    return f;
}

}  // namespace

void primitiveIntegral(Context& c) {
    const bool gradient = c.s.measure == kGradient;
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            if (!c.validPolygon(r, i)) {
                continue;
            }
            // A quad gives t = 1 and t = 2, which share the diagonal from the first vertex.
            for (int64_t t = 1; t <= i.vertexCount - 2; ++t) {
                addValues(
                    c, r,
                    gradient ? fromVec(triangleGradient(c, i, t)) : triangleSurfaceIntegral(c, r, i, t));
            }
        }
    });
}

void pointIntegral(Context& c) {
    forRange(c.P, 256, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            Vec3d sum{0, 0, 0};
            forEachIncidence(c, p, [&](int64_t, const PrimitiveInfo& i, int64_t t, int) {
                // Each corner of a triangle takes a third, so the sum over all points equals the
                // sum over all triangles.
                sum += triangleGradient(c, i, t) / 3.0;
            });
            addValues(c, p, fromVec(sum));
        }
    });
}

void pointSampledIntegral(Context& c) {
    MeasureScratch& m = c.m;
    forRange(c.P, 256, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            // The source is sampled at the point alone and multiplied by the point's area, with no
            // averaging over neighbours.
            const double area = m.pointArea[static_cast<size_t>(p)];
            const Field v = sourceAt(c, p);
            Field out;
            if (c.s.integrationMode == kComponentwise) {
                for (size_t k = 0; k < 3; ++k) {
                    out.v[k] = area * v.v[k];
                }
            } else {
                Vec3d sum{0, 0, 0};
                forEachValidVertex(c, p, [&](int64_t, int64_t r, const PrimitiveInfo&) {
                    // Weighting by area lets large polygons dominate the point's normal. A polygon
                    // that uses the point at two vertices counts twice.
                    sum += m.primArea[static_cast<size_t>(r)] * load3(m.primNormal, r);
                });
                const Vec3d n = unit(-sum);
                const Vec3d value = v.vec();
                if (c.s.integrationMode == kTangent) {
                    out = fromVec(area * (value - math::dot(value, n) * n));
                } else {
                    out.v[0] = area * math::dot(value, n);
                }
            }
            addValues(c, p, out);
        }
    });
}

// Each triangle corner X adds half the cotangent of its angle, times the difference across the
// opposite side YZ, to Y and the negative of it to Z. Points get these sums directly; primitives
// get a share of the sums of their corner points in a second walk, which can start only when the
// first has visited all triangles.
void cotangentLaplacian(Context& c) {
    MeasureScratch& m = c.m;
    const int32_t q = c.Q;
    TrackedVector<double> laplacian(static_cast<size_t>(c.P * q), 0.0);
    for (int64_t r = 0; r < c.R; ++r) {
        checkStretch(c.s.stop, r);
        const PrimitiveInfo i = c.info(r);
        if (!c.validPolygon(r, i)) {
            continue;
        }
        for (int64_t t = 1; t <= i.vertexCount - 2; ++t) {
            const std::array<int64_t, 3> pts{c.point(i.start), c.point(i.start + t),
                                             c.point(i.start + t + 1)};
            // Corners P2, P0, P1, each with its opposite side (Y, Z).
            for (const std::array<int, 3> corner :
                 {std::array<int, 3>{2, 0, 1}, std::array<int, 3>{0, 1, 2}, std::array<int, 3>{1, 2, 0}}) {
                const Vec3d x = c.pos(pts[static_cast<size_t>(corner[0])]);
                const int64_t y = pts[static_cast<size_t>(corner[1])];
                const int64_t z = pts[static_cast<size_t>(corner[2])];
                const Vec3d u = c.pos(y) - x;
                const Vec3d w = c.pos(z) - x;
                const double cross = math::length(math::cross(u, w));
                // A degenerate corner has no finite cotangent. Testing the square also skips
                // lengths so tiny that their square underflows to zero.
                if (cross * cross == 0) {
                    continue;
                }
                // The dot product over the cross length is cosine over sine. A right angle gives 0
                // and an angle of 45 degrees gives 0.5.
                const double weight = 0.5 * math::dot(u, w) / cross;
                for (int32_t k = 0; k < q; ++k) {
                    const double diff = m.sourceValues[static_cast<size_t>(z * q + k)] -
                                        m.sourceValues[static_cast<size_t>(y * q + k)];
                    // Equal and opposite amounts keep the total over all points at zero, apart
                    // from rounding.
                    laplacian[static_cast<size_t>(y * q + k)] += weight * diff;
                    laplacian[static_cast<size_t>(z * q + k)] -= weight * diff;
                }
            }
        }
    }
    if (c.s.points) {
        // Copied as one block, so values must have the same layout as laplacian, with C equal to
        // Q.
        std::copy(laplacian.begin(), laplacian.end(), m.values.begin());
        return;
    }
    for (int64_t r = 0; r < c.R; ++r) {
        checkStretch(c.s.stop, r);
        const PrimitiveInfo i = c.info(r);
        if (!c.validPolygon(r, i)) {
            continue;
        }
        for (int64_t t = 1; t <= i.vertexCount - 2; ++t) {
            const auto [a, b, d] = fanTriangle(c, i, t);
            // Each corner takes its share by a third of the triangle's area over the point's area.
            // A Laplacian of 6 at a point of area 2 gives a triangle of area 1.5 the part 6 * 0.5
            // / 2 = 1.5.
            const double third = 0.5 * math::length(math::cross(b - a, d - a)) / 3;
            for (const int64_t h : {i.start, i.start + t, i.start + t + 1}) {
                const int64_t point = c.point(h);
                const double area = m.pointArea[static_cast<size_t>(point)];
                // Points without area are left out, which avoids a division by zero.
                if (area > 0) {
                    for (int32_t k = 0; k < q; ++k) {
                        m.values[static_cast<size_t>(r * c.C + k)] +=
                            laplacian[static_cast<size_t>(point * q + k)] * third / area;
                    }
                }
            }
        }
    }
}

void sourceCopy(Context& c) {
    // Stops at the narrower of source and output; further output components keep what they held.
    const int32_t n = std::min(c.Q, c.C);
    forRange(c.P, 4096, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            for (int32_t k = 0; k < n; ++k) {
                c.m.values[static_cast<size_t>(p * c.C + k)] =
                    c.m.sourceValues[static_cast<size_t>(p * c.Q + k)];
            }
        }
    });
}

void boundaryIntegral(Context& c) {
    MeasureScratch& m = c.m;
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            if (!c.validPolygon(r, i)) {
                continue;
            }
            Field sum;
            for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
                // Wraps from the last vertex to the first, so the closing side is included.
                const int64_t j = nextVertex(h, i.start, i.vertexCount);
                const Field fi = sourceAt(c, c.point(h));
                const Field fj = sourceAt(c, c.point(j));
                const Vec3d side = c.at(j) - c.at(h);
                Field mean;
                for (size_t k = 0; k < 3; ++k) {
                    mean.v[k] = (fi.v[k] + fj.v[k]) / 2;
                }
                if (c.s.integrationMode == kTangent) {
                    // The side vector already carries its length, so no length factor is needed: a
                    // side (2, 0, 0) with the mean (3, 1, 0) adds 6. Only the first component is
                    // used.
                    sum.v[0] += math::dot(side, mean.vec());
                } else {
                    const double length = math::length(side);
                    for (size_t k = 0; k < 3; ++k) {
                        sum.v[k] += length * mean.v[k];
                    }
                }
            }
            const double perimeter = m.primPerimeter[static_cast<size_t>(r)];
            Field out;
            // A polygon whose points all coincide has no perimeter and gets zeros.
            if (perimeter > 0) {
                if (c.s.integrationMode == kNormal) {
                    const Vec3d normal = load3(m.primNormal, r);
                    // Keeps only the part of the average that lies along the normal, as a vector.
                    out = fromVec(math::dot(sum.vec() / perimeter, normal) * normal);
                } else {
                    for (size_t k = 0; k < 3; ++k) {
                        out.v[k] = sum.v[k] / perimeter;
                    }
                }
            }
            addValues(c, r, out);
        }
    });
}

}  // namespace zv::geo::measure
