/*
 * Carries attributes and groups of the collision geometry over to the points that hit it. Each hit
 * is turned into a list of source elements with weights, which depends on the class the source
 * belongs to; real values are blended by those weights, while integers, strings and group
 * membership come from the heaviest element alone. The results always land in point attributes and
 * point groups, whichever class they came from. The scratch data must already hold the hits, the
 * corner tables and the collision geometry. Points without a hit keep their attribute values, but
 * a processed one loses its membership in the imported groups.
 */
#include "geo/ray/hit_import.h"

#include <string>
#include <variant>

#include "core/attribute_match.h"
#include "core/cook_stop_work.h"
#include "core/name_pattern.h"
#include "core/valid_name.h"
#include "geo/ray/corner_weights.h"
#include "geo/ray/point_pages.h"

namespace zv::geo::ray {

namespace {

// The processed flag is tested first, so the hit number is read only for points that were handled;
// a negative number is a miss.
bool hasHit(const Scratch& s, int64_t k) {
    return s.processed[static_cast<size_t>(k)] != 0 && s.hitPrim[static_cast<size_t>(k)] >= 0;
}

// The first element of largest weight.
int64_t heaviest(const TrackedVector<int64_t>& elements, const TrackedVector<double>& weights, int m) {
    // The strict comparison lets the earliest element win a tie: at the centre of a quad all four
    // weights are 0.25 and the first corner is taken.
    int best = 0;
    for (int j = 1; j < m; ++j) {
        if (weights[static_cast<size_t>(j)] > weights[static_cast<size_t>(best)]) {
            best = j;
        }
    }
    return elements[static_cast<size_t>(best)];
}

bool isReal(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// The name of an attribute or group; false when its id has no text.
bool nameOf(const StringsTable* strings, int32_t id, std::string& name) {
    return strings != nullptr && strings->get(id, name);
}

// Works through the points one by one, since each string goes into the one destination attribute.
// Text is looked up and added anew because an index is only meaningful with the string table of
// its own attribute.
void importStrings(Attribute& dest, const Attribute& source, AttributeOwner owner, bool zero,
                   const Scratch& scratch, int64_t pointCount, const CookStop& stop) {
    const Detail& collision = *scratch.collisionGeometry;
    auto& store = std::get<PageAttribute<int>>(dest.values);
    const auto& from = std::get<PageAttribute<int>>(source.values);
    TrackedVector<int64_t> elements;
    TrackedVector<double> weights;
    std::string text;
    for (int64_t k = 0; k < pointCount; ++k) {
        checkStretch(stop, k);
        if (!hasHit(scratch, k)) {
            continue;
        }
        const int m = hitWeights(scratch, collision, k, owner, elements, weights);
        const int64_t e = heaviest(elements, weights, m);
        for (int64_t l = 0; l < dest.tupleSize; ++l) {
            // Cleared for each component, so that zeroing or a source without strings stores empty
            // text and not the previous point's.
            text.clear();
            if (!zero && source.strings != nullptr) {
                source.strings->get(from.get(e, l), text);
            }
            store.set(k, l, dest.strings != nullptr ? dest.addString(text) : -1);
        }
    }
}

}  // namespace

// Fills elements and weights and returns how many there are. The elements are numbered in the
// owner's own class, so they can index its attributes and groups directly. Call it only for a
// point with a hit, since the hit number is used as an index unchecked.
int hitWeights(const Scratch& scratch, const Detail& collision, int64_t k, AttributeOwner owner,
               TrackedVector<int64_t>& elements, TrackedVector<double>& weights) {
    const int32_t i = scratch.hitPrim[static_cast<size_t>(k)];
    if (owner == AttributeOwner::Primitive || owner == AttributeOwner::Detail) {
        // The hit number counts within the scratch's own list, so prims translates it to the
        // collision's primitive number. The detail class has the single element 0.
        elements.assign(1, owner == AttributeOwner::Primitive ? scratch.prims[static_cast<size_t>(i)] : 0);
        weights.assign(1, 1.0);
        return 1;
    }
    // Corner starts are cumulative, so the next start minus this one is the corner count: starts 4
    // and 7 mean corners 4, 5 and 6. The table therefore needs one entry past the last primitive.
    const int32_t first = scratch.cornerStart[static_cast<size_t>(i)];
    const int n = scratch.cornerStart[static_cast<size_t>(i) + 1] - first;
    elements.resize(static_cast<size_t>(n));
    weights.resize(static_cast<size_t>(n));
    const auto& uv = scratch.hitUV[static_cast<size_t>(k)];
    cornerWeights(n, uv[0], uv[1], weights.data());
    for (int j = 0; j < n; ++j) {
        const int64_t vertex = scratch.cornerVertices[static_cast<size_t>(first + j)];
        // Point data is reached through the vertex's point, so corners sharing a point yield the
        // same element.
        elements[static_cast<size_t>(j)] =
            owner == AttributeOwner::Vertex ? vertex : collision.vertexPoint.get(vertex, 0);
    }
    return n;
}

// Converts between any pair of stored types, as both variants are visited and each value is cast
// to the destination's type.
void importNumeric(Attribute& dest, const Attribute& source, AttributeOwner owner, bool zero,
                   const Scratch& scratch, int64_t pointCount) {
    const Detail& collision = *scratch.collisionGeometry;
    const bool real = isReal(source.storage);
    std::visit(
        [&](auto& store, const auto& from) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            // The shorter tuple sets the limit: a 3-component source writes components 0 to 2 of a
            // 4-component destination and leaves the last alone.
            const int64_t t = std::min<int64_t>(store.tupleSize(), source.tupleSize);
            writePointPages(store, pointCount, [&](int64_t first, int64_t last) {
                // The buffers belong to the range, so ranges share no working state.
                TrackedVector<int64_t> elements;
                TrackedVector<double> weights;
                for (int64_t k = first; k < last; ++k) {
                    if (!hasHit(scratch, k)) {
                        continue;
                    }
                    // Fetched only after the hit test, so a point without a hit is not touched.
                    T* tuple = privateTuple(store, k);
                    if (zero) {
                        std::fill(tuple, tuple + t, T{});
                        continue;
                    }
                    const int m = hitWeights(scratch, collision, k, owner, elements, weights);
                    // Whole numbers are copied, not blended: a mix of ids 3 and 8 would name
                    // neither.
                    if (!real) {
                        const int64_t e = heaviest(elements, weights, m);
                        for (int64_t c = 0; c < t; ++c) {
                            tuple[c] = static_cast<T>(from.get(e, c));
                        }
                        continue;
                    }
                    for (int64_t c = 0; c < t; ++c) {
                        double sum = 0;
                        for (int j = 0; j < m; ++j) {
                            // A triangle hit at u = 0.2, v = 0.3 weighs its corners 0.5, 0.2 and
                            // 0.3, so values 10, 20 and 30 give 5 + 4 + 9 = 18.
                            sum += weights[static_cast<size_t>(j)] *
                                   static_cast<double>(from.get(elements[static_cast<size_t>(j)], c));
                        }
                        tuple[c] = static_cast<T>(sum);
                    }
                }
            });
        },
        dest.values, source.values);
}

// Classes are taken in order, so when two of them supply the same name to one destination, the
// later one overwrites the earlier at the hits.
void importAttributes(Detail& out, const Scratch& scratch, const ImportPatterns& patterns,
                      const CookStop& stop) {
    const Detail& collision = *scratch.collisionGeometry;
    const StringsTable* strings = collision.strings();
    // Names are stored as ids into this table; without it no pattern could match.
    if (strings == nullptr) {
        return;
    }
    const int64_t n = out.pointCount();
    TrackedVector<double> defaults;
    std::string name;
    for (int cls = 0; cls < 4; ++cls) {
        const auto owner = static_cast<AttributeOwner>(cls);
        const TrackedString& pattern = patterns.attributes[cls];
        const AttributeSet& set = collision.attributes(owner);
        if (pattern.empty() || set.live.empty()) {
            continue;
        }
        // With a vertex pattern set, point attributes that aren't real are written as zero or
        // empty text at the hits, while real ones are still blended.
        const bool zeroBase = owner == AttributeOwner::Point && patterns.vertexPattern;
        for (const auto& source : set.live) {
            if (!nameOf(strings, source->nameId, name) || name == "P" ||
                !matchAttribPattern(pattern, name, false)) {
                continue;
            }
            interp_detail::defaultsOf(*source, defaults);
            Attribute* dest =
                interp_detail::matchAttribute(out, AttributeOwner::Point, name, *source, defaults);
            // Only this attribute is skipped; the others are still imported.
            if (dest == nullptr) {
                continue;
            }
            const bool zero = zeroBase && !isReal(source->storage);
            if (source->storage == Storage::String) {
                importStrings(*dest, *source, owner, zero, scratch, n, stop);
            } else {
                importNumeric(*dest, *source, owner, zero, scratch, n);
            }
        }
    }
}

// Sets membership both ways, adding and removing, so an existing group of the same name is updated
// in place. If several classes supply one name, the last decides for the processed points.
void importGroups(Detail& out, const Scratch& scratch, const ImportPatterns& patterns, const CookStop& stop) {
    const Detail& collision = *scratch.collisionGeometry;
    const StringsTable* strings = collision.strings();
    const int64_t n = out.pointCount();
    TrackedVector<int64_t> elements;
    TrackedVector<double> weights;
    std::string name;
    for (int cls = 0; cls < 3; ++cls) {
        const auto owner = static_cast<AttributeOwner>(cls);
        const TrackedString& pattern = patterns.groups[cls];
        const GroupTable& table = collision.groupTables[static_cast<size_t>(cls)];
        if (pattern.empty() || table.live.empty()) {
            continue;
        }
        // Under a vertex pattern, point groups make no members: every processed point is taken out
        // of the matching group, hit or not.
        const bool removal = owner == AttributeOwner::Point && patterns.vertexPattern;
        for (const auto& source : table.live) {
            if (strings == nullptr || source->internal || !nameOf(strings, source->nameId, name) ||
                !matchAttribPattern(pattern, name, false) || !isValidName(name)) {
                continue;
            }
            ElementGroup* dest = out.groupTables[0].find(name);
            if (dest == nullptr) {
                dest = out.addGroup(AttributeOwner::Point, name, false, false);
            }
            if (dest == nullptr) {
                continue;
            }
            for (int64_t k = 0; k < n; ++k) {
                checkStretch(stop, k);
                // Points that were not processed keep the membership they had.
                if (scratch.processed[static_cast<size_t>(k)] == 0) {
                    continue;
                }
                bool member = false;
                if (hasHit(scratch, k) && !removal) {
                    const int m = hitWeights(scratch, collision, k, owner, elements, weights);
                    // Membership can't be blended, so the heaviest element decides.
                    member = source->contains(heaviest(elements, weights, m));
                }
                // The group is changed only where the membership differs.
                if (member && !dest->contains(k)) {
                    dest->add(k);
                } else if (!member && dest->contains(k)) {
                    dest->remove(k);
                }
            }
        }
    }
}

}  // namespace zv::geo::ray
