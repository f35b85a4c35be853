/*
 * Adds attributes to an owner's set or changes their storage and tuple size. Both entry points
 * hand back a matching attribute with only its type info updated, and leave "P" in the first set
 * untouched. On a mismatch addAttribute drops the old values, while changeAttribute builds a
 * replacement, copies over what the two layouts share and swaps it into the old slot.
 */
#include <algorithm>

#include "core/detail.h"

namespace zv::geo {

namespace {

// Copies the first c components of every element from one numeric
// attribute into another, converting through double.
void convertNumeric(const Attribute& from, Attribute& to, int64_t count, int64_t c) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // The visit sits outside the loops, so the types are resolved once per range and not per
        // component.
        std::visit(
            [&](const auto& source, auto& target) {
                using T = typename std::decay_t<decltype(target)>::ValueType;
                for (int64_t e = first; e < last; ++e) {
                    for (int64_t k = 0; k < c; ++k) {
                        target.set(e, k, fromDouble<T>(static_cast<double>(source.get(e, k))));
                    }
                }
            },
            from.values, to.values);
    });
}

// Copies the first c string ids of every element, taking one reference on
// each id that is new to the target.
void copyStrings(const Attribute& from, Attribute& to, int64_t count, int64_t c) {
    for (int32_t id : from.stringIds) {
        if (to.stringIds.insert(id).second && to.strings) {
            to.strings->addRef(id);
        }
    }
    // std::get throws unless both attributes hold the first alternative, so callers must pass
    // string storage on both sides.
    const auto& source = std::get<0>(from.values);
    auto& target = std::get<0>(to.values);
    parallelForPages(count, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            for (int64_t k = 0; k < c; ++k) {
                target.set(e, k, source.get(e, k));
            }
        }
    });
}

}  // namespace

Attribute* Detail::addAttribute(AttributeOwner owner, std::string_view name, Storage storage,
                                int64_t tupleSize, int32_t typeInfo, const double* defaults) {
    AttributeSet& set = attributes(owner);
    if (Attribute* old = set.find(name)) {
        if (&set == &attributeSets[0] && name == "P") {
            return old;
        }
        // The existing values stay and the defaults passed in are ignored.
        if (old->storage == storage && old->tupleSize == tupleSize) {
            old->typeInfo = typeInfo;
            return old;
        }
        set.remove(name);
    }
    return set.create(name, storage, std::max<int64_t>(tupleSize, 1), typeInfo, defaults);
}

Attribute* Detail::changeAttribute(AttributeOwner owner, std::string_view name, Storage storage,
                                   int64_t tupleSize, int32_t typeInfo, const double* defaults) {
    tupleSize = std::max<int64_t>(tupleSize, 1);
    AttributeSet& set = attributes(owner);
    Attribute* old = set.find(name);
    if (!old) {
        return set.create(name, storage, tupleSize, typeInfo, defaults);
    }
    if (&set == &attributeSets[0] && name == "P") {
        return old;
    }
    if (old->storage == storage && old->tupleSize == tupleSize) {
        old->typeInfo = typeInfo;
        return old;
    }
    TrackedPtr<Attribute> fresh =
        makeTracked<Attribute>(set.strings, name, storage, tupleSize, typeInfo, set.elementCount, defaults);
    // Going from 3 components to 4 copies 3 and leaves the fourth as built from the defaults;
    // going from 4 to 2 copies 2.
    const int64_t shared = std::min(old->tupleSize, tupleSize);
    const bool oldIsString = old->storage == Storage::String;
    const bool newIsString = storage == Storage::String;
    // Between string and numeric storage neither branch runs, so the new attribute keeps its
    // defaults.
    if (!oldIsString && !newIsString) {
        convertNumeric(*old, *fresh, set.elementCount, shared);
    } else if (oldIsString && newIsString) {
        copyStrings(*old, *fresh, set.elementCount, shared);
    }
    TrackedPtr<Attribute>& slot = set.live[static_cast<std::size_t>(set.indexOf(old->nameId))];
    // The slot keeps its place in the live list; fresh now holds the old attribute, so callers
    // must go on with the returned pointer.
    slot.swap(fresh);
    return slot.get();
}

}  // namespace zv::geo
