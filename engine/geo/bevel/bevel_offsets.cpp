/*
 * Works out how far and in which direction each offset point leaves its corner, storing vectors
 * relative to the corner point. computeOffsetVectors first sets an offset distance per point, then
 * evens out the per-half-edge scales so that the two ends of an edge agree better, and last
 * computes the vectors sector by sector. The steps share their results through the scratch and
 * must run in that order, because the distances in each sector's Frame are the point offset times
 * the half-edge scale. The sector's kind picks the rule: a corner within one polygon, a slide
 * along an edge, or a numeric solve across several polygons.
 */
#include "geo/bevel/bevel_offsets.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zv::geo::bevel {

namespace {

// The body runs concurrently for different indices, so it may write only data belonging to its
// index or use atomics.
template <class Body>
void forEach(size_t count, size_t grain, const Body& body) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            body(i);
        }
    });
}

using math::Vec3d;

Vec3d unit(const Vec3d& v) {
    const double l2 = math::lengthSquared(v);
    return l2 > 0 ? v / std::sqrt(l2) : Vec3d{};
}

// Takes unit vectors and measures what is left of u after removing its part along v. This gives 0
// for parallel directions of either sense and stays accurate at small angles.
double sine(const Vec3d& u, const Vec3d& v) {
    return math::length(u - v * math::dot(u, v));
}

// The slide along a ring edge that keeps distance d from an edge line at
// sine s to it.
double slideFor(double d, double s) {
    // At 30 degrees the sine is 0.5, so a distance of 0.1 needs a slide of 0.2. Nearly parallel
    // edges would need an endless slide, so there d itself is used.
    return s > 1e-9 ? d / s : d;
}

// Keeps references to the input, the parameters and the scratch, so all three must outlive it; its
// results live in the scratch.
class OffsetBuilder {
public:
    OffsetBuilder(const Detail& in, const OffsetParms& parms, BevelScratch& s)
        : in_(in), parms_(parms), s_(s) {}

    void pointOffsets();
    void evenOut();
    void vectors();

private:
    // Everything one sector's rules need about its corner point and edges.
    struct Frame {
        int32_t c;
        Vec3d at;
        // Distances wanted from the incoming and the outgoing edge line. They stay 0 for a sector
        // without an incoming half-edge.
        double dIn = 0;
        double dOut = 0;
        // Unit directions that both lead away from the corner, so eIn runs against its half-edge.
        Vec3d eIn;
        Vec3d eOut;
    };
    // A ring edge's slide decision and distances.
    struct Ring {
        bool slides;
        Vec3d u;
        // Sines of the ring edge to eIn and eOut, then the slides that would keep dIn and dOut
        // exactly.
        double sIn, sOut, tIn, tOut;
        double length;
    };

    int64_t pointOf(int32_t h) const { return in_.vertexPoint.get(h, 0); }
    const Vec3d& position(int64_t p) const { return s_.positions[static_cast<size_t>(p)]; }
    const Vec3d& normal(int32_t h) const {
        return s_.polygonNormals[static_cast<size_t>(s_.halfEdgePrim[static_cast<size_t>(h)])];
    }
    int32_t nextOf(int32_t h) const { return s_.nextHalfEdge[static_cast<size_t>(h)]; }
    int32_t prevOf(int32_t h) const { return s_.prevHalfEdge[static_cast<size_t>(h)]; }
    Vec3d toward(const Vec3d& from, int64_t p) const { return unit(position(p) - from); }
    // Lies in the polygon's plane and points into the polygon, given the reversed normals. With
    // the corner at the origin, the previous point on +y and the normal along -z, the cross
    // product gives +x.
    Vec3d incomingEdgeNormal(int32_t h, const Vec3d& at) const {
        return unit(math::cross(normal(h), toward(at, pointOf(prevOf(h)))));
    }
    Vec3d outgoingEdgeNormal(int32_t h, const Vec3d& at) const {
        return unit(math::cross(toward(at, pointOf(nextOf(h))), normal(h)));
    }
    // The slot holds a vector from the corner at this stage, not yet a position.
    Vec3d& vectorOf(int32_t q) { return s_.offsetPositions[static_cast<size_t>(q)]; }

