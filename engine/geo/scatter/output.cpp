/*
 * Writes the finished points into output attributes and groups, page by page in parallel, from
 * each point's slot, u and v. Positions come about in two ways: writeOutputPositions evaluates
 * them in the given order, while shuffleOrder and packPoints fill the ShuffleBuffers that
 * writeShuffledPoints joins, so both must have run before it for the same points. That last step
 * also writes slot, u and v in the new order, and attributes meant to match "P" must be written
 * from those. Loops that walk a primitive's vertices count them as steps for the stop.
 */
#include "geo/scatter/output.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/math/mix64.h"
#include "geo/scatter/parallel_steps.h"
#include "geo/scatter/streams.h"

namespace zv::geo::scatter {

namespace {

constexpr double kOutputInf = std::numeric_limits<double>::infinity();

// Runs body(i, tuple) for every point, page-parallel, on private pages.
template <class T, class Body>
void writePoints(PageAttribute<T>& target, int64_t n, Body&& body) {
    const int64_t t = target.tupleSize();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        target.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            for (int64_t i = b; i < e; ++i) {
                // values is the start of the page, so only the low bits of i index it.
                body(i, values + (i & kPageMask) * t);
            }
        });
    });
}

// writePoints for a body that walks the point's primitive and returns the
// steps it took.
template <class T, class Body>
void writeWalkedPoints(PageAttribute<T>& target, const PointSources& points, Body&& body) {
    const int64_t t = target.tupleSize();
    parallelForPages(points.count, [&](int64_t first, int64_t last) {
        target.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            StopCounter steps(points.stop, kStepsPerLook);
            for (int64_t i = b; i < e; ++i) {
                steps.add(body(i, values + (i & kPageMask) * t));
            }
        });
    });
}

// The vertices of point i's primitive.
int64_t verticesOf(const PointSources& points, int64_t i) {
    return points.surface->record(points.prim[i]).vertexCount;
}

// The source element of point i for a group or copy of that owner.
int64_t sourceElement(const PointSources& points, int64_t i, AttributeOwner owner) {
    const InputSurface& surface = *points.surface;
    const PrimRecord prim = surface.record(points.prim[i]);
    if (owner == AttributeOwner::Primitive) {
        return prim.prim;
    }
    if (owner != AttributeOwner::Vertex && owner != AttributeOwner::Point) {
        // A detail owner has the single element 0.
        return 0;
    }
    VertexBuffer<double> w(prim.vertexCount);
    vertexWeights(prim.shape, prim.vertexCount, w.data(), points.u[i], points.v[i]);
    // Takes one whole vertex instead of a blend, since membership in a group can't be
    // interpolated. A point owner then goes on from that vertex to its point.
    const int64_t vertex = prim.firstVertex + nearestVertex(w.data(), prim.vertexCount);
    return owner == AttributeOwner::Vertex ? vertex : surface.detail->vertexPoint.get(vertex, 0);
}

}  // namespace

void shuffleOrder(uint64_t seedWord, int64_t n, ShuffleBuffers& buffers, const CookStop& stop) {
    // The swap partners depend only on the step, so they are drawn in
    // parallel; the swaps then run in order on the point numbers, each
    // partner fetched a few steps ahead.
    const uint64_t base = saltedBase(seedWord, kShuffleSalt);
    buffers.partners.resize(static_cast<size_t>(n));
    buffers.order.resize(static_cast<size_t>(n));
    int32_t* partners = buffers.partners.data();
    int32_t* order = buffers.order.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 4096), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i < r.end(); ++i) {
            order[i] = static_cast<int32_t>(i);
            if (i >= 1) {
                // t is the step at which the swap loop reaches i: with n = 5, i = 4 has t = 1 and
                // a partner from 0 to 4. Computing the value from t instead of a running state is
                // what lets this loop run in parallel.
                const int64_t t = n - i;
                const uint64_t x = math::mix64(base + static_cast<uint64_t>(t) * kGamma);
                partners[i] = static_cast<int32_t>(x % static_cast<uint64_t>(i + 1));
            }
        }
    });
    constexpr int64_t kAhead = 16;
    // A Fisher-Yates shuffle from the top down. Each swap settles order[c] for good and works on
    // the result of the one before, so the steps can't be reordered. partners[0] is never set;
    // ending at 1 and testing c > kAhead keep it from being read.
    for (int64_t c = n - 1; c >= 1; --c) {
        checkStretch(stop, c);
        if (c > kAhead) {
            __builtin_prefetch(order + partners[c - kAhead], 1);
        }
        std::swap(order[c], order[partners[c]]);
    }
}

