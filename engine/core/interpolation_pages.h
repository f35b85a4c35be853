#pragma once

// Definitions of the interpolation templates of interpolation.h: the
// page-parallel numeric write, the string copy and the group fills.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "core/attribute_match.h"
#include "core/detail.h"
#include "core/interpolation.h"

namespace zv::geo::interp_detail {

// Whether element source s makes its element a member of a group with these
// member bits: it has a source and every source of non-zero weight (NaN
// included) is a member. Sources past the end of the bits are no members.
inline bool isMemberBySources(const ElementSource& s, const BitArray& bits) {
    const int32_t count = usedSources(s);
    if (count == 0) {
        return false;
    }
    const auto size = static_cast<uint64_t>(bits.size());
    for (int32_t k = 0; k < count; ++k) {
        if (s.weights[k] != 0.0f &&
            (static_cast<uint64_t>(s.indices[k]) >= size || !bits.test(s.indices[k]))) {
            return false;
        }
    }
    return true;
}

// Elements [0, n) of a numeric store, written page by page in parallel from
// the source store, t components each.
template <PageValue D, PageValue S, class SourceOf>
void writeNumeric(PageAttribute<D>& to, const PageAttribute<S>& from, int64_t t,
                  const TrackedVector<double>& defaults, int64_t n, SourceOf& sourceOf) {
    constexpr bool blendable = std::is_floating_point_v<D>;
    TrackedVector<D> fallback(static_cast<std::size_t>(t));
    for (int64_t c = 0; c < t; ++c) {
        fallback[static_cast<std::size_t>(c)] = fromDouble<D>(defaults[static_cast<std::size_t>(c)]);
    }

    parallelForPages(n, [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, D* values) {
            for (int64_t i = b; i < e; ++i) {
                D* out = values + (i & kPageMask) * t;
                const ElementSource& s = sourceOf(i);
                const int32_t count = usedSources(s);
                if (count == 0) {
                    std::copy(fallback.begin(), fallback.end(), out);
                } else if (blendable && count >= 2) {
                    for (int64_t c = 0; c < t; ++c) {
                        double sum = 0.0;
                        for (int32_t k = 0; k < count; ++k) {
                            sum += static_cast<double>(from.get(s.indices[k], c)) *
                                   static_cast<double>(s.weights[k]);
                        }
                        out[c] = fromDouble<D>(sum);
                    }
                } else {
                    const int64_t index = s.indices[chosenSource(s, blendable)];
                    for (int64_t c = 0; c < t; ++c) {
                        out[c] = pickedValue<D>(from.get(index, c));
                    }
                }
            }
        });
    });
}

// Elements [0, n) of a string attribute, one after another: each component
// takes the text of the chosen source's id, or the empty text.
template <class SourceOf>
void copyStrings(Attribute& to, const Attribute& from, int64_t n, SourceOf& sourceOf) {
    PageAttribute<int>& store = std::get<0>(to.values);
    const bool fromStrings = from.storage == Storage::String && from.strings;
    const PageAttribute<int>* ids = fromStrings ? &std::get<0>(from.values) : nullptr;
    const int64_t t = to.tupleSize;
    n = std::min(n, store.size());

    // Destination id per source id: each text is looked up once.
    std::unordered_map<int32_t, int32_t, std::hash<int32_t>, std::equal_to<int32_t>,
                       TrackingAllocator<std::pair<const int32_t, int32_t>>>
        mapped;
    TrackedString text;
    const int32_t empty = n > 0 ? to.addString({}) : StringsTable::INVALID_HANDLE;
    for (int64_t i = 0; i < n; ++i) {
        const ElementSource& s = sourceOf(i);
        const int32_t k = ids ? chosenSource(s, false) : -1;
        for (int64_t c = 0; c < t; ++c) {
            int32_t id = empty;
            if (k >= 0) {
                const int32_t sourceId = ids->get(s.indices[k], c);
                auto [it, fresh] = mapped.try_emplace(sourceId, empty);
                if (fresh) {
                    text.clear();
                    if (from.strings->get(sourceId, text)) {
                        it->second = to.addString(text);
                    }
                }
                id = it->second;
            }
            store.set(i, c, id);
        }
    }
}

// A new, empty group without order: bit i of [0, n) is isMember(i). Pages
// covered whole are stored as one page, others word by word.
template <class IsMember>
void fillUnorderedBy(ElementGroup& to, int64_t n, const IsMember& isMember) {
    BitArray& bits = to.bits;
    const int64_t size = bits.size();
    parallelForPages(std::min(n, size), [&](int64_t first, int64_t last) {
        bits.markChanged();
        for (int64_t p = first; p < last; p += BitArray::kPageBits) {
            const int64_t e = std::min(p + BitArray::kPageBits, last);
            uint64_t page[BitArray::kPageWords] = {};
            for (int64_t i = p; i < e; ++i) {
                if (isMember(i)) {
                    page[(i - p) >> 6] |= uint64_t{1} << ((i - p) & 63);
                }
            }
            if (e == std::min(p + BitArray::kPageBits, size)) {
                bits.setPage(p / BitArray::kPageBits, page, e - p);
                continue;
            }
            // The group is new and empty: only members need writing.
            for (int64_t j = 0; j * 64 < e - p; ++j) {
                if (page[j] != 0) {
                    bits.applyWordMask((p >> 6) + j, page[j], true);
                }
            }
        }
    });
}