    Frame frameOf(const CornerSector& sector) const;
    Ring ringEdge(const CornerSector& sector, const Frame& f) const;
    Vec3d adjacentCorner(const CornerSector& sector, const Frame& f) const;
    Vec3d solveSectorCorner(const CornerSector& sector, const Frame& f) const;
    void slideSector(const CornerSector& sector, const Frame& f);
    void sectorVector(const CornerSector& sector);

    const Detail& in_;
    const OffsetParms& parms_;
    BevelScratch& s_;
};

void OffsetBuilder::pointOffsets() {
    // A negative or NaN offset becomes 0.
    const float offset = parms_.offset >= 0 ? parms_.offset : 0.0f;
    s_.pointOffset.assign(static_cast<size_t>(in_.pointCount()), offset);
    if (!parms_.scaleByAttribute) {
        return;
    }
    const Attribute* scale = in_.findAttribute(AttributeOwner::Point, parms_.scaleAttribute);
    if (!scale || scale->storage == Storage::String) {
        return;
    }
    // Only the first component scales the offset: a value of 0.5 with an offset of 0.2 gives 0.1
    // at that point. A missing or string attribute leaves the uniform offset in place.
    for (int64_t p = 0; p < in_.pointCount(); ++p) {
        s_.pointOffset[static_cast<size_t>(p)] =
            static_cast<float>(scale->getAsDouble(p, 0) * double{offset});
    }
}

OffsetBuilder::Frame OffsetBuilder::frameOf(const CornerSector& sector) const {
    Frame f;
    f.c = s_.corners[static_cast<size_t>(sector.corner)].point;
    f.at = position(f.c);
    if (sector.inHalfEdge < 0) {
        return f;
    }
    const double offset = s_.pointOffset[static_cast<size_t>(f.c)];
    f.dIn = offset * double{s_.halfEdgeOffsetScale[static_cast<size_t>(sector.inHalfEdge)]};
    f.dOut = offset * double{s_.halfEdgeOffsetScale[static_cast<size_t>(sector.outHalfEdge)]};
    f.eIn = toward(f.at, pointOf(sector.inHalfEdge));
    // The outgoing half-edge starts at the corner, so its far end is the start of the next
    // half-edge.
    f.eOut = toward(f.at, pointOf(nextOf(sector.outHalfEdge)));
    return f;
}

OffsetBuilder::Ring OffsetBuilder::ringEdge(const CornerSector& sector, const Frame& f) const {
    Ring r{};
    const int32_t ring = s_.fanHalfEdges[static_cast<size_t>(sector.start)];
    const int64_t o = pointOf(nextOf(ring));
    r.u = toward(f.at, o);
    r.length = math::length(position(o) - f.at);
    r.sIn = sine(r.u, f.eIn);
    r.sOut = sine(r.u, f.eOut);
    r.tIn = slideFor(f.dIn, r.sIn);
    r.tOut = slideFor(f.dOut, r.sOut);
    const double most = std::max(r.tIn, r.tOut);
    // Relative difference of the two slides: 0.1 and 0.08 give 0.02 / 0.1 = 0.2. Two zero slides
    // count as symmetric.
    const double asymmetry = most > 0 ? std::fabs(r.tIn - r.tOut) / most : 0.0;
    // Membership in the slide group is tested before Never, so a grouped edge slides even then.
    if (parms_.sliding == Sliding::Always || s_.slideEdgeGroup.contains(f.c, o)) {
        r.slides = true;
    } else if (parms_.sliding == Sliding::Never) {
        r.slides = false;
    } else {
        r.slides = asymmetry <= double{parms_.asymTol} + 1e-9;
    }
    return r;
}

