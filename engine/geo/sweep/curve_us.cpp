/*
 * Assigns u along each listed curve by walking its vertices from an anchor where u is 0, forwards
 * or in reverse. curveUs sums chord lengths in one pass and divides by the total in a second, or
 * spaces the vertices evenly. The curves run in parallel and share one output array without locks,
 * because each writes only its own vertex range; a curve should therefore be listed once.
 */
#include "geo/sweep/curve_us.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>

namespace zv::geo::sweep {

namespace {

struct Float3 {
    float x, y, z;
};

// Positions are narrowed to float before they are subtracted, so all lengths are in single
// precision.
Float3 vertexPosition(const Detail& d, int64_t v) {
    const int64_t point = d.vertexPoint.get(v, 0);
    const Attribute* p = d.P();
    return {static_cast<float>(p->getAsDouble(point, 0)), static_cast<float>(p->getAsDouble(point, 1)),
            static_cast<float>(p->getAsDouble(point, 2))};
}

float distance(const Float3& a, const Float3& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

void curveUs(const Detail& d, int64_t prim, bool reverse, bool lengthWeighted, float* out) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    const int64_t first = info.start;
    const int64_t count = info.vertexCount;
    if (count <= 0) {
        return;
    }
    if (count == 1) {
        out[first] = 0;
        return;
    }
    const bool closed = info.closed;
    // Reversing an open curve starts at its last vertex, while a closed one keeps its first vertex
    // and goes round the other way.
    const int64_t anchor = reverse && !closed ? first + count - 1 : first;
    // The k-th visited vertex, k = 1 .. count - 1.
    const auto visited = [&](int64_t k) {
        // With 4 vertices, reversed visits are offsets 3, 2, 1 on a closed curve and 2, 1, 0 on an
        // open one.
        if (!reverse) {
            return first + k;
        }
        return closed ? first + count - k : first + count - 1 - k;
    };
    out[anchor] = 0;
    bool weighted = false;
    if (lengthWeighted) {
        float total = 0;
        Float3 at = vertexPosition(d, anchor);
        for (int64_t k = 1; k < count; ++k) {
            const Float3 next = vertexPosition(d, visited(k));
            total += distance(at, next);
            at = next;
        }
        // The closing chord counts towards the total, so the last visited vertex of a closed curve
        // normally stays below 1, leaving room for the way back to the anchor.
        if (closed) {
            total += distance(at, vertexPosition(d, anchor));
        }
        // Coincident vertices have no length to divide by and fall through to even spacing.
        if (total != 0) {
            weighted = true;
            float walked = 0;
            at = vertexPosition(d, anchor);
            for (int64_t k = 1; k < count; ++k) {
                const Float3 next = vertexPosition(d, visited(k));
                // Repeats the additions of the first pass in the same order, so an open curve's
                // last vertex has walked the same sum as total and gets 1.
                walked += distance(at, next);
                at = next;
                out[visited(k)] = walked / total;
            }
        }
    }
    if (!weighted) {
        // A closed curve has as many segments as vertices: 4 vertices get 0, 0.25, 0.5, 0.75, but
        // 0, 1/3, 2/3, 1 when open.
        const auto spacing = static_cast<float>(closed ? count : count - 1);
        for (int64_t k = 1; k < count; ++k) {
            out[visited(k)] = static_cast<float>(k) / spacing;
        }
    }
    // Replaces the anchor's 0 with the value at the end of the loop, so u falls steadily in stored
    // order: 4 evenly spaced vertices hold 1, 0.75, 0.5, 0.25.
    if (closed && reverse) {
        out[first] = 1;
    }
}

}  // namespace

void computeCurveUVs(const Detail& cross, const TrackedVector<int32_t>& curves, bool reverse,
                     bool lengthWeighted, TrackedVector<float>& out) {
    float* values = out.data();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, curves.size(), 64),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                              curveUs(cross, curves[k], reverse, lengthWeighted, values);
                          }
                      });
}

}  // namespace zv::geo::sweep
