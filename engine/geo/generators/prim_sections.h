#pragma once

// The primitives of a lattice build as a few runs of primitives that share a
// vertex count and a closed flag, and the primitive tables they give.

#include <cstdint>

#include "core/detail.h"
#include "core/page_slot.h"

namespace zv::geo::generators {

struct PrimSections {
    struct Section {
        int64_t prims = 0;
        int32_t verts = 0;
        bool closed = false;
    };

    static constexpr int32_t kMaxSections = 3;
    Section sections[kMaxSections];
    int32_t count = 0;

    // A count of 0 or less adds nothing.
    void add(int64_t prims, int32_t verts, bool closed);
    int64_t primCount() const;
    int64_t vertexCount() const;
    // The total vertex count for prim at or beyond the total.
    int64_t firstVertex(int64_t prim) const;
    // Beyond the last section: prim = primCount(), corner 0.
    void locateVertex(int64_t vertex, int64_t& prim, int32_t& corner) const;
    // 0 beyond the last section.
    int32_t vertsOf(int64_t prim) const;
};

// Sets the vertex and primitive counts of d, clears its curve data and fills
// the vertex counts, closed flags and primitive starts of the sections.
void writePrimTables(Detail& d, const PrimSections& sections);

// Fills the vertex-point table of d for every vertex of the sections, page by
// page in parallel. Each page works on its own copy of walker:
// walker.enter(prim) runs before the first corner of each primitive the page
// holds, then walker.point(prim, corner) gives the corner's point.
template <class Walker>
void writeVertexPoints(Detail& d, const PrimSections& sections, const Walker& walker) {
    parallelForPages(sections.vertexCount(), [&](int64_t begin, int64_t end) {
        d.vertexPoint.writePageRange(begin, end, [&](int64_t b, int64_t e, long long* values) {
            Walker w = walker;
            int64_t prim;
            int32_t corner;
            sections.locateVertex(b, prim, corner);
            int32_t verts = sections.vertsOf(prim);
            w.enter(prim);
            for (int64_t k = b; k < e; ++k) {
                values[k & kPageMask] = w.point(prim, corner);
                if (++corner == verts && k + 1 < e) {
                    ++prim;
                    corner = 0;
                    verts = sections.vertsOf(prim);
                    w.enter(prim);
                }
            }
        });
    });
}

}  // namespace zv::geo::generators
