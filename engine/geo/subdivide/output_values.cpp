/*
 * Overwrites output attribute values that the refined elements must not simply inherit from their
 * source elements. The writers share writeRange, which walks the pages of one attribute in
 * parallel and asks a callback for the tuple of each element. Those for refined elements start
 * after the pass-through points or vertices, leaving these untouched, and map an output index back
 * to an evaluated row or a channel value through the OutputLayout. A channel whose attribute is
 * absent from the output is skipped. writeNormals reads the output mesh itself, so it has to
 * follow the writers of positions.
 */
#include "geo/subdivide/output_values.h"

#include <algorithm>
#include <variant>

#include "core/attribute_match.h"
#include "geo/normals/normals.h"

namespace zv::geo::subdivide {

namespace {

// The tuple at tupleOf(i) into elements [first, n) of a, as many components
// as both have; skipped for a string attribute.
template <class TupleOf>
void writeRange(Attribute& a, int64_t first, int64_t n, int64_t tupleSize, const TupleOf& tupleOf) {
    if (a.storage == Storage::String) {
        return;
    }
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t t = store.tupleSize();
            const int64_t components = std::min(t, tupleSize);
            parallelForPages(n, [&](int64_t pageFirst, int64_t pageLast) {
                // The page containing first is entered partway, so the elements before first keep
                // their values.
                store.writePageRange(std::max(pageFirst, first), pageLast,
                                     [&](int64_t b, int64_t e, T* values) {
                                         for (int64_t i = b; i < e; ++i) {
                                             const double* tuple = tupleOf(i);
                                             for (int64_t c = 0; c < components; ++c) {
                                                 // values is addressed from the start of the page,
                                                 // hence the masked index rather than i itself.
                                                 values[(i & kPageMask) * t + c] = fromDouble<T>(tuple[c]);
                                             }
                                         }
                                     });
            });
        },
        a.values);
}

}  // namespace

void resetRefinedIntegers(const OutputLayout& layout, Detail& out) {
    TrackedVector<double> defaults;
    for (const auto& a : out.attributes(AttributeOwner::Point).live) {
        if (a->storage != Storage::Int && a->storage != Storage::Int64) {
            continue;
        }
        interp_detail::defaultsOf(*a, defaults);
        // Each element gets the same tuple, so the callback ignores its index; defaults is
        // refilled only after this attribute is finished.
        writeRange(*a, layout.passPointCount(), out.pointCount(), static_cast<int64_t>(defaults.size()),
                   [&](int64_t) { return defaults.data(); });
    }
}

void writeEvaluatedChannel(const OutputLayout& layout, const PointData& data, const PointChannel& channel,
                           Detail& out) {
    Attribute* a = out.findAttribute(AttributeOwner::Point, channel.name);
    if (!a) {
        return;
    }
    const int64_t first = layout.passPointCount();
    const auto stride = static_cast<size_t>(data.stride);
    writeRange(*a, first, out.pointCount(), channel.size, [&](int64_t i) {
        // With 10 pass-through points, output point 12 takes the row of refinedPoints[2].
        const auto row = static_cast<size_t>(layout.refinedPoints[i - first]);
        return data.values.data() + row * stride + static_cast<size_t>(channel.offset);
    });
}

void writeRefinedFVar(const Level& level, const OutputLayout& layout, const FVar& fvar, Detail& out) {
    Attribute* a = out.findAttribute(AttributeOwner::Vertex, fvar.name);
    if (!a) {
        return;
    }
    const int64_t first = layout.passVertexCount();
    const auto t = static_cast<size_t>(fvar.tupleSize);
    writeRange(*a, first, out.vertexCount(), fvar.tupleSize, [&](int64_t i) {
        // The layout turns the output vertex into a final-level corner first, because cornerValue
        // also covers the corners of faces left out as holes.
        const auto v = static_cast<size_t>(fvar.cornerValue[layout.refinedCorner(level, i - first)]);
        return fvar.values.data() + v * t;
    });
}

void writeNormals(Detail& out) {
    Attribute* a = out.findAttribute(AttributeOwner::Point, "N");
    if (!a) {
        return;
    }
    TrackedVector<double> normals;
    normals::NormalScratch scratch;
    normals::computePointNormals(out, 0, normals, scratch);
    // Starting at 0 replaces the normals of pass-through points too, since refined faces may now
    // meet them differently.
    writeRange(*a, 0, out.pointCount(), 3, [&](int64_t i) { return normals.data() + 3 * i; });
}

}  // namespace zv::geo::subdivide