void packPoints(const PointSources& points, ShuffleBuffers& buffers) {
    // In the given order neighbours share a primitive, so the positions
    // are found here rather than after the shuffle.
    buffers.points.resize(static_cast<size_t>(points.count));
    PlacedPoint* moved = buffers.points.data();
    // The records keep the given order; the shuffle lives in order alone until
    // writeShuffledPoints.
    parallelForSteps(points.count, 4096, points.stop, [&](int64_t i) {
        const PrimRecord prim = points.surface->record(points.prim[i]);
        moved[i] = {points.prim[i], points.u[i], points.v[i],
                    outputPosition(*points.surface, prim, points.u[i], points.v[i])};
        return prim.vertexCount;
    });
}

double radiusFor(double d, bool curve, const RadiusSettings& settings) {
    double r = 0;
    // Also taken for NaN. The infinite radius becomes maxRadius when useMax is set; otherwise the
    // last line turns it into 0, as it does the NaN from a scale of 0 times infinity.
    if (!(d > 0)) {
        r = settings.scale * kOutputInf;
    } else if (d == kOutputInf) {
        r = 0;
    } else if (curve) {
        // With d points per unit of length the spacing is 1 / d, and the radius is half of it: d =
        // 10 at scale 1 gives 0.05.
        r = settings.scale * 0.5 / d;
    } else {
        // The constant is 2 * sqrt(3). In the densest hexagonal packing a disc of radius r takes
        // an area of 2 * sqrt(3) * r * r, and r follows from setting that to 1 / d: d = 100 at
        // scale 1 gives about 0.0537.
        r = settings.scale * std::sqrt(1 / (d * 3.4641016151377544));
    }
    if (settings.useMax && settings.maxRadius < r) {
        r = settings.maxRadius;
    }
    return std::isfinite(r) ? std::max(r, 0.0) : 0.0;
}

void writeOutputPositions(PageAttribute<float>& P, const PointSources& points) {
    writeWalkedPoints(P, points, [&](int64_t i, float* out) {
        const PrimRecord prim = points.surface->record(points.prim[i]);
        const math::Vec3f at = outputPosition(*points.surface, prim, points.u[i], points.v[i]);
        out[0] = at.x;
        out[1] = at.y;
        out[2] = at.z;
        return prim.vertexCount;
    });
}

void writeShuffledPoints(PageAttribute<float>& P, const ShuffleBuffers& buffers, int32_t* prim, float* u,
                         float* v, int64_t n) {
    const int32_t* order = buffers.order.data();
    const PlacedPoint* moved = buffers.points.data();
    // Each point is fetched from anywhere in the table: asked for a few
    // points ahead.
    constexpr int64_t kAhead = 16;
    writePoints(P, n, [&](int64_t i, float* out) {
        if (i + kAhead < n) {
            __builtin_prefetch(moved + order[i + kAhead]);
        }
        // Output point i takes record order[i], and its slot, u and v move along with the
        // position. Each i writes only its own entries, so the pages don't disturb each other.
        const PlacedPoint& p = moved[order[i]];
        out[0] = p.position.x;
        out[1] = p.position.y;
        out[2] = p.position.z;
        prim[i] = p.prim;
        u[i] = p.u;
        v[i] = p.v;
    });
}

void writePrimNumber(PageAttribute<int>& target, const PointSources& points) {
    writePoints(target, points.count, [&](int64_t i, int* out) {
        // A slot counts within the selection; primitiveOf turns it into the number in the source.
        out[0] = static_cast<int>(points.surface->primitiveOf(points.prim[i]));
    });
}

