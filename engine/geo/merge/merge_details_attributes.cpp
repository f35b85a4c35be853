/*
 * Settles which attributes the target needs for one more source, then copies that source's values.
 * The first steps change only owners, storage and tuple sizes and work on the target's existing
 * elements; copyAttributeValues runs once the counts are raised and fills the new tail. Ids are
 * turned into names before attributes are matched, and a string attribute never exchanges values
 * with a numeric one.
 */
#include <algorithm>

#include "core/attribute_match.h"
#include "core/strings_table.h"
#include "geo/merge/merge_details_internal.h"

namespace zv::merge_detail {

namespace {

using geo::AttributeOwner;
using geo::Storage;

// The order matches the indices of the arrays in Append, so kOwners[o] goes with offsets[o],
// counts[o] and totals[o].
constexpr AttributeOwner kOwners[4] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                       AttributeOwner::Primitive, AttributeOwner::Detail};

bool isString(const geo::Attribute& a) {
    return a.storage == Storage::String;
}

bool isFloating(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// When exactly one side is floating-point its storage wins, else the larger.
Storage mergedStorage(Storage target, Storage source) {
    if (isFloating(target) != isFloating(source)) {
        return isFloating(target) ? target : source;
    }
    // The larger is the enumerator declared later. Strings meet only strings here, since
    // uniteAttributes skips mixed pairs before asking.
    return std::max(target, source);
}

// Moves the target's attribute of the name from owner `from` to owner `to`,
// whose values come through map, keeping the storage, tuple size, type info
// and defaults of like (the source's attribute on `to`).
void moveOwner(geo::Detail& target, const TrackedString& name, const geo::Attribute& like,
               AttributeOwner from, AttributeOwner to, const IndexMap& map) {
    const geo::Attribute* old = target.attributes(from).find(name);
    const int64_t tuple = std::max<int64_t>(like.tupleSize, 1);
    TrackedVector<double> defaults;
    paddedDefaults(like, tuple, defaults);
    geo::Attribute* moved = target.attributes(to).create(name, like.storage, tuple, like.typeInfo,
                                                         isString(like) ? nullptr : defaults.data());
    // Between a string and a numeric attribute nothing is carried over, and the old values go with
    // the removal below.
    if (isString(*old) == isString(*moved)) {
        if (isString(*moved)) {
            // The references are taken before the ids themselves are written.
            mergeStringIds(*moved, *old);
        }
        // The counts are not raised yet, so this covers exactly the elements merged so far.
        const int64_t count = target.attributes(to).elementCount;
        copyValues(*moved, *old, 0, count, count, defaults, map);
    }
    // Removed last, because copyValues still reads from old.
    target.attributes(from).remove(name);
}

// Whether the source's attribute of `owner` should move the target's
// attribute of the same name from `other` to `owner`.
bool movesOwner(const geo::Detail& target, const geo::Detail& source, const TrackedString& name,
                AttributeOwner owner, AttributeOwner other) {
    // Moves only a name the target has on the other owner alone and the source does not have
    // there. If the source has "Cd" on both points and vertices, the target's point "Cd" stays and
    // uniteAttributes adds the vertex one.
    return name != "P" && target.attributes(other).find(name) && !target.attributes(owner).find(name) &&
           !source.attributes(other).find(name);
}

}  // namespace

// Each vertex takes the value of its point, so nothing is lost: a value of 5 on a point used by
// vertices 2 and 7 ends up on both.
void promoteToVertices(geo::Detail& target, const geo::Detail& source) {
    TrackedString name;
    for (const TrackedPtr<geo::Attribute>& a : source.attributes(AttributeOwner::Vertex).live) {
        if (!nameOf(target, a->nameId, name) ||
            !movesOwner(target, source, name, AttributeOwner::Vertex, AttributeOwner::Point)) {
            continue;
        }
        moveOwner(target, name, *a, AttributeOwner::Point, AttributeOwner::Vertex,
                  IndexMap{MapKind::VertexToPoint, &target});
    }
}

// A point keeps the value of just one of its vertices, the lowest numbered; the values of its
// other vertices are dropped.
void demoteToPoints(geo::Detail& target, const geo::Detail& source) {
    TrackedString name;
    TrackedVector<int32_t> firstVertex;
    for (const TrackedPtr<geo::Attribute>& a : source.attributes(AttributeOwner::Point).live) {
        if (!nameOf(target, a->nameId, name) ||
            !movesOwner(target, source, name, AttributeOwner::Point, AttributeOwner::Vertex)) {
            continue;
        }
        const int64_t points = target.pointCount();
        firstVertex.assign(static_cast<std::size_t>(points), -1);
        // Walking down lets the lowest vertex write last: for a point used by vertices 2, 5 and 9
        // the entry becomes 9, then 5, then 2. A point without vertices stays at -1 and gets the
        // defaults. The index fits in 32 bits because mergeDetails has already refused larger
        // vertex totals.
        for (int64_t v = target.vertexCount() - 1; v >= 0; --v) {
            const long long p = target.vertexPoint.get(v, 0);
            if (p >= 0 && p < points) {
                firstVertex[static_cast<std::size_t>(p)] = static_cast<int32_t>(v);
            }
        }
        IndexMap map{MapKind::PointToFirstVertex};
        map.firstVertex = &firstVertex;
        moveOwner(target, name, *a, AttributeOwner::Vertex, AttributeOwner::Point, map);
    }
}

void uniteAttributes(geo::Detail& target, const geo::Detail& source) {
    TrackedString name;
    TrackedVector<double> defaults;
    for (const AttributeOwner owner : kOwners) {
        for (const TrackedPtr<geo::Attribute>& a : source.attributes(owner).live) {
            if (!nameOf(target, a->nameId, name)) {
                continue;
            }
            geo::AttributeSet& set = target.attributes(owner);
            const geo::Attribute* existing = set.find(name);
            if (!existing) {
                const int64_t tuple = std::max<int64_t>(a->tupleSize, 1);
                paddedDefaults(*a, tuple, defaults);
                // Created with the source's defaults, as the target has none of its own for this
                // name.
                set.create(name, a->storage, tuple, a->typeInfo, isString(*a) ? nullptr : defaults.data());
                continue;
            }
            // On a clash of string and number the target's attribute stays as it is, and
            // copyAttributeValues passes over the same pair.
            if (isString(*existing) != isString(*a)) {
                continue;
            }
            const Storage storage = mergedStorage(existing->storage, a->storage);
            // Storage and tuple size widen independently and never shrink. A target of 3
            // components meeting a source of 4 gets 4, and defaults of 1, 2, 3 are padded to 1, 2,
            // 3, 3.
            const int64_t tuple = std::max(existing->tupleSize, a->tupleSize);
            if (storage == existing->storage && existing->tupleSize >= a->tupleSize) {
                continue;
            }
            paddedDefaults(*existing, std::max<int64_t>(tuple, 1), defaults);
            target.changeAttribute(owner, name, storage, tuple, existing->typeInfo,
                                   isString(*existing) ? nullptr : defaults.data());
        }
    }
}

// Names are looked up in the set's own table, so a set without one adds nothing.
void addDetailNames(const geo::Detail& source, NameSet& names) {
    const geo::AttributeSet& set = source.attributes(AttributeOwner::Detail);
    TrackedString name;
    for (const TrackedPtr<geo::Attribute>& a : set.live) {
        if (set.strings && set.strings->get(a->nameId, name)) {
            names.insert(name);
        }
    }
}

void copyAttributeValues(geo::Detail& target, const Append& append, const Sources& sources) {
    const geo::Detail& source = *append.source;
    TrackedString name;
    TrackedVector<double> defaults;
    for (int o = 0; o < 4; ++o) {
        const AttributeOwner owner = kOwners[o];
        for (const TrackedPtr<geo::Attribute>& a : target.attributes(owner).live) {
            if (!nameOf(target, a->nameId, name)) {
                continue;
            }
            const geo::Attribute* from = source.attributes(owner).find(name);
            if (!from || isString(*from) != isString(*a)) {
                continue;
            }
            // All sources share the single detail element, so the first source that has the name
            // decides its value and later ones must not overwrite it.
            if (owner == AttributeOwner::Detail && sources.earlierDetailNames.count(name) != 0) {
                continue;
            }
            geo::interp_detail::defaultsOf(*a, defaults);
            if (isString(*a)) {
                mergeStringIds(*a, *from);
            }
            IndexMap map{MapKind::Append};
            // With an offset of 100, target element 103 reads source element 3.
            map.offset = append.offsets[o];
            copyValues(*a, *from, append.offsets[o], append.counts[o], append.totals[o], defaults, map);
        }
    }
}

}  // namespace zv::merge_detail
