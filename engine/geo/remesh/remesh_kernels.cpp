/*
 * Fills an already sized output from the finished remesher, with kept source elements first and
 * new triangles behind them. Point values are found through outputPointSource, where zero or more
 * names a remesher point and a negative value is the bitwise complement of a source point. The
 * loops run in parallel over page ranges and compute each element from its index alone, so the
 * scratch maps must be complete before a writer starts.
 */
#include "geo/remesh/remesh_kernels.h"

#include <algorithm>
#include <variant>

#include "core/index_at.h"
#include "core/page_attribute.h"
#include "geo/remesh/sizing.h"

namespace zv::geo::remesh {

namespace {

// value(i) of every element of the first component of a one-float store.
template <class Value>
void writeFloats(Attribute& a, int64_t count, Value&& value) {
    // Throws std::bad_variant_access when the attribute does not hold floats, so the caller must
    // pass a float attribute.
    auto& store = std::get<PageAttribute<float>>(a.values);
    const int64_t t = a.tupleSize;
    parallelForPages(count, [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                // The store hands out a page's values, so the element index is masked to its place
                // within the page before scaling by the tuple size.
                float* out = values + (i & kPageMask) * t;
                out[0] = value(i);
                for (int64_t c = 1; c < t; ++c) {
                    out[c] = 0;
                }
            }
        });
    });
}

}  // namespace

void writeTriangles(Detail& output, int64_t keptPrims, int64_t keptVertices, const Scratch& s) {
    const TrackedVector<int32_t>& triangles = s.remesher.triangles;
    parallelForPages(output.primitiveCount(), [&](int64_t first, int64_t last) {
        // A page that straddles keptPrims starts at the first new primitive, and one wholly below
        // it does nothing, so kept primitives stay untouched.
        for (int64_t p = std::max(first, keptPrims); p < last; ++p) {
            // With 2 kept primitives and 8 kept vertices, primitive 3 is new triangle 1 and starts
            // at vertex 8 + 3 = 11.
            output.setPrimitive(p, keptVertices + 3 * (p - keptPrims), 3, true);
        }
    });
    parallelForPages(output.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = std::max(first, keptVertices); v < last; ++v) {
            const int32_t point = s.outputPointOfRemesherPoint[at(triangles[at(v - keptVertices)])];
            // Vertices that already name the right point are skipped, so pages that agree are not
            // written.
            if (output.vertexPoint.get(v, 0) != point) {
                output.setVertexPoint(v, point);
            }
        }
    });
}

void writePositions(Detail& output, const Detail& source, const Scratch& s) {
    PageAttribute<float>& P = output.positions();
    const Attribute* from = source.P();
    const int64_t t = output.P()->tupleSize;
    parallelForPages(output.pointCount(), [&](int64_t first, int64_t last) {
        P.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* out = values + (i & kPageMask) * t;
                const int32_t c = s.outputPointSource[at(i)];
                // A stored -6 decodes as ~(-6) = 5, source point 5; the complement lets source
                // point 0 be stored as -1, distinct from remesher point 0.
                if (c >= 0) {
                    const math::Vec3d& p = s.remesher.points[at(c)].position;
                    out[0] = static_cast<float>(p.x);
                    out[1] = static_cast<float>(p.y);
                    out[2] = static_cast<float>(p.z);
                } else {
                    for (int64_t k = 0; k < 3; ++k) {
                        out[k] = static_cast<float>(from->getAsDouble(~c, k));
                    }
                }
            }
        });
    });
}

void writeMeshSizes(Attribute& size, const Scratch& s) {
    writeFloats(size, static_cast<int64_t>(s.outputPointSource.size()), [&](int64_t i) {
        const int32_t c = s.outputPointSource[at(i)];
        if (c >= 0) {
            return s.remesher.points[at(c)].size;
        }
        // Sizes are indexed by source point, and the bounds test also covers an input without
        // sizes.
        return at(~c) < s.input.sizes.size() ? s.input.sizes[at(~c)] : 0.0f;
    });
}

void writeMeshQuality(Attribute& quality, int64_t keptPrims, const Scratch& s) {
    const TrackedVector<int32_t>& triangles = s.remesher.triangles;
    const int64_t count = keptPrims + static_cast<int64_t>(triangles.size() / 3);
    writeFloats(quality, count, [&](int64_t p) {
        if (p < keptPrims) {
            return 0.0f;
        }
        const size_t j = 3 * at(p - keptPrims);
        const auto& points = s.remesher.points;
        return static_cast<float>(triangleQuality(points[at(triangles[j])].position,
                                                  points[at(triangles[j + 1])].position,
                                                  points[at(triangles[j + 2])].position));
    });
}

// The element count comes from s.normals, three floats per element, so n needs at least that many
// elements, whichever owner it belongs to.
void writeNormals(Attribute& n, const Scratch& s) {
    const auto count = static_cast<int64_t>(s.normals.size() / 3);
    parallelForPages(count, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            for (int64_t c = 0; c < 3; ++c) {
                n.setFromDouble(e, c, static_cast<double>(s.normals[3 * at(e) + at(c)]));
            }
        }
    });
}

}  // namespace zv::geo::remesh
