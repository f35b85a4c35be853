/*
 * Describes the primitives as consecutive sections and derives the table values from them by
 * arithmetic. Primitive and vertex numbers run on through the sections in the order they were
 * added. The lookups walk the sections, subtracting each one passed, which lets a page start
 * anywhere without knowing the pages before it.
 */
#include "geo/generators/prim_sections.h"

#include "core/page_slot.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::generators {

void PrimSections::add(int64_t prims, int32_t verts, bool closed) {
    // A section beyond kMaxSections is dropped as well, so callers must stay within that number.
    if (prims <= 0 || count >= kMaxSections) {
        return;
    }
    sections[count++] = Section{prims, verts, closed};
}

int64_t PrimSections::primCount() const {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += sections[i].prims;
    }
    return total;
}

int64_t PrimSections::vertexCount() const {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += sections[i].prims * sections[i].verts;
    }
    return total;
}

int64_t PrimSections::firstVertex(int64_t prim) const {
    int64_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Section& s = sections[i];
        // From here prim is relative to section i. With 2 primitives of 4 vertices followed by 3
        // of 3, primitive 3 becomes 1 in the second section and starts at 8 + 1 * 3 = 11.
        if (prim < s.prims) {
            return first + prim * s.verts;
        }
        prim -= s.prims;
        first += s.prims * s.verts;
    }
    return first;
}

void PrimSections::locateVertex(int64_t vertex, int64_t& prim, int32_t& corner) const {
    int64_t base = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Section& s = sections[i];
        const int64_t vertices = s.prims * s.verts;
        // The inverse of firstVertex: in that example vertex 11 leaves 3, giving primitive 2 + 3 /
        // 3 = 3, corner 0. Sections without vertices are passed over but still counted in base.
        if (vertex < vertices && s.verts > 0) {
            prim = base + vertex / s.verts;
            corner = static_cast<int32_t>(vertex % s.verts);
            return;
        }
        vertex -= vertices;
        base += s.prims;
    }
    prim = base;
    corner = 0;
}

int32_t PrimSections::vertsOf(int64_t prim) const {
    for (int32_t i = 0; i < count; ++i) {
        if (prim < sections[i].prims) {
            return sections[i].verts;
        }
        prim -= sections[i].prims;
    }
    return 0;
}

void writePrimTables(Detail& d, const PrimSections& sections) {
    const int64_t prims = sections.primCount();
    d.setVertexAndPrimitiveCounts(sections.vertexCount(), prims);
    d.clearCurves();
    int64_t first = 0;
    for (int32_t i = 0; i < sections.count; ++i) {
        const PrimSections::Section& s = sections.sections[i];
        fillTable(d.primVertexCount, first, first + s.prims, s.verts);
        fillTable(d.primClosed, first, first + s.prims, s.closed ? 1 : 0);
        first += s.prims;
    }
    parallelForPages(prims, [&](int64_t begin, int64_t end) {
        d.primStart.writePageRange(begin, end, [&](int64_t b, int64_t e, long long* values) {
            // Looked up once per range, then advanced by each primitive's own vertex count, so a
            // range may cross from one section into the next.
            int64_t start = sections.firstVertex(b);
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = start;
                start += sections.vertsOf(i);
            }
        });
    });
}

}  // namespace zv::geo::generators
