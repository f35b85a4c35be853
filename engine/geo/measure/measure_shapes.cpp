/*
 * Computes the geometric quantities in passes that hand their results on through the scratch
 * tables. Positions are gathered first as doubles, since the later passes read their points from
 * them. Primitives are then split into triangle fans from their first vertex, and points take a
 * third of the area, volume and centroid weight of the fan triangles they touch. The final write
 * picks the table that fits the measure and the element type. For point curvature, the primitive
 * pass must run before the point pass, which sums its corner angles.
 */
#include "geo/measure/measure_shapes.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "geo/measure/measure_curvature.h"
#include "geo/measure/measure_incidence.h"

namespace zv::geo::measure {

namespace {

// Six times the signed volume of the tetrahedron from ref to the triangle; callers divide it out.
// With ref at the origin and the unit points on x, y and z as a, b, c it gives -1, so triangles
// wound clockwise as seen from outside count as positive.
double signedVolume(const Vec3d& ref, const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    return -math::dot(a - ref, math::cross(b - ref, c - ref));
}

// Summing over all sides needs no choice of corner, so concave and slightly bent polygons work
// too. A unit square wound counterclockwise in the xy plane sums to (0, 0, 2), twice its area
// along z, before it is scaled to unit length.
Vec3d newellNormal(const Context& c, const PrimitiveInfo& i) {
    Vec3d sum{0, 0, 0};
    for (int64_t k = 0; k < i.vertexCount; ++k) {
        const Vec3d a = c.at(i.start + k);
        const Vec3d b = c.at(nextVertex(i.start + k, i.start, i.vertexCount));
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return unit(sum);
}

}  // namespace

void gatherPositions(Context& c) {
    if (!c.sources.position) {
        refill(c.m.pointPos, c.P * 3, 0.0);
        return;
    }
    c.m.pointPos.resize(static_cast<size_t>(c.P) * 3);
    std::visit(
        [&](const auto& store) {
            using Store = std::decay_t<decltype(store)>;
            const int32_t t = store.tupleSize();
            parallelForPages(c.P, [&](int64_t first, int64_t last) {
                for (int64_t begin = first; begin < last; begin += kPageSize) {
                    const int64_t end = std::min(last, begin + kPageSize);
                    // The slot is looked up once per step, from begin alone, so a step must not
                    // cross a page: the ranges have to start on page boundaries.
                    const PageSlot& s = store.slot(begin >> kPageShift);
                    double* out = &c.m.pointPos[static_cast<size_t>(begin) * 3];
                    // A constant page holds one tuple for all its points, so it has no per-point
                    // values to index.
                    if (isConstantSlot(s)) {
                        for (int64_t p = begin; p < end; ++p, out += 3) {
                            for (int k = 0; k < 3; ++k) {
                                out[k] = static_cast<double>(Store::constantComponent(s, k, t));
                            }
                        }
                        continue;
                    }
                    const auto* values = Store::pageValues(s);
                    for (int64_t p = begin; p < end; ++p, out += 3) {
                        // The stride is the full tuple size while three components are read: wider
                        // tuples lose the rest, and narrower ones must not get here.
                        const auto* v = values + (p & kPageMask) * t;
                        for (int k = 0; k < 3; ++k) {
                            out[k] = static_cast<double>(v[k]);
                        }
                    }
                }
            });
        },
        c.sources.position->values);
}

void gatherSources(Context& c) {
    // The source attribute is dereferenced unchecked below, so this pass is for measures that have
    // one.
    refill(c.m.sourceValues, c.P * c.Q, 0.0);
    const int64_t q = c.Q;
    const int64_t component = c.sources.sourceComponent;
    std::visit(
        [&](const auto& store) {
            forRange(c.P, 4096, [&](int64_t first, int64_t last) {
                for (int64_t p = first; p < last; ++p) {
                    for (int64_t k = 0; k < q; ++k) {
                        // Three values per point take components 0 to 2 in order; a single value
                        // takes the chosen component.
                        c.m.sourceValues[static_cast<size_t>(p * q + k)] =
                            static_cast<double>(store.get(p, q == 3 ? k : component));
                    }
                }
            });
        },
        c.sources.source->values);
}

void primitiveGeometry(Context& c) {
    MeasureScratch& m = c.m;
    const int32_t measure = c.s.measure;
    const bool perimeters = measure == kPerimeter || measure == kBoundaryIntegral;
    const bool centroids = measure == kCentroid;
    const bool volumes = measure == kVolume;
    const bool curvature = measure == kCurvature;
    // Every entry of the tables the measure reads is written below (the
    // corner tables on valid polygons, where they are read); the others are
    // left as they are.
    m.primNormal.resize(static_cast<size_t>(c.R) * 3);
    m.primArea.resize(static_cast<size_t>(c.R));
    if (perimeters) {
        m.primPerimeter.resize(static_cast<size_t>(c.R));
    }
    if (centroids) {
        m.primCentroidSum.resize(static_cast<size_t>(c.R) * 3);
    }
    if (volumes) {
        m.primVolume.resize(static_cast<size_t>(c.R));
    }
    if (curvature) {
        m.cornerAngle.resize(static_cast<size_t>(c.V));
        m.diagonalTerm.resize(static_cast<size_t>(c.V));
    }
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            const int64_t n = i.vertexCount;
            if (perimeters) {
                // An open polyline has one side fewer than it has points, so the wrap to the first
                // vertex below happens for closed primitives alone. With no vertices the loop does
                // not run, which also avoids the modulo by zero.
                const int64_t sides = i.closed ? n : n - 1;
                double perimeter = 0;
                for (int64_t k = 0; k < sides; ++k) {
                    perimeter += math::length(c.at(i.start + (k + 1) % n) - c.at(i.start + k));
                }
                m.primPerimeter[static_cast<size_t>(r)] = perimeter;
            }
            const bool valid = c.validPolygon(r, i);
            store3(m.primNormal, r, valid ? newellNormal(c, i) : Vec3d{0, 0, 0});
            if (valid && curvature) {
                polygonCornerTerms(c, i);
            }
            double area = 0;
            double volume = 0;
            Vec3d centroid{0, 0, 0};
            // The fan triangles are (0, t, t + 1), so a pentagon gives three. Testing valid in the
            // loop condition leaves area, volume and centroid at zero for everything else, and
            // those zeros are still stored to overwrite an earlier cook's entries.
            for (int64_t t = 1; valid && t <= n - 2; ++t) {
                const Vec3d a = c.at(i.start);
                const Vec3d b = c.at(i.start + t);
                const Vec3d d = c.at(i.start + t + 1);
                const double triangle = 0.5 * math::length(math::cross(b - a, d - a));
                area += triangle;
                // Each triangle's centre is weighted by its area; the division by the total area
                // waits until measurementWrite.
                if (centroids) {
                    centroid += triangle * (a + b + d) / 3.0;
                }
                if (volumes) {
                    volume += signedVolume(c.ref, a, b, d) / 6.0;
                }
            }
            m.primArea[static_cast<size_t>(r)] = area;
            if (centroids) {
                store3(m.primCentroidSum, r, centroid);
            }
            if (volumes) {
                m.primVolume[static_cast<size_t>(r)] = volume;
            }
        }
    });
}

