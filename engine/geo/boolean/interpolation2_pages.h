/*
 * Fills output attributes and groups from two inputs in two passes over the names: first A's, then
 * those that only B has, so a shared name is not written twice. For each name the output container
 * is matched or made anew, then every element's SourcePair is fetched and turned into a value.
 * Floating-point values blend both sides, integers and strings pick one source, and groups ask the
 * deciding side. Numeric pages are written in parallel, whereas strings run one by one because
 * they add to the output's string table as they go.
 */
#pragma once

// Definitions of the two-input interpolation templates of interpolation2.h:
// the page-parallel numeric write, the string copy and the group fill.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/attribute_match.h"
#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/interpolation_pages.h"
#include "core/type_info.h"
#include "geo/boolean/interpolation2.h"

namespace zv::geo::boolean::detail {

// One input's attribute, null when that input lacks it.
struct Side {
    const Attribute* attribute = nullptr;
    int64_t tupleSize = 0;
};

// A missing attribute gets width 0, so a component test against tupleSize fails for it.
inline Side sideOf(const Attribute* attribute) {
    return {attribute, attribute ? attribute->tupleSize : 0};
}

// The side whose values an element takes where values are picked: 0 for A,
// 1 for B, -1 for none.
inline int pickedSide(const SourcePair& p, bool hasA, bool hasB) {
    // A wins the tie at weightA 0.5. At 0.4 B is taken, unless B lacks the attribute or has no
    // sources there, in which case A still supplies the value.
    if (hasA && usedSources(p.a) > 0 && (p.weightA >= 0.5f || !hasB || usedSources(p.b) == 0)) {
        return 0;
    }
    return hasB && usedSources(p.b) > 0 ? 1 : -1;
}

// The side whose group decides an element's membership.
inline int decidingSide(const SourcePair& p) {
    // Unlike pickedSide, this does not ask whether the side has the group at all. With sources on
    // both sides, weightA 0.7 and a group found only in B, A decides and the element stays out.
    return usedSources(p.a) > 0 && (p.weightA >= 0.5f || usedSources(p.b) == 0) ? 0 : 1;
}

// Hands the component to pickedValue in its stored type rather than through double, which cannot
// hold every 64-bit integer: 2^53 + 1 would become 2^53.
template <PageValue D>
D storedAs(const Attribute& attribute, int64_t element, int64_t component) {
    return std::visit([&](const auto& store) { return pickedValue<D>(store.get(element, component)); },
                      attribute.values);
}

// Sum of weight times value over the sources, in double.
inline double blended(const Attribute& attribute, const ElementSource& s, int64_t component) {
    const int32_t count = usedSources(s);
    return std::visit(
        [&](const auto& store) {
            // The weights are used as given, without dividing by their sum: values 2 and 6 at
            // weights 0.25 and 0.75 give 0.5 + 4.5 = 5.
            double sum = 0.0;
            for (int32_t k = 0; k < count; ++k) {
                sum += static_cast<double>(s.weights[k]) *
                       static_cast<double>(store.get(s.indices[k], component));
            }
            return sum;
        },
        attribute.values);
}

struct NumericPlan {
    Side a;
    Side b;
    int64_t tupleSize = 0;
    // Borrowed from the caller, who must keep it alive until the write ends; it is indexed by
    // component and needs tupleSize entries.
    const TrackedVector<double>* defaults = nullptr;
    // While this is false the flip bits of a SourcePair have no effect.
    bool negateNormals = false;
    // Detail values of an attribute that only B has stay B's.
    bool ignoreWeightA = false;
};

// Computes w * A + (1 - w) * B for each component, with the default standing in for a side that
// cannot supply one. With two source points on A and one on B, w is 2/3, so values 3 and 6 give 2
// + 2 = 4. If B lacks the attribute and the default is 0, the result is 2.
template <PageValue D>
void blendElement(const NumericPlan& plan, const SourcePair& p, D* out) {
    const float w = plan.ignoreWeightA ? 0.0f : p.weightA;
    const double signA = plan.negateNormals && (p.flipBits & 1) ? -1.0 : 1.0;
    const double signB = plan.negateNormals && (p.flipBits & 2) ? -1.0 : 1.0;
    const bool fromA = plan.a.attribute && usedSources(p.a) > 0;
    const bool fromB = plan.b.attribute && usedSources(p.b) > 0;
    for (int64_t c = 0; c < plan.tupleSize; ++c) {
        const double fallback = (*plan.defaults)[static_cast<std::size_t>(c)];
        double value = 0.0;
        // A side without a share is not read, so an infinite or NaN value there cannot leak in
        // through a multiplication by zero.
        if (w > 0) {
            const double va = fromA && c < plan.a.tupleSize ? blended(*plan.a.attribute, p.a, c) : fallback;
            value = signA * static_cast<double>(w) * va;
        }
        if (w < 1) {
            // The output has A's width whenever A has the attribute, so B may be narrower: with
            // widths 3 and 2, component 2 blends A's value with the default.
            const double vb = fromB && c < plan.b.tupleSize ? blended(*plan.b.attribute, p.b, c) : fallback;
            value += signB * (1.0 - static_cast<double>(w)) * vb;
        }
        out[c] = static_cast<D>(value);
    }
}

// Integers are not averaged across sources: one source element supplies the whole tuple, and
// components beyond its width take the fallback. If neither side is usable, the entire tuple is
// the fallback.
template <PageValue D>
void pickElement(const NumericPlan& plan, const SourcePair& p, const TrackedVector<D>& fallback, D* out) {
    const int side = pickedSide(p, plan.a.attribute != nullptr, plan.b.attribute != nullptr);
    if (side < 0) {
        std::copy(fallback.begin(), fallback.end(), out);
        return;
    }
    const Side& from = side == 0 ? plan.a : plan.b;
    const ElementSource& s = side == 0 ? p.a : p.b;
    const int64_t element = s.indices[chosenSource(s, false)];
    for (int64_t c = 0; c < plan.tupleSize; ++c) {
        out[c] = c < from.tupleSize ? storedAs<D>(*from.attribute, element, c)
                                    : fallback[static_cast<std::size_t>(c)];
    }
}

// Elements [0, n) of a numeric output attribute, page by page in parallel.
template <PageValue D, class SourceOf>
void writeNumeric2(PageAttribute<D>& to, const NumericPlan& plan, int64_t n, const SourceOf& sourceOf) {
    // Converted from double once, before the parallel part, so the page workers only read it.
    TrackedVector<D> fallback(static_cast<std::size_t>(plan.tupleSize));
    for (int64_t c = 0; c < plan.tupleSize; ++c) {
        fallback[static_cast<std::size_t>(c)] = fromDouble<D>((*plan.defaults)[static_cast<std::size_t>(c)]);
    }
    const int64_t t = plan.tupleSize;
    parallelForPages(n, [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, D* values) {
            for (int64_t i = b; i < e; ++i) {
                // values starts at the page, not at element 0, so the index is first reduced to
                // its place within the page and then scaled by the tuple size.
                D* out = values + (i & kPageMask) * t;
                const SourcePair p = sourceOf(i);
                if constexpr (std::is_floating_point_v<D>) {
                    blendElement(plan, p, out);
                } else {
                    pickElement(plan, p, fallback, out);
                }
            }
        });
    });
}

