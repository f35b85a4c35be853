/*
 * Moves points along per-point directions and copies computed normals into attributes of whatever
 * numeric type they have. displacePoints splits the points into page ranges, and displaceRange
 * gathers direction and mask values as doubles into buffers before it moves the selected points of
 * a range. The two normal writers visit the attribute's typed store once and run their page loops
 * inside that visit, the vertex one going through each vertex's point. Loop counts are cut to the
 * size of the store being written, so a short store is not overrun.
 */
#include "geo/deform/peak_points.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/page_attribute.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::deform {

namespace {

// Components [0, count) of elements [begin, end) as doubles, element i of
// the range at out + 3 * (i - begin); components past the tuple read 0.
void gatherDoubles(const Attribute& a, int64_t begin, int64_t end, int count, double* out) {
    std::visit(
        [&](const auto& store) {
            const int64_t size = store.size();
            const int tuple = static_cast<int>(std::min<int64_t>(a.tupleSize, count));
            for (int64_t i = begin; i < end; ++i) {
                double* o = out + 3 * (i - begin);
                for (int c = 0; c < 3; ++c) {
                    // A mask gathered with count 1 gives (m, 0, 0), and an element past the end of
                    // the store reads 0, so a point beyond a short mask does not move.
                    o[c] = c < tuple && i < size ? static_cast<double>(store.get(i, c)) : 0.0;
                }
            }
        },
        a.values);
}

void displaceRange(PageAttribute<float>& positions, const PeakDisplacement& s, int64_t first, int64_t last) {
    // Both buffers are sized for one page at three doubles per element; the mask keeps that stride
    // although one component is used.
    double direction[3 * kPageSize];
    double mask[3 * kPageSize];
    modifyPageRange(positions, first, last, [&](int64_t b, int64_t e, float* values) {
        if (!s.normals) {
            gatherDoubles(*s.direction, b, e, 3, direction);
        }
        if (s.mask) {
            gatherDoubles(*s.mask, b, e, 1, mask);
        }
        for (int64_t i = b; i < e; ++i) {
            // Points past the end of a short selection count as unselected.
            if (s.selection && !(i < s.selection->size() && s.selection->test(i))) {
                continue;
            }
            double d[3];
            if (s.normals) {
                for (int c = 0; c < 3; ++c) {
                    d[c] = s.normals[3 * i + c];
                }
            } else {
                const double* v = direction + 3 * (i - b);
                d[0] = v[0];
                d[1] = v[1];
                d[2] = v[2];
                const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // (0, 3, 4) has l2 = 25 and becomes (0, 0.6, 0.8); a zero vector is left alone to
                // avoid dividing by zero, so its point stays put.
                if (s.normalize && l2 > 0) {
                    const double l = std::sqrt(l2);
                    d[0] /= l;
                    d[1] /= l;
                    d[2] /= l;
                }
            }
            const double a = s.mask ? s.amount * mask[3 * (i - b)] : s.amount;
            float* p = values + (i & kPageMask) * 3;
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<float>(static_cast<double>(p[c]) + d[c] * a);
            }
        }
    });
}

template <class T>
void storeNormal(T* out, const float* n) {
    for (int c = 0; c < 3; ++c) {
        out[c] = static_cast<T>(n[c]);
    }
}

}  // namespace

void displacePoints(Detail& d, const PeakDisplacement& s) {
    PageAttribute<float>& positions = d.positions();
    const int64_t n = std::min(d.pointCount(), positions.size());
    parallelForPages(n, [&](int64_t first, int64_t last) { displaceRange(positions, s, first, last); });
}

// n needs at least three components: with fewer, storeNormal would write into the next element.
// Components past the third keep their values, as t is the stride.
void writePointNormals(Attribute& n, const TrackedVector<float>& normals) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t count = std::min<int64_t>(store.size(), static_cast<int64_t>(normals.size() / 3));
            const int64_t t = store.tupleSize();
            parallelForPages(count, [&](int64_t first, int64_t last) {
                modifyPageRange(store, first, last, [&](int64_t b, int64_t e, T* values) {
                    for (int64_t i = b; i < e; ++i) {
                        storeNormal(values + (i & kPageMask) * t, normals.data() + 3 * i);
                    }
                });
            });
        },
        n.values);
}

void writeVertexNormals(const Detail& d, Attribute& n, const TrackedVector<float>& normals) {
    const int64_t points = static_cast<int64_t>(normals.size() / 3);
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t count = std::min(store.size(), d.vertexCount());
            const int64_t t = store.tupleSize();
            parallelForPages(count, [&](int64_t first, int64_t last) {
                modifyPageRange(store, first, last, [&](int64_t b, int64_t e, T* values) {
                    for (int64_t v = b; v < e; ++v) {
                        const int64_t p = d.vertexPoint.get(v, 0);
                        // A vertex whose point index is negative or has no computed normal keeps
                        // its old value.
                        if (p >= 0 && p < points) {
                            storeNormal(values + (v & kPageMask) * t, normals.data() + 3 * p);
                        }
                    }
                });
            });
        },
        n.values);
}

}  // namespace zv::geo::deform