void pointFanAccumulation(Context& c) {
    MeasureScratch& m = c.m;
    const int32_t measure = c.s.measure;
    // As for the primitives: the tables the measure reads, whole.
    m.pointArea.resize(static_cast<size_t>(c.P));
    if (measure == kPerimeter) {
        m.pointLength.resize(static_cast<size_t>(c.P));
    } else if (measure == kVolume) {
        m.pointVolume.resize(static_cast<size_t>(c.P));
    } else if (measure == kCentroid) {
        m.pointCentroidSum.resize(static_cast<size_t>(c.P) * 3);
    } else if (measure == kCurvature) {
        m.pointAngleSum.resize(static_cast<size_t>(c.P));
    }
    // Each point gathers from its own incident triangles and writes just its own entries, so the
    // ranges need no atomics.
    forRange(c.P, 256, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            double area = 0;
            double length = 0;
            double volume = 0;
            Vec3d centroid{0, 0, 0};
            forEachIncidence(c, p, [&](int64_t, const PrimitiveInfo& i, int64_t t, int corner) {
                const auto [a, b, d] = fanTriangle(c, i, t);
                // Half the cross product's length is the triangle's area, so a sixth of it is the
                // share of one corner.
                const double third = math::length(math::cross(b - a, d - a)) / 6.0;
                area += third;
                if (measure == kPerimeter) {
                    const double ab = math::length(b - a);
                    const double bd = math::length(d - b);
                    const double da = math::length(a - d);
                    // Each corner takes half of the two sides that meet there, so the three shares
                    // add up to the triangle's perimeter. Sides ab 3, bd 4 and da 5 give 4, 3.5
                    // and 4.5, which is 12. The sides are those of the fan triangles, so diagonals
                    // inside a polygon count as well.
                    length += 0.5 * (corner == 0 ? ab + da : (corner == 1 ? ab + bd : bd + da));
                } else if (measure == kVolume) {
                    // The divisor 18 is 6 for the tetrahedron times 3 for the corners.
                    volume += signedVolume(c.ref, a, b, d) / 18.0;
                } else if (measure == kCentroid) {
                    // The weight is the same third that goes into pointArea, so dividing by that
                    // area later gives a true weighted mean.
                    centroid += third * (a + b + d) / 3.0;
                }
            });
            m.pointArea[static_cast<size_t>(p)] = area;
            if (measure == kPerimeter) {
                m.pointLength[static_cast<size_t>(p)] = length;
            } else if (measure == kVolume) {
                m.pointVolume[static_cast<size_t>(p)] = volume;
            } else if (measure == kCentroid) {
                store3(m.pointCentroidSum, p, centroid);
            } else if (measure == kCurvature) {
                // These angles were written by primitiveGeometry on valid polygons alone, hence
                // the walk over valid vertices here.
                double angles = 0;
                forEachValidVertex(c, p, [&](int64_t h, int64_t, const PrimitiveInfo&) {
                    angles += m.cornerAngle[static_cast<size_t>(h)];
                });
                m.pointAngleSum[static_cast<size_t>(p)] = angles;
            }
        }
    });
}

void measurementWrite(Context& c) {
    MeasureScratch& m = c.m;
    const bool points = c.s.points;
    forRange(c.N, 1024, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            const size_t i = static_cast<size_t>(e);
            const double area = c.area(e);
            switch (c.s.measure) {
                case kPerimeter:
                    m.values[i] = points ? m.pointLength[i] : m.primPerimeter[i];
                    break;
                case kArea:
                    m.values[i] = area;
                    break;
                case kVolume:
                    m.values[i] = points ? m.pointVolume[i] : m.primVolume[i];
                    break;
                case kCentroid:
                    // Without area there is no weighted mean and the division would be by zero, so
                    // the element's entry in values stays as it was.
                    if (area > 0) {
                        store3(m.values, e, load3(points ? m.pointCentroidSum : m.primCentroidSum, e) / area);
                    }
                    break;
                case kCurvature:
                    // Curvature with three components per element is not written here; indexing
                    // values by i fits one component alone.
                    if (c.C == 1) {
                        m.values[i] = curvatureValue(c, e);
                    }
                    break;
                default:
                    break;
            }
        }
    });
}

}  // namespace zv::geo::measure
