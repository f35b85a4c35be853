/*
 * Writes one attribute of the source geometry onto the destination, using samples, hits and blend
 * factors that earlier stages have left in the scratch. writeTransferItem finds the source
 * attribute, has prepareDestination make room for it, then opens the typed store and splits the
 * destination elements into page ranges. Points and primitives go through applyElementSamples,
 * vertices through applyVertexHits, and a detail value is copied directly. ItemFlags carries the
 * decisions both kernels share. The scratch arrays must already cover the destination's elements,
 * and the destination must be prepared before a kernel runs, because the kernels read old values
 * back and copy string ids as they are.
 */
#include "geo/attributes/transfer_values.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/attribute_match.h"
#include "core/page_attribute.h"
#include "core/page_values.h"
#include "geo/attributes/transfer_vertex_hits.h"

namespace zv::geo::attributes {

namespace {

// Selects the write rule: floats mix several samples, while integers and strings take the value of
// a single one.
enum class Kind { Float, Integer, String };

struct ItemFlags {
    Kind kind;
    int64_t tupleSize;
    // True when the destination's old values are comparable with the source's, which blending
    // requires.
    bool sameLayout;
};

Kind kindOf(Storage storage) {
    switch (storage) {
        case Storage::String:
            return Kind::String;
        case Storage::Int:
        case Storage::Int64:
            return Kind::Integer;
        // Any storage not listed above is written as a float.
        default:
            return Kind::Float;
    }
}

// The integer nearest to the blend of v with old, halves away from zero.
template <class T>
T blendInteger(T v, T old, double b) {
    const double from = static_cast<double>(old);
    // With old 5, v 10 and b 0.5 the blend is 7.5 and 8 is stored; with -5 and -10 it is -7.5 and
    // -8 is stored.
    return fromDouble<T>(std::round((static_cast<double>(v) - from) * b + from));
}

// Element e owns the k slots from e * k in indices and weights, of which the first counts[e] are
// used. Only elements in [first, last) are written, so tasks on separate ranges do not touch each
// other's values.
template <class T>
void applyElementSamples(const PageAttribute<T>& from, PageAttribute<T>& to, const ItemFlags& flags,
                         const TransferSamples& samples, int64_t first, int64_t last) {
    const int64_t k = samples.k;
    for (int64_t e = first; e < last; ++e) {
        const int32_t count = samples.counts[e];
        // An element without samples keeps what prepareDestination left there: its old value, or
        // the default in a new attribute.
        if (count == 0) {
            continue;
        }
        const double b = samples.blend[e];
        // In a newly made attribute the old value is just a default, so the sample is written
        // whole even when b is below 1.
        const bool partial = b < 1 && flags.sameLayout;
        const int32_t* indices = samples.indices.data() + e * k;
        const float* weights = samples.weights.data() + e * k;
        for (int64_t c = 0; c < flags.tupleSize; ++c) {
            if (flags.kind == Kind::String) {
                // Slot 0 supplies the value for strings and integers, so the nearest sample must
                // come first in the row. The id is copied without translation.
                to.set(e, c, from.get(indices[0], c));
            } else if (flags.kind == Kind::Integer) {
                const T v = from.get(indices[0], c);
                to.set(e, c, partial ? blendInteger(v, to.get(e, c), b) : v);
            } else {
                double v = 0;
                for (int32_t j = 0; j < count; ++j) {
                    v += static_cast<double>(weights[j]) * static_cast<double>(from.get(indices[j], c));
                }
                if (partial) {
                    const double old = static_cast<double>(to.get(e, c));
                    // With old 2, v 6 and b 0.25 this gives (6 - 2) * 0.25 + 2 = 3.
                    v = (v - old) * b + old;
                }
                to.set(e, c, static_cast<T>(v));
            }
        }
    }
}

// Expands each vertex's hit into weights on the vertices of the source primitive. The shape is
// derived again from the vertex count and closedness, as in the search, since the stored weights
// mean different things for each shape.
template <class T>
void applyVertexHits(const PageAttribute<T>& from, PageAttribute<T>& to, const ItemFlags& flags,
                     const TransferScratch& s, const Detail& source, int64_t first, int64_t last) {
    for (int64_t x = first; x < last; ++x) {
        const VertexHit& hit = s.hits[x];
        if (hit.primitive < 0) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(hit.primitive);
        const int32_t t = info.vertexCount;
        const PrimShape shape = primShape(t, info.closed);
        int32_t dominant = 0;
        double most = vertexWeight(shape, t, hit, 0);
        for (int32_t i = 1; i < t; ++i) {
            const double w = vertexWeight(shape, t, hit, i);
            // The strict comparison leaves ties with the lowest vertex: at the middle of a quad
            // all four weights are 0.25 and vertex 0 is dominant.
            if (w > most) {
                most = w;
                dominant = i;
            }
        }
        const double b = s.vertexBlend[x];
        const bool partial = b < 1 && flags.sameLayout;
        for (int64_t c = 0; c < flags.tupleSize; ++c) {
            if (flags.kind == Kind::String) {
                to.set(x, c, from.get(info.start + dominant, c));
            } else if (flags.kind == Kind::Integer) {
                const T v = from.get(info.start + dominant, c);
                to.set(x, c, partial ? blendInteger(v, to.get(x, c), b) : v);
            } else {
                double v = 0;
                for (int32_t i = 0; i < t; ++i) {
                    const double w = vertexWeight(shape, t, hit, i);
                    // Skipping zero weights saves reads and keeps an infinity or NaN on an
                    // uninvolved vertex out of the sum, as 0 times either is NaN.
                    if (w != 0) {
                        v += w * static_cast<double>(from.get(info.start + i, c));
                    }
                }
                if (partial) {
                    const double old = static_cast<double>(to.get(x, c));
                    v = (v - old) * b + old;
                }
                to.set(x, c, static_cast<T>(v));
            }
        }
    }
}

// The destination attribute of the item, with the layout of from; sets
// sameLayout when it already had it.
Attribute* prepareDestination(Detail& dest, const TransferItem& item, const Attribute& from,
                              bool& sameLayout) {
    const Attribute* old = dest.findAttribute(item.owner, item.name);
    sameLayout = old && old->storage == from.storage && old->tupleSize == from.tupleSize;
    // A missing attribute counts as a different layout, so the same name on the other owner is
    // dropped even when nothing is replaced here.
    if (!sameLayout) {
        if (item.owner == AttributeOwner::Point) {
            dest.attributes(AttributeOwner::Vertex).remove(item.name);
        } else if (item.owner == AttributeOwner::Vertex && item.name != "P") {
            dest.attributes(AttributeOwner::Point).remove(item.name);
        }
    }
    TrackedVector<double> defaults;
    // Strings have no numeric defaults, so the list stays empty and a null pointer is passed
    // below.
    if (from.storage != Storage::String) {
        interp_detail::defaultsOf(from, defaults);
    }
    // A mismatching attribute (never point "P") is replaced by one holding the defaults.
    Attribute* to = dest.addAttribute(item.owner, item.name, from.storage, from.tupleSize, from.typeInfo,
                                      defaults.empty() ? nullptr : defaults.data());
    if (from.storage == Storage::String) {
        for (const int32_t id : from.stringIds) {
            // The kernels copy raw ids, so the destination must hold them all beforehand. The
            // insertion succeeds only for an id not yet in the set, which gives each id one
            // reference however often it is used.
            if (to->stringIds.insert(id).second) {
                to->strings->addRef(id);
            }
        }
    }
    return to;
}

}  // namespace

void writeTransferItem(const Detail& source, Detail& dest, const TransferItem& item,
                       const TransferScratch& s) {
    const Attribute* from = source.findAttribute(item.owner, item.name);
    if (!from) {
        return;
    }
    ItemFlags flags{kindOf(from->storage), from->tupleSize, false};
    Attribute* to = prepareDestination(dest, item, *from, flags.sameLayout);
    // Limits the loops to components both sides have: with 4 in the source and 3 in the
    // destination, components 0 to 2 are written.
    flags.tupleSize = std::min(flags.tupleSize, to->tupleSize);
    std::visit(
        [&](const auto& in) {
            using Store = std::decay_t<decltype(in)>;
            // Both attributes must hold the same store type, otherwise std::get throws.
            Store& out = std::get<Store>(to->values);
            switch (item.owner) {
                case AttributeOwner::Point:
                case AttributeOwner::Primitive: {
                    const TransferSamples& samples =
                        item.owner == AttributeOwner::Point ? s.pointSamples : s.primitiveSamples;
                    parallelForPages(dest.attributes(item.owner).elementCount,
                                     [&](int64_t first, int64_t last) {
                                         applyElementSamples(in, out, flags, samples, first, last);
                                     });
                    break;
                }
                case AttributeOwner::Vertex:
                    parallelForPages(dest.vertexCount(), [&](int64_t first, int64_t last) {
                        applyVertexHits(in, out, flags, s, source, first, last);
                    });
                    break;
                case AttributeOwner::Detail:
                    // Detail attributes have a single element, and its value replaces the old one
                    // without blending.
                    for (int64_t c = 0; c < flags.tupleSize; ++c) {
                        out.set(0, c, in.get(0, c));
                    }
                    break;
            }
        },
        from->values);
}

}  // namespace zv::geo::attributes