// Elements [0, n) of a string output attribute, one after another: each
// component takes the text of the picked source, or the empty text.
template <class SourceOf>
void copyStrings2(Attribute& to, const Side& a, const Side& b, int64_t n, const SourceOf& sourceOf,
                  const CookStop& stop) {
    // String attributes keep integer ids in the first alternative of the variant; the text itself
    // lives in a strings table.
    PageAttribute<int>& store = std::get<0>(to.values);
    const int64_t t = to.tupleSize;
    // A count beyond the store is cut here, so the loop does not set elements past its end.
    n = std::min(n, store.size());
    // Output id per side and source id: each text is looked up once.
    std::unordered_map<int64_t, int32_t, std::hash<int64_t>, std::equal_to<int64_t>,
                       TrackingAllocator<std::pair<const int64_t, int32_t>>>
        mapped;
    TrackedString text;
    const int32_t empty = n > 0 ? to.addString({}) : StringsTable::INVALID_HANDLE;
    for (int64_t i = 0; i < n; ++i) {
        checkStretch(stop, i);
        const SourcePair p = sourceOf(i);
        const int side = pickedSide(p, a.attribute != nullptr, b.attribute != nullptr);
        const Side* from = side == 0 ? &a : (side == 1 ? &b : nullptr);
        const ElementSource& s = side == 0 ? p.a : p.b;
        const int64_t element = from ? s.indices[chosenSource(s, false)] : -1;
        for (int64_t c = 0; c < t; ++c) {
            int32_t id = empty;
            if (from && c < from->tupleSize && from->attribute->strings) {
                const int32_t sourceId = std::get<0>(from->attribute->values).get(element, c);
                // The side fills the high half because the same id may stand for different texts
                // in A and B. Id 5 gives key 5 for A and 2^32 + 5 for B; the unsigned cast keeps a
                // negative id from spilling into the side bits.
                const int64_t key = (static_cast<int64_t>(side) << 32) | static_cast<uint32_t>(sourceId);
                // Seeding the entry with the empty text's id means a failed lookup is remembered
                // as well and not tried again.
                auto [it, fresh] = mapped.try_emplace(key, empty);
                if (fresh) {
                    text.clear();
                    if (from->attribute->strings->get(sourceId, text)) {
                        it->second = to.addString(text);
                    }
                }
                id = it->second;
            }
            store.set(i, c, id);
        }
    }
}

inline bool isMember(const SourcePair& p, const ElementGroup* a, const ElementGroup* b) {
    const bool sideA = decidingSide(p) == 0;
    const ElementGroup* group = sideA ? a : b;
    return group && interp_detail::isMemberBySources(sideA ? p.a : p.b, group->bits);
}