void writePrimUVW(PageAttribute<float>& target, const PointSources& points) {
    writePoints(target, points.count, [&](int64_t i, float* out) {
        out[0] = points.u[i];
        out[1] = points.v[i];
        out[2] = 0;
    });
}

void writeDensity(PageAttribute<float>& target, const PointSources& points, const DensityContext& context,
                  bool inTextureSpace) {
    writeWalkedPoints(target, points, [&](int64_t i, float* out) {
        out[0] = static_cast<float>(
            densityAtPoint(context, points.prim[i], inTextureSpace, points.u[i], points.v[i]));
        return verticesOf(points, i);
    });
}

void writeRadius(PageAttribute<float>& target, const PointSources& points, const DensityContext& context,
                 bool inTextureSpace, const RadiusSettings& settings) {
    if (context.mode == kByDensity && !context.density.attribute) {
        // One density for every point: one radius for curves, one for
        // surfaces.
        const double d = context.forcedTotal ? context.forcedDensity : context.densityScale;
        const auto onCurve = static_cast<float>(radiusFor(d, true, settings));
        const auto onSurface = static_cast<float>(radiusFor(d, false, settings));
        // Relaxed points may have moved to any slot: the terminator gives
        // their count.
        const int32_t slots = context.ranges[context.rangeCount].slot;
        int32_t curves = 0;
        for (int32_t slot = 0; slot < slots; ++slot) {
            curves += points.surface->record(slot).shape == PrimShape::Curve ? 1 : 0;
        }
        // With a single kind of primitive one value fills the attribute and no point has to look
        // up its record. No slots at all also ends here.
        if (curves == 0 || curves == slots) {
            const float radius = curves == 0 ? onSurface : onCurve;
            writePoints(target, points.count, [&](int64_t, float* out) { out[0] = radius; });
            return;
        }
        writePoints(target, points.count, [&](int64_t i, float* out) {
            out[0] = points.surface->record(points.prim[i]).shape == PrimShape::Curve ? onCurve : onSurface;
        });
        return;
    }
    writeWalkedPoints(target, points, [&](int64_t i, float* out) {
        const double d = densityAtPoint(context, points.prim[i], inTextureSpace, points.u[i], points.v[i]);
        const bool curve = points.surface->record(points.prim[i]).shape == PrimShape::Curve;
        out[0] = static_cast<float>(radiusFor(d, curve, settings));
        return verticesOf(points, i);
    });
}

void writeId(PageAttribute<int>& target, const PointSources& points) {
    writePoints(target, points.count, [&](int64_t i, int* out) { out[0] = static_cast<int>(i); });
}

void transferGroupBits(ElementGroup& target, const ElementGroup& source, const PointSources& points) {
    target.bits.markChanged();
    // Only these owners need the vertex weights in sourceElement; the others find their element
    // directly and count no steps.
    const bool walks = source.owner == AttributeOwner::Vertex || source.owner == AttributeOwner::Point;
    parallelForPages(points.count, [&](int64_t first, int64_t last) {
        StopCounter steps(points.stop, kStepsPerLook);
        for (int64_t page = first >> kPageShift; page <= (last - 1) >> kPageShift; ++page) {
            // The bits of a page are gathered here and stored in one call, so tasks don't share a
            // word. The 16 words hold 1024 points, which kPageSize must not exceed.
            uint64_t words[16] = {};
            // Starts at the page's first point, not at first, so first has to be a page boundary.
            const int64_t b = page << kPageShift;
            const int64_t e = std::min(b + kPageSize, last);
            for (int64_t i = b; i < e; ++i) {
                if (source.contains(sourceElement(points, i, source.owner))) {
                    // Point 130 of a page is bit 2 of word 2.
                    words[(i - b) >> 6] |= uint64_t{1} << ((i - b) & 63);
                }
                if (walks) {
                    steps.add(verticesOf(points, i));
                }
            }
            target.bits.setPage(page, words, e - b);
        }
    });
}

}  // namespace zv::geo::scatter