// A new, empty group without order: bit i of [0, n) follows the sources of
// element i.
template <class SourceOf>
void fillUnordered(ElementGroup& to, const ElementGroup& from, int64_t n, SourceOf& sourceOf) {
    fillUnorderedBy(to, n, [&](int64_t i) { return isMemberBySources(sourceOf(i), from.bits); });
}

// An ordered group made anew: members grouped by their first source follow
// the source group's order, ties by ascending index; members whose first
// source is not in that order come last, ascending.
template <class SourceOf>
void fillOrdered(ElementGroup& to, const ElementGroup& from, int64_t n, SourceOf& sourceOf) {
    using Member = std::pair<int64_t, int64_t>;  // first source, element
    TrackedVector<Member> members;
    n = std::min(n, to.bits.size());
    for (int64_t i = 0; i < n; ++i) {
        const ElementSource& s = sourceOf(i);
        if (isMemberBySources(s, from.bits)) {
            members.emplace_back(s.indices[0], i);
        }
    }
    TrackedVector<Member> byFirst(members);
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    auto addMadeFrom = [&](int64_t e) {
        auto it = std::lower_bound(byFirst.begin(), byFirst.end(), e,
                                   [](const Member& m, int64_t v) { return m.first < v; });
        for (; it != byFirst.end() && it->first == e; ++it) {
            to.add(it->second);
        }
    };
    if (from.ordered) {
        for (int64_t e : from.order) {
            if (e >= 0) {
                addMadeFrom(e);
            }
        }
    } else {
        from.bits.forEachSetBit(0, from.bits.size(), addMadeFrom);
    }
    for (const Member& m : members) {
        to.add(m.second);
    }
}

// The attributes of owner in source onto destination, point "P" too when
// withP is set.
template <class SourceOf>
void interpolateEach(Detail& destination, const Detail& source, AttributeOwner owner, int64_t n,
                     SourceOf& sourceOf, bool withP) {
    const StringsTable* names = source.strings();
    if (!names) {
        return;
    }
    TrackedString name;
    TrackedVector<double> defaults;
    for (const TrackedPtr<Attribute>& item : source.attributes(owner).live) {
        const Attribute& from = *item;
        name.clear();
        if (!names->get(from.nameId, name)) {
            continue;
        }
        if (!withP && owner == AttributeOwner::Point && name == "P") {
            continue;
        }
        interp_detail::defaultsOf(from, defaults);
        Attribute* to = interp_detail::matchAttribute(destination, owner, name, from, defaults);
        // Only a kept "P" can differ in shape from its source.
        if (!to || to->tupleSize != from.tupleSize) {
            continue;
        }
        if (to->storage == Storage::String) {
            interp_detail::copyStrings(*to, from, n, sourceOf);
            continue;
        }
        std::visit(
            [&](auto& store, const auto& values) {
                interp_detail::writeNumeric(store, values, from.tupleSize, defaults, n, sourceOf);
            },
            to->values, from.values);
    }
}

}  // namespace zv::geo::interp_detail

namespace zv::geo {

template <class SourceOf>
void interpolateAttributes(Detail& destination, const Detail& source, AttributeOwner owner, int64_t n,
                           SourceOf&& sourceOf) {
    interp_detail::interpolateEach(destination, source, owner, n, sourceOf, true);
}

template <class SourceOf>
void interpolateGroups(Detail& destination, const Detail& source, AttributeOwner owner, int64_t n,
                       SourceOf&& sourceOf) {
    const auto o = static_cast<int32_t>(owner);
    const StringsTable* names = source.strings();
    if (o < 0 || o > 2 || !names) {
        return;
    }
    TrackedString name;
    for (const TrackedPtr<ElementGroup>& item : source.groupTables[static_cast<std::size_t>(o)].live) {
        const ElementGroup& from = *item;
        name.clear();
        if (!names->get(from.nameId, name)) {
            continue;
        }
        destination.groupTables[static_cast<std::size_t>(o)].remove(name);
        ElementGroup* to = destination.addGroup(owner, name, from.ordered, from.internal);
        if (!to) {
            continue;
        }
        if (to->ordered) {
            interp_detail::fillOrdered(*to, from, n, sourceOf);
        } else {
            interp_detail::fillUnordered(*to, from, n, sourceOf);
        }
    }
}

}  // namespace zv::geo
