/*
 * Fills the attributes, groups and positions of the assembled pieces from the geometry they were
 * cut from. The source tables in the buffers tell which elements of part feed a piece element and
 * with what weights; small lambdas turn their entries into an ElementSource for the shared
 * interpolation. transferAttributes and transferGroups both read these tables, and
 * writeExactPositions frees them, so it must come last.
 */
#include "geo/fracture/piece_transfer.h"

#include <algorithm>

#include "core/interpolation.h"

namespace zv::geo::fracture {

namespace {

bool isReal(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

void reblendInteriorFaces(Detail& pieces, const Detail& part, const CookBuffers& buffers) {
    const StringsTable* names = part.strings();
    if (!names || buffers.interiorBlends.empty()) {
        return;
    }
    TrackedString name;
    for (const TrackedPtr<Attribute>& item : part.attributes(AttributeOwner::Primitive).live) {
        const Attribute& from = *item;
        name.clear();
        // Other storages, such as integers, keep the value of the single source.
        if (!isReal(from.storage) || !names->get(from.nameId, name)) {
            continue;
        }
        // Looked up by name, because nameId refers to the string table of part.
        Attribute* to = pieces.findAttribute(AttributeOwner::Primitive, name);
        if (!to || !isReal(to->storage)) {
            continue;
        }
        // Components that only the target has keep what the interpolation gave them.
        const int64_t n = std::min(from.tupleSize, to->tupleSize);
        for (const InteriorFaceBlend& blend : buffers.interiorBlends) {
            for (int64_t k = 0; k < n; ++k) {
                double v = 0.0;
                for (const PrimitiveWeight& pw : blend.weights) {
                    v += from.getAsDouble(pw.primitive, k) * static_cast<double>(pw.weight);
                }
                to->setFromDouble(blend.primitive, k, v);
            }
        }
    }
}

}  // namespace

// Entries beyond kMaxSources are dropped and the kept weights are not rescaled. Unused slots get
// index -1 and weight 0.
ElementSource elementSource(const SourceEntry& entry) {
    ElementSource s;
    s.count = std::min<int32_t>(entry.count, ElementSource::kMaxSources);
    for (int32_t k = 0; k < ElementSource::kMaxSources; ++k) {
        s.indices[k] = k < s.count ? entry.source[k] : -1;
        s.weights[k] = k < s.count ? entry.weight[k] : 0.0f;
    }
    return s;
}

void transferAttributes(Detail& pieces, const Detail& part, CookBuffers& buffers) {
    const auto pointOf = [&](int64_t i) {
        return elementSource(buffers.pointSources[static_cast<size_t>(i)]);
    };
    const auto vertexOf = [&](int64_t i) {
        return elementSource(buffers.vertexSources[static_cast<size_t>(i)]);
    };
    const auto primitiveOf = [&](int64_t i) {
        return singleSource(buffers.primitiveSources[static_cast<size_t>(i)]);
    };
    // "P" takes the exact positions afterwards.
    interp_detail::interpolateEach(pieces, part, AttributeOwner::Point, pieces.pointCount(), pointOf, false);
    interpolateAttributes(pieces, part, AttributeOwner::Vertex, pieces.vertexCount(), vertexOf);
    interpolateAttributes(pieces, part, AttributeOwner::Primitive, pieces.primitiveCount(), primitiveOf);
    // Has to follow the primitive interpolation, which would otherwise overwrite the blended
    // values.
    reblendInteriorFaces(pieces, part, buffers);
    // Swapping with an empty vector gives the memory back, which clear would not do.
    TrackedVector<InteriorFaceBlend>().swap(buffers.interiorBlends);
    // The detail owner has a single element, so element 0 is its only source.
    interpolateAttributes(pieces, part, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); });
}

void transferGroups(Detail& pieces, const Detail& part, const CookBuffers& buffers) {
    const auto pointOf = [&](int64_t i) {
        return elementSource(buffers.pointSources[static_cast<size_t>(i)]);
    };
    const auto vertexOf = [&](int64_t i) {
        return elementSource(buffers.vertexSources[static_cast<size_t>(i)]);
    };
    const auto primitiveOf = [&](int64_t i) {
        const auto at = static_cast<size_t>(i);
        // Interior faces also have an entry in primitiveSources, used for their attributes, so the
        // flag is needed to give them an empty source here.
        return buffers.interiorFlags[at] ? ElementSource{} : singleSource(buffers.primitiveSources[at]);
    };
    interpolateGroups(pieces, part, AttributeOwner::Point, pieces.pointCount(), pointOf);
    interpolateGroups(pieces, part, AttributeOwner::Vertex, pieces.vertexCount(), vertexOf);
    interpolateGroups(pieces, part, AttributeOwner::Primitive, pieces.primitiveCount(), primitiveOf);
}

// Expects three doubles per point in pointPositions; they are rounded to float only at this step.
void writeExactPositions(Detail& pieces, CookBuffers& buffers) {
    PageAttribute<float>& P = pieces.positions();
    const TrackedVector<double>& exact = buffers.pointPositions;
    parallelForPages(pieces.pointCount(), [&](int64_t first, int64_t last) {
        P.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                for (int64_t k = 0; k < 3; ++k) {
                    // values starts at the page's first point, so the mask turns the global index
                    // i into a place within the page.
                    values[3 * (i & kPageMask) + k] =
                        static_cast<float>(exact[static_cast<size_t>(3 * i + k)]);
                }
            }
        });
    });
    // From here on neither transfer function can run on these buffers again.
    UnfilledVector<SourceEntry>().swap(buffers.pointSources);
    UnfilledVector<SourceEntry>().swap(buffers.vertexSources);
    TrackedVector<double>().swap(buffers.pointPositions);
    TrackedVector<int32_t>().swap(buffers.primitiveSources);
}

}  // namespace zv::geo::fracture
