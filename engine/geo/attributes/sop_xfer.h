#pragma once

// Attributes and groups of one owner carried from a source container onto
// output elements that already exist and know where they came from. Used by
// the reducing and remeshing operators.
//
// sourceOf(i) returns the ElementSource of output element i and originOf(i)
// its one source element (negative for none); both are called from several
// threads at once and must be pure functions of i. Every used source index
// must be an element of the owner in the source. The copy slot of an
// ElementSource is not read.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "core/attribute_match.h"
#include "core/detail.h"
#include "core/interpolation_pages.h"

namespace zv::geo::sop_xfer {

// The three corners of a triangle with barycentric weights, rounded to float.
inline ElementSource triangleSource(int64_t a, int64_t b, int64_t c, double u, double v, double w) noexcept {
    ElementSource s;
    s.indices[0] = a;
    s.indices[1] = b;
    s.indices[2] = c;
    s.indices[3] = -1;
    s.weights[0] = static_cast<float>(u);
    s.weights[1] = static_cast<float>(v);
    s.weights[2] = static_cast<float>(w);
    s.count = 3;
    return s;
}

namespace detail {

// A stored value of the source converted to the output's type; the same type
// is copied as stored, so 64-bit integers keep every bit.
template <PageValue D, PageValue S>
D convertValue(S v) noexcept {
    if constexpr (std::is_same_v<D, S>) {
        return v;
    } else {
        return fromDouble<D>(static_cast<double>(v));
    }
}

// The weighted sum of the first count sources of s, t components written to
// out; each source's tuple is found once.
template <PageValue D, PageValue S>
void blendTuple(const PageAttribute<S>& from, int64_t t, const ElementSource& s, int32_t count, D* out) {
    const S* tuples[ElementSource::kMaxSources] = {};
    for (int32_t k = 0; k < count; ++k) {
        const PageSlot& slot = from.slot(s.indices[k] >> kPageShift);
        if (!isConstantSlot(slot)) {
            tuples[k] = PageAttribute<S>::pageValues(slot) + (s.indices[k] & kPageMask) * t;
        }
    }
    for (int64_t c = 0; c < t; ++c) {
        double sum = 0.0;
        for (int32_t k = 0; k < count; ++k) {
            const S v = tuples[k] ? tuples[k][c] : from.get(s.indices[k], c);
            sum += static_cast<double>(v) * static_cast<double>(s.weights[k]);
        }
        out[c] = fromDouble<D>(sum);
    }
}

// Elements [0, n) of a numeric store. Float and double values are weighted
// sums unless the only source has weight exactly 1; integers copy the
// heaviest source, or take the defaults when resetDiscrete is set.
template <PageValue D, PageValue S, class SourceOf>
void writeNumeric(PageAttribute<D>& to, const PageAttribute<S>& from, int64_t t,
                  const TrackedVector<double>& defaults, int64_t n, bool resetDiscrete, SourceOf& sourceOf) {
    constexpr bool blended = std::is_floating_point_v<D>;
    TrackedVector<D> fallback(static_cast<std::size_t>(t));
    for (int64_t c = 0; c < t; ++c) {
        fallback[static_cast<std::size_t>(c)] = fromDouble<D>(defaults[static_cast<std::size_t>(c)]);
    }
    parallelForPages(n, [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, D* values) {
            for (int64_t i = b; i < e; ++i) {
                D* out = values + (i & kPageMask) * t;
                const ElementSource s = sourceOf(i);
                const int32_t count = usedSources(s);
                const bool exact = count == 1 && s.weights[0] == 1.0f;
                if (count == 0 || (!blended && resetDiscrete)) {
                    std::copy(fallback.begin(), fallback.end(), out);
                } else if (blended && !exact) {
                    blendTuple(from, t, s, count, out);
                } else {
                    // Blending ignores the copy slot: the heaviest, first on a tie.
                    const int64_t index = s.indices[chosenSource(s, true)];
                    for (int64_t c = 0; c < t; ++c) {
                        out[c] = convertValue<D>(from.get(index, c));
                    }
                }
            }
        });
    });
}

}  // namespace detail

// Every attribute of owner in src with a live name (not point "P") reaches
// dst with the source's storage and tuple size, replacing a mismatching one,
// over output elements [0, count).
template <class SourceOf>
void transferAttributes(Detail& dst, const Detail& src, AttributeOwner owner, int64_t count,
                        SourceOf&& sourceOf, bool resetDiscrete) {
    const StringsTable* names = src.strings();
    if (!names) {
        return;
    }
    // The string copy reads the heaviest source and no copy slot.
    auto stringSourceOf = [&](int64_t i) {
        ElementSource s = resetDiscrete ? ElementSource{} : ElementSource(sourceOf(i));
        s.copySlot = -1;
        return s;
    };
    TrackedString name;
    TrackedVector<double> defaults;
    for (const TrackedPtr<Attribute>& item : src.attributes(owner).live) {
        const Attribute& from = *item;
        name.clear();
        if (!names->get(from.nameId, name) || (owner == AttributeOwner::Point && name == "P")) {
            continue;
        }
        interp_detail::defaultsOf(from, defaults);
        Attribute* to = interp_detail::matchAttribute(dst, owner, name, from, defaults);
        if (!to) {
            continue;
        }
        if (to->storage == Storage::String) {
            interp_detail::copyStrings(*to, from, count, stringSourceOf);
            continue;
        }
        std::visit(
            [&](auto& store, const auto& values) {
                detail::writeNumeric(store, values, from.tupleSize, defaults, count, resetDiscrete, sourceOf);
            },
            to->values, from.values);
    }
}

// Every group of owner (point, vertex or primitive) in src with a live name
// is made in dst unordered, with the source's internal flag; output element
// i is a member when originOf(i) is a member of the source group. A name the
// output already holds, or an invalid one, leaves that group alone.
template <class OriginOf>
void transferGroups(Detail& dst, const Detail& src, AttributeOwner owner, int64_t count,
                    OriginOf&& originOf) {
    const auto o = static_cast<int32_t>(owner);
    const StringsTable* names = src.strings();
    if (o < 0 || o > 2 || !names) {
        return;
    }
    auto sourceOf = [&](int64_t i) {
        const int64_t origin = originOf(i);
        return origin < 0 ? ElementSource{} : singleSource(origin);
    };
    TrackedString name;
    for (const TrackedPtr<ElementGroup>& item : src.groupTables[static_cast<std::size_t>(o)].live) {
        const ElementGroup& from = *item;
        name.clear();
        if (!names->get(from.nameId, name)) {
            continue;
        }
        ElementGroup* to = dst.addGroup(owner, name, false, from.internal);
        if (to) {
            interp_detail::fillUnordered(*to, from, count, sourceOf);
        }
    }
}

}  // namespace zv::geo::sop_xfer