// The output attribute of the name shaped like model, filled from both sides.
template <class SourceOf>
void transferAttribute(Detail& destination, AttributeOwner owner, std::string_view name,
                       const Attribute& model, const Attribute* a, const Attribute* b, int64_t n,
                       const SourceOf& sourceOf, bool correctNormals, const CookStop& stop) {
    TrackedVector<double> defaults;
    interp_detail::defaultsOf(model, defaults);
    Attribute* to = interp_detail::matchAttribute(destination, owner, name, model, defaults);
    // The writers below index defaults and components by the model's width, so an output attribute
    // that is missing or of another width is left alone.
    if (!to || to->tupleSize != model.tupleSize) {
        return;
    }
    if (to->storage == Storage::String) {
        copyStrings2(*to, sideOf(a), sideOf(b), n, sourceOf, stop);
        return;
    }
    NumericPlan plan;
    plan.a = sideOf(a);
    plan.b = sideOf(b);
    plan.tupleSize = model.tupleSize;
    plan.defaults = &defaults;
    plan.negateNormals = correctNormals && model.typeInfo == kTypeInfoNormal;
    // The detail element comes with weightA 1, so without this an attribute that only B has would
    // receive its default instead of B's value.
    plan.ignoreWeightA = owner == AttributeOwner::Detail && !a;
    std::visit([&](auto& store) { writeNumeric2(store, plan, n, sourceOf); }, to->values);
}

// The group step: the output group made anew, unordered, and filled.
template <class SourceOf>
void transferGroup(Detail& destination, AttributeOwner owner, std::string_view name, const ElementGroup* a,
                   const ElementGroup* b, bool internal, int64_t n, const SourceOf& sourceOf) {
    // Removing the old group first drops any members and ordering that a group of this name
    // already had in the output.
    destination.groupTables[static_cast<std::size_t>(owner)].remove(name);
    ElementGroup* to = destination.addGroup(owner, name, false, internal);
    if (to && n > 0) {
        interp_detail::fillUnorderedBy(*to, n, [&](int64_t i) { return isMember(sourceOf(i), a, b); });
    }
}

}  // namespace zv::geo::boolean::detail

namespace zv::geo {

template <class SourceOf>
void interpolateAttributes2(Detail& destination, const Detail& a, const Detail& b, AttributeOwner owner,
                            int64_t n, const SourceOf& sourceOf, bool correctNormals, const CookStop& stop) {
    const AttributeSet& setA = a.attributes(owner);
    const AttributeSet& setB = b.attributes(owner);
    auto skipped = [&](std::string_view name) {
        return owner == AttributeOwner::Point && name == "P";
    };
    TrackedString name;
    if (const StringsTable* names = a.strings()) {
        for (const TrackedPtr<Attribute>& item : setA.live) {
            name.clear();
            if (!names->get(item->nameId, name) || skipped(name)) {
                continue;
            }
            const Attribute* other = setB.find(name);
            // Text ids and numbers cannot be mixed, so A's kind of storage wins and B counts as
            // lacking the attribute. The second pass does not bring B's version back, since it
            // skips names found in A.
            if (other && (other->storage == Storage::String) != (item->storage == Storage::String)) {
                other = nullptr;
            }
            boolean::detail::transferAttribute(destination, owner, name, *item, item.get(), other, n,
                                               sourceOf, correctNormals, stop);
        }
    }
    if (const StringsTable* names = b.strings()) {
        for (const TrackedPtr<Attribute>& item : setB.live) {
            name.clear();
            if (!names->get(item->nameId, name) || skipped(name) || setA.find(name)) {
                continue;
            }
            boolean::detail::transferAttribute(destination, owner, name, *item, nullptr, item.get(), n,
                                               sourceOf, correctNormals, stop);
        }
    }
}

template <class SourceOf>
void interpolateGroups2(Detail& destination, const Detail& a, const Detail& b, AttributeOwner owner,
                        int64_t n, const SourceOf& sourceOf) {
    const auto o = static_cast<std::size_t>(owner);
    // Owner values above 2 leave here, before the value is used as an index into the group tables.
    if (o > 2) {
        return;
    }
    const GroupTable& tableA = a.groupTables[o];
    const GroupTable& tableB = b.groupTables[o];
    TrackedString name;
    if (const StringsTable* names = a.strings()) {
        for (const TrackedPtr<ElementGroup>& item : tableA.live) {
            name.clear();
            if (names->get(item->nameId, name)) {
                boolean::detail::transferGroup(destination, owner, name, item.get(), tableB.find(name),
                                               item->internal, n, sourceOf);
            }
        }
    }
    if (const StringsTable* names = b.strings()) {
        for (const TrackedPtr<ElementGroup>& item : tableB.live) {
            name.clear();
            if (names->get(item->nameId, name) && !tableA.find(name)) {
                boolean::detail::transferGroup(destination, owner, name, nullptr, item.get(), item->internal,
                                               n, sourceOf);
            }
        }
    }
}

}  // namespace zv::geo
