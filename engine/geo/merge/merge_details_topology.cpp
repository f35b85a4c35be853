/*
 * Writes one source's vertices and primitives into the tail of the target, whose counts must
 * already include them. References are shifted on the way, so the copied primitives keep pointing
 * at their own vertices and points.
 */
#include "geo/merge/merge_details_internal.h"

namespace zv::merge_detail {

void copyTopology(geo::Detail& target, const Append& append) {
    const geo::Detail& source = *append.source;
    const int64_t pointOffset = append.offsets[0];
    const int64_t vertexOffset = append.offsets[1];
    const int64_t primOffset = append.offsets[2];

    forRange(vertexOffset, append.counts[1], append.totals[1], [&](int64_t lo, int64_t hi) {
        target.vertexPoint.writePageRange(lo, hi, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t v = b; v < e; ++v) {
                // The buffer is indexed by position within the page. With 40 vertices and 10
                // points before it, source vertex 2 on point 5 becomes vertex 42 on point 15.
                values[v & geo::kPageMask] = source.vertexPoint.get(v - vertexOffset, 0) + pointOffset;
            }
        });
    });
    forRange(primOffset, append.counts[2], append.totals[2], [&](int64_t lo, int64_t hi) {
        target.primStart.writePageRange(lo, hi, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t p = b; p < e; ++p) {
                values[p & geo::kPageMask] = source.primStart.get(p - primOffset, 0) + vertexOffset;
            }
        });
        target.primVertexCount.writePageRange(lo, hi, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t p = b; p < e; ++p) {
                // The vertex count and the closed flag refer to no other element, so they are
                // copied unshifted.
                values[p & geo::kPageMask] = source.primVertexCount.get(p - primOffset, 0);
            }
        });
        target.primClosed.writePageRange(lo, hi, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t p = b; p < e; ++p) {
                values[p & geo::kPageMask] = source.primClosed.get(p - primOffset, 0);
            }
        });
    });
    if (source.hasCurveData()) {
        for (int64_t p = 0; p < append.counts[2]; ++p) {
            target.copyCurveInfo(primOffset + p, source, p);
        }
    }
}

}  // namespace zv::merge_detail
