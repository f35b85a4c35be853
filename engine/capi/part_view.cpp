/*
 * Answers for one part how many elements it has, which Detail element each comes from, and what
 * its vertex and face lists contain. The mapping decides how: Identity passes indices through,
 * FanSplit computes them from the split fields, and Explicit reads the part's own arrays. The
 * single-element lookups do not check their index, so callers must stay below elementCount. The
 * bulk copies give the same values as those lookups but work through pages or whole polygons where
 * they can.
 */
#include "capi/part_view.h"

#include <cstdint>

#include "capi/part_view_pages.h"

namespace zv::geo {

int64_t GeoPart::elementCount(AttributeOwner owner) const {
    switch (owner) {
        case AttributeOwner::Detail:
            return 1;
        case AttributeOwner::Primitive:
            return mapping == PartMapping::Explicit ? static_cast<int64_t>(counts.size()) : faceCount;
        case AttributeOwner::Vertex:
            return mapping == PartMapping::Explicit ? static_cast<int64_t>(vertexList.size()) : vertexCount;
        case AttributeOwner::Point:
            break;
    }
    return pointCount;
}

bool GeoPart::countsFit() const {
    constexpr int64_t kLargest = INT32_MAX;
    return pointCount <= kLargest && elementCount(AttributeOwner::Primitive) <= kLargest &&
           elementCount(AttributeOwner::Vertex) <= kLargest && static_cast<int64_t>(knots.size()) <= kLargest;
}

bool GeoPart::isIdentity(AttributeOwner owner) const {
    switch (owner) {
        case AttributeOwner::Detail:
            return true;
        case AttributeOwner::Primitive:
            return mapping == PartMapping::Identity ||
                   (mapping == PartMapping::Explicit && primitiveMap.empty());
        case AttributeOwner::Vertex:
            return mapping == PartMapping::Identity ||
                   (mapping == PartMapping::Explicit && vertexMap.empty());
        case AttributeOwner::Point:
            break;
    }
    if (mapping == PartMapping::Explicit) {
        return pointMap.empty();
    }
    // Points follow the part type, not the mapping: a mesh part shares the Detail's point numbers,
    // while a curve part has one point per vertex.
    return type == 0;
}

int64_t GeoPart::detailElement(const Detail& d, AttributeOwner owner, int64_t i) const {
    switch (owner) {
        case AttributeOwner::Detail:
            return 0;
        case AttributeOwner::Primitive:
            return detailPrimitive(i);
        case AttributeOwner::Vertex:
            return detailVertex(i);
        case AttributeOwner::Point:
            break;
    }
    return detailPoint(d, i);
}

int64_t GeoPart::detailPrimitive(int64_t f) const {
    switch (mapping) {
        case PartMapping::Identity:
            return f;
        case PartMapping::FanSplit:
            // The pieces of one source polygon are adjacent faces: with 3 pieces each, faces 3, 4
            // and 5 all give polygon 1.
            return f / splitPieces;
        case PartMapping::Explicit:
            break;
    }
    return primitiveMap.empty() ? f : primitiveMap[static_cast<size_t>(f)];
}

int64_t GeoPart::detailVertex(int64_t v) const {
    switch (mapping) {
        case PartMapping::Identity:
            return v;
        case PartMapping::FanSplit: {
            const int64_t k = v / splitVerticesPerSource;
            const int64_t c = v % splitVerticesPerSource;
            const int64_t j = c % splitMaxSize;
            const int64_t q = c / splitMaxSize;
            // Each piece starts at corner 0 and repeats the last corner of the piece before, so
            // every earlier piece takes 2 off the index. With 6 corners split to size 4 a polygon
            // has 8 vertices: v = 13 gives k = 1, c = 5, q = 1, hence 6 + 3 = 9.
            return k * splitSourceSize + (j == 0 ? 0 : c - 2 * q);
        }
        case PartMapping::Explicit:
            break;
    }
    return vertexMap.empty() ? v : vertexMap[static_cast<size_t>(v)];
}

int64_t GeoPart::detailPoint(const Detail& d, int64_t p) const {
    if (mapping == PartMapping::Explicit) {
        return pointMap.empty() ? p : pointMap[static_cast<size_t>(p)];
    }
    // In a curve part, point p belongs to vertex p, so the Detail's vertex table gives its point.
    return type == 0 ? p : d.vertexPoint.get(p, 0);
}

int64_t GeoPart::vertexPoint(const Detail& d, int64_t v) const {
    switch (mapping) {
        case PartMapping::Explicit:
            return vertexList[static_cast<size_t>(v)];
        case PartMapping::FanSplit:
            // Only meshes are fan-split, and their points are numbered as in the Detail, so the
            // Detail point is already the part point.
            return d.vertexPoint.get(detailVertex(v), 0);
        case PartMapping::Identity:
            break;
    }
    return type == 0 ? d.vertexPoint.get(v, 0) : v;
}

int32_t GeoPart::faceVertexCount(const Detail& d, int64_t f) const {
    switch (mapping) {
        case PartMapping::Explicit:
            return counts[static_cast<size_t>(f)];
        case PartMapping::FanSplit:
            // All pieces but the last are full: 5 corners split to size 4 give faces of 4 and 3
            // vertices.
            return f % splitPieces < splitPieces - 1 ? splitMaxSize : splitLastSize;
        case PartMapping::Identity:
            break;
    }
    return static_cast<int32_t>(d.primVertexCount.get(f, 0));
}

namespace {

// Narrows a run of 64-bit table entries into 32-bit output, page by page.
void copyNarrowed(const PageAttribute<long long>& table, int64_t start, int64_t count, int32_t* out) {
    capi::forCopyChunks(count, [&](int64_t first, int64_t last) {
        capi::visitPageRuns(
            table, start + first, start + last,
            [&](int64_t b, int64_t e, const long long* values, const PageSlot& s) {
                int32_t* dst = out + (b - start);
                // A null values pointer means the page has no array to read, and one constant from
                // its slot fills the whole run.
                if (values) {
                    for (int64_t i = 0; i < e - b; ++i) {
                        dst[i] = static_cast<int32_t>(values[i]);
                    }
                } else {
                    std::fill_n(dst, e - b,
                                static_cast<int32_t>(PageAttribute<long long>::constantComponent(s, 0, 1)));
                }
            });
    });
}

}  // namespace

void GeoPart::copyVertexList(const Detail& d, int32_t* out, int64_t start, int64_t count) const {
    if (count <= 0) {
        return;
    }
    if (mapping == PartMapping::Explicit) {
        std::copy_n(vertexList.begin() + start, count, out);
        return;
    }
    if (mapping == PartMapping::Identity && type != 0) {
        for (int64_t i = 0; i < count; ++i) {
            out[i] = static_cast<int32_t>(start + i);
        }
        return;
    }
    if (mapping == PartMapping::Identity) {
        copyNarrowed(d.vertexPoint, start, count, out);
        return;
    }
    // Fan pieces: whole source polygons are written piece by piece, the
    // partial ones at the window's ends vertex by vertex.
    const int64_t u = splitVerticesPerSource;
    const int64_t q = splitSourceSize;
    const int64_t r = splitMaxSize;
    const int64_t end = start + count;
    // Rounds start up and the end down to whole polygons. With u = 8, start 3 and end 23, polygon
    // 1 is whole, while vertices 3 to 7 and 16 to 22 go one by one.
    const int64_t firstWhole = (start + u - 1) / u;
    // A window inside a single polygon has no whole one; the maximum keeps the range empty instead
    // of negative, and the first loop writes it all.
    const int64_t endWhole = std::max(firstWhole, end / u);
    auto single = [&](int64_t v) {
        out[v - start] = static_cast<int32_t>(vertexPoint(d, v));
    };
    for (int64_t v = start; v < std::min(end, firstWhole * u); ++v) {
        single(v);
    }
    capi::forCopyChunks(endWhole - firstWhole, [&](int64_t first, int64_t last) {
        for (int64_t k = firstWhole + first; k < firstWhole + last; ++k) {
            // The output place follows from k alone, so no chunk depends on another.
            int32_t* o = out + (k * u - start);
            const int64_t base = k * q;
            const int32_t apex = static_cast<int32_t>(d.vertexPoint.get(base, 0));
            for (int64_t w = 1; w < q - 1;) {
                // The next piece begins at x, the last corner of this one: 6 corners at size 4
                // give 0 1 2 3, then 0 3 4 5. r must be at least 3, or w would not advance.
                const int64_t x = std::min(w + r - 2, q - 1);
                *o++ = apex;
                for (int64_t i = w; i <= x; ++i) {
                    *o++ = static_cast<int32_t>(d.vertexPoint.get(base + i, 0));
                }
                w = x;
            }
        }
    });
    for (int64_t v = std::max(start, endWhole * u); v < end; ++v) {
        single(v);
    }
}

void GeoPart::copyFaceCounts(const Detail& d, int32_t* out, int64_t start, int64_t count) const {
    if (count <= 0) {
        return;
    }
    switch (mapping) {
        case PartMapping::Explicit:
            std::copy_n(counts.begin() + start, count, out);
            return;
        case PartMapping::FanSplit:
            for (int64_t i = 0; i < count; ++i) {
                out[i] = faceVertexCount(d, start + i);
            }
            return;
        case PartMapping::Identity:
            break;
    }
    copyNarrowed(d.primVertexCount, start, count, out);
}

}  // namespace zv::geo
