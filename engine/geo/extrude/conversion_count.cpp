/*
 * Predicts the point, vertex and primitive totals after curves are sampled, without building any
 * geometry. One walk over the corners records which kinds of primitive use each point; a second
 * adds what each primitive yields. The totals can then be tested against a common ceiling.
 */
#include "geo/extrude/conversion_count.h"

#include "core/memory_tracker.h"
#include "geo/curve/basis_of.h"

namespace zv::geo::extrude {

namespace {

constexpr uint8_t kPolygonUse = 1;
constexpr uint8_t kCurveUse = 2;
constexpr int64_t kElementLimit = int64_t{1} << 29;

bool isCurve(const Detail& src, int64_t p) {
    return src.hasCurveData() && src.primitiveKind(p) != 0;
}

// Parameters the sampler gives a basis: steps per non-empty span, then the
// end of an open domain (or of a closed one that is opened).
int64_t sampleCount(const curve::Basis& basis, int32_t steps, bool openClosed) {
    const int64_t perSpan = steps >= 2 ? steps : 1;
    int64_t n = 0;
    // Repeated knots make empty spans, which add nothing. With order 4, count 6, distinct knots
    // and 3 steps, i = 3, 4, 5 give 9, and an open curve ends at 10.
    for (int64_t i = basis.order - 1; i < basis.count; ++i) {
        if (basis.knots[static_cast<size_t>(i + 1)] > basis.knots[static_cast<size_t>(i)]) {
            n += perSpan;
        }
    }
    if (!basis.closed || (openClosed && n > 0)) {
        ++n;
    }
    return n;
}

}  // namespace

ElementCounts convertedCounts(const Detail& src, int32_t stepsPerSpan, bool openClosed) {
    TrackedVector<uint8_t> usage(static_cast<size_t>(src.pointCount()), 0);
    const int64_t prims = src.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        const uint8_t flag = isCurve(src, p) ? kCurveUse : kPolygonUse;
        const PrimitiveInfo info = src.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            usage[static_cast<size_t>(src.vertexPoint.get(v, 0))] |= flag;
        }
    }
    ElementCounts counts;
    // Points used by curves alone drop out here; unused points and those shared with a polygon
    // stay.
    for (const uint8_t u : usage) {
        counts.points += u == kCurveUse ? 0 : 1;
    }
    counts.primitives = prims;
    curve::Basis basis;
    for (int64_t p = 0; p < prims; ++p) {
        if (curve::basisOf(src, p, basis)) {
            const int64_t n = sampleCount(basis, stepsPerSpan, openClosed);
            counts.points += n;
            counts.vertices += n;
            continue;
        }
        const PrimitiveInfo info = src.primitiveInfo(p);
        counts.vertices += info.vertexCount;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            // Only a curve without a basis can match, since polygons have flagged their own
            // points; it adds one point per corner, even where corners repeat a point.
            counts.points += usage[static_cast<size_t>(src.vertexPoint.get(v, 0))] == kCurveUse ? 1 : 0;
        }
    }
    return counts;
}

// A total equal to the limit already counts as exceeding it.
bool exceedsElementLimit(const ElementCounts& counts) {
    return counts.points >= kElementLimit || counts.vertices >= kElementLimit ||
           counts.primitives >= kElementLimit;
}

}  // namespace zv::geo::extrude