// A half-edge is the incoming edge of one sector at most and the closing edge
// of one at most, so its sum has two terms at most and comes out the same in
// whichever order the sectors add them.
void OffsetBuilder::evenOut() {
    const auto addTo = [&](size_t h, double share) {
        std::atomic_ref<float>(s_.halfEdgeScaleSum[h])
            .fetch_add(static_cast<float>(share), std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(s_.halfEdgeScaleCount[h]).fetch_add(1, std::memory_order_relaxed);
    };
    // This loop reads the scales through frameOf while it collects new ones, so the new values are
    // written only in the second loop. The sums and counts are not cleared here and must be zero
    // on entry.
    forEach(s_.sectors.size(), 4096, [&](size_t i) {
        const CornerSector& sector = s_.sectors[i];
        if (sector.kind != kSectorRingEdge) {
            return;
        }
        const Frame f = frameOf(sector);
        const Ring r = ringEdge(sector, f);
        const double offset = s_.pointOffset[static_cast<size_t>(f.c)];
        if (!r.slides || !(r.tIn > 0) || !(r.tOut > 0) || !(offset > 0)) {
            return;
        }
        // The harmonic mean of both slides, the same rule sectorVector uses. With offset 0.1,
        // scales of 1 and sines 1 and 0.5 the slides are 0.1 and 0.2, h is about 0.133 and the
        // shares are about 1.33 and 0.67; with those scales both slides would come out at 0.133.
        const double h = 2 * r.tIn * r.tOut / (r.tIn + r.tOut);
        addTo(static_cast<size_t>(sector.inHalfEdge), r.sIn * h / offset);
        addTo(static_cast<size_t>(sector.outHalfEdge), h * r.sOut / offset);
    });
    forEach(s_.halfEdgeScaleCount.size(), 16384, [&](size_t h) {
        // Averages what the sectors at the half-edge's two ends asked for; one that got no share
        // keeps its scale.
        if (s_.halfEdgeScaleCount[h] > 0) {
            s_.halfEdgeOffsetScale[h] = s_.halfEdgeScaleSum[h] / static_cast<float>(s_.halfEdgeScaleCount[h]);
        }
    });
}

Vec3d OffsetBuilder::adjacentCorner(const CornerSector& sector, const Frame& f) const {
    const int32_t h = sector.outHalfEdge;
    const Vec3d w1 = incomingEdgeNormal(h, f.at);
    const Vec3d w2 = outgoingEdgeNormal(h, f.at);
    const double k1 = math::dot(w1, f.eOut);
    const double k2 = math::dot(w2, f.eIn);
    if (std::fabs(k1) > 1e-9 && std::fabs(k2) > 1e-9) {
        return f.eOut * (f.dIn / k1) + f.eIn * (f.dOut / k2);
    }
    // The edges are nearly in line here, so dividing by k1 or k2 would blow up; the point steps
    // straight off the incoming edge instead.
    return w1 * f.dIn;
}

// Looks for the point in a mean plane whose true 3D distances to the two edge lines are dIn and
// dOut. It solves the flattened corner first and refines that by Newton's method, since the edges
// themselves may leave the plane.
Vec3d OffsetBuilder::solveSectorCorner(const CornerSector& sector, const Frame& f) const {
    const int32_t a = s_.fanHalfEdges[static_cast<size_t>(sector.start)];
    const int32_t z = s_.fanHalfEdges[static_cast<size_t>(sector.end)];
    const Vec3d sum = normal(a) + normal(z);
    // Opposite normals cancel out, and then the plane spanned by the two edges takes over.
    const Vec3d n = math::lengthSquared(sum) > 0 ? unit(sum) : unit(math::cross(f.eIn, f.eOut));
    const auto flatten = [&](const Vec3d& v) {
        return v - n * math::dot(v, n);
    };
    const Vec3d fOut = unit(flatten(f.eOut));
    const Vec3d fIn = unit(flatten(f.eIn));
    const Vec3d p1 = flatten(incomingEdgeNormal(a, f.at));
    const Vec3d p2 = flatten(outgoingEdgeNormal(z, f.at));
    const Vec3d m1 = unit(p1 - fIn * math::dot(p1, fIn));
    const Vec3d m2 = unit(p2 - fOut * math::dot(p2, fOut));
    const double k1 = math::dot(m1, fOut);
    const double k2 = math::dot(m2, fIn);
    Vec3d x0;
    if (std::fabs(k1) > 1e-9 && std::fabs(k2) > 1e-9) {
        x0 = fOut * (f.dIn / k1) + fIn * (f.dOut / k2);
    } else {
        // With the flattened edges nearly in line there is no usable crossing, so the two
        // perpendicular steps are averaged.
        x0 = (m1 * f.dIn + m2 * f.dOut) * 0.5;
    }
    // g1 and g2 span the plane. The incoming edge flattens to zero when it stands along n, and the
    // outgoing edge then provides the axis.
    const Vec3d g1 = math::lengthSquared(fIn) > 0 ? fIn : fOut;
    const Vec3d g2 = unit(math::cross(n, g1));
    double s = math::dot(x0, g1);
    double t = math::dot(x0, g2);
    const double inG1 = math::dot(f.eIn, g1);
    const double inG2 = math::dot(f.eIn, g2);
    const double outG1 = math::dot(f.eOut, g1);
    const double outG2 = math::dot(f.eOut, g2);
    for (int step = 0; step < 30; ++step) {
        const Vec3d x = g1 * s + g2 * t;
        const double xIn = math::dot(x, f.eIn);
        const double xOut = math::dot(x, f.eOut);
        const double l2 = math::lengthSquared(x);
        // Squared distance from x to the edge line, by Pythagoras, minus the wanted square.
        // Squares do not tell the sides of a line apart, so it is the starting guess that leads
        // towards the intended solution.
        const double f1 = l2 - xIn * xIn - f.dIn * f.dIn;
        const double f2 = l2 - xOut * xOut - f.dOut * f.dOut;
        const double f1s = 2 * (s - xIn * inG1);
        const double f1t = 2 * (t - xIn * inG2);
        const double f2s = 2 * (s - xOut * outG1);
        const double f2t = 2 * (t - xOut * outG2);
        const double det = f1s * f2t - f2s * f1t;
        // A vanishing determinant means the two conditions no longer fix a step, so the last s and
        // t stand.
        if (std::fabs(det) < 1e-18) {
            break;
        }
        const double ds = (f1 * f2t - f2 * f1t) / det;
        const double dt = (f2 * f1s - f1 * f2s) / det;
        s -= ds;
        t -= dt;
        if (std::fabs(ds) + std::fabs(dt) < 1e-14) {
            break;
        }
    }
    // Should the iteration run off to infinity or NaN, the flattened solution is used.
    return std::isfinite(s) && std::isfinite(t) ? g1 * s + g2 * t : x0;
}

// Hands the sector's offset points out in fan order, one to each edge met, until the points or the
// edges run out.
void OffsetBuilder::slideSector(const CornerSector& sector, const Frame& f) {
    const BevelCorner& corner = s_.corners[static_cast<size_t>(sector.corner)];
    const bool pointBevel = sector.kind == kSectorPointBevel;
    const int32_t last = sector.offsetPointCount - 1;
    const double offset = s_.pointOffset[static_cast<size_t>(f.c)];
    int32_t i = 0;
    const auto slide = [&](int32_t h, int64_t q) {
        if (i > last) {
            return;
        }
        const Vec3d e = toward(f.at, q);
        double m = offset;
        if (!pointBevel) {
            const double first = slideFor(f.dIn, sine(e, f.eIn));
            const double end = slideFor(f.dOut, sine(e, f.eOut));
            if (i == 0 && i == last) {
                // A lone point has to serve both outer edges, so it takes the mean of the two
                // slides; otherwise the first point keeps dIn and the last keeps dOut.
                m = (first + end) * 0.5;
            } else if (i == 0) {
                m = first;
            } else if (i == last) {
                m = end;
            } else {
                const int32_t t = s_.twinHalfEdge[static_cast<size_t>(h)];
                // Inner points stay at the corner where the polygons on both sides of the edge
                // differ in direction by more than about 8 degrees, the angle whose cosine is
                // 0.99.
                if (t >= 0 && math::dot(normal(h), normal(t)) < 0.99) {
                    m = 0;
                }
            }
        }
        if (parms_.restrictSlides) {
            // Caps the slide at the edge's far point.
            m = std::min(m, math::length(position(q) - f.at));
        }
        const int32_t k = sector.firstOffsetPoint + i;
        if (m == 0) {
            s_.offsetPointPinned[static_cast<size_t>(k)] = 1;
        }
        vectorOf(k) = e * m;
        ++i;
        // Points already marked as pinned get a zero vector and use up no edge, so the next edge
        // goes to the next free point.
        while (i <= last && s_.offsetPointPinned[static_cast<size_t>(sector.firstOffsetPoint + i)]) {
            vectorOf(sector.firstOffsetPoint + i) = {};
            ++i;
        }
    };
    // A point bevel runs on to the end of the corner's fan, while other sectors stop before their
    // end entry.
    const int32_t stop = pointBevel ? corner.fanStart + corner.fanCount : sector.end;
    for (int32_t k = sector.start; k < stop; ++k) {
        const int32_t h = s_.fanHalfEdges[static_cast<size_t>(k)];
        slide(h, pointOf(nextOf(h)));
        // At a boundary the fan has one more edge than outgoing half-edges show. That edge is the
        // half-edge arriving at the corner just before the next fan entry, wrapping to the first
        // entry after the last, and its start is the far point.
        if (s_.fanEntryKind[static_cast<size_t>(k)] == kEntryBoundary) {
            const int32_t next = k + 1 < corner.fanStart + corner.fanCount ? k + 1 : corner.fanStart;
            const int32_t boundary = prevOf(s_.fanHalfEdges[static_cast<size_t>(next)]);
            slide(boundary, pointOf(boundary));
        }
    }
}

void OffsetBuilder::sectorVector(const CornerSector& sector) {
    const Frame f = frameOf(sector);
    switch (sector.kind) {
        case kSectorAdjacent:
            vectorOf(sector.firstOffsetPoint) = adjacentCorner(sector, f);
            break;
        case kSectorRingEdge: {
            const Ring r = ringEdge(sector, f);
            if (r.slides) {
                // The test avoids 0 / 0 when both slides are zero; if just one is zero, the mean
                // is zero too.
                double m = r.tIn + r.tOut > 0 ? 2 * r.tIn * r.tOut / (r.tIn + r.tOut) : 0.0;
                if (parms_.restrictSlides) {
                    m = std::min(m, r.length);
                }
                vectorOf(sector.firstOffsetPoint) = r.u * m;
            } else {
                vectorOf(sector.firstOffsetPoint) = solveSectorCorner(sector, f);
            }
            break;
        }
        case kSectorSeveral:
            vectorOf(sector.firstOffsetPoint) = solveSectorCorner(sector, f);
            break;
        default:
            if (sector.sliding) {
                slideSector(sector, f);
            } else {
                vectorOf(sector.firstOffsetPoint) = {};
            }
            break;
    }
}

// Each sector writes only its own offset points, so sectors run in parallel.
void OffsetBuilder::vectors() {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s_.sectors.size(), 1024),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i < r.end(); ++i) {
                              sectorVector(s_.sectors[i]);
                          }
                      });
    // Waits for all sectors, because slideSector sets the pinned flags read here and a corner's
    // points may come from several sectors.
    forEach(s_.corners.size(), 4096, [&](size_t k) {
        BevelCorner& corner = s_.corners[k];
        const auto first = s_.offsetPointPinned.begin() + corner.firstOffsetPoint;
        corner.hasPinnedPoint =
            std::any_of(first, first + corner.offsetPointCount, [](uint8_t p) { return p != 0; });
    });
}

}  // namespace

void computeOffsetVectors(const Detail& in, const OffsetParms& parms, BevelScratch& s) {
    OffsetBuilder builder(in, parms, s);
    builder.pointOffsets();
    parms.stop.check();
    builder.evenOut();
    parms.stop.check();
    builder.vectors();
}

}  // namespace zv::geo::bevel
