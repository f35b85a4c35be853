/*
 * Copies attribute values from a merge source into a range of target elements, and prepares the
 * defaults and string references that go with them. copyValues visits the target's typed store and
 * turns the IndexMap into a small function from target element to source element, which
 * copyWithMap applies page by page through forRange. The copy is page-parallel, so the maps only
 * read what they share.
 */
#include <algorithm>
#include <variant>

#include "core/attribute_match.h"
#include "core/page_values.h"
#include "core/strings_table.h"
#include "geo/merge/merge_details_internal.h"

namespace zv::merge_detail {

namespace {

// T is the value type of the target's store. map must return a valid source element or a negative
// number, and a negative one gives the whole tuple the defaults.
template <class T, class Map>
void copyWithMap(geo::PageAttribute<T>& store, const geo::Attribute& target, const geo::Attribute& source,
                 int64_t begin, int64_t length, int64_t total, const TrackedVector<double>& defaults,
                 Map&& map) {
    const int64_t tuple = store.tupleSize();
    const int64_t copied = std::min<int64_t>(tuple, source.tupleSize);
    TrackedVector<T> fill(static_cast<std::size_t>(tuple));
    for (int64_t c = 0; c < tuple; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // A string attribute's values are ids, so its fill comes from the store's own default ids
        // and not from the double defaults.
        if (target.storage == geo::Storage::String) {
            fill[k] = k < store.defaults().size() ? store.defaults()[k] : T{};
        } else {
            fill[k] = geo::fromDouble<T>(k < defaults.size() ? defaults[k] : 0.0);
        }
    }
    // With equal storage the values are copied as they are. Otherwise same is null and each
    // component is converted through double.
    const auto* same =
        source.storage == target.storage ? std::get_if<geo::PageAttribute<T>>(&source.values) : nullptr;
    const int64_t size = store.size();
    forRange(begin, length, total, [&](int64_t lo, int64_t hi) {
        store.writePageRange(lo, std::min(hi, size), [&](int64_t b, int64_t e, T* values) {
            for (int64_t i = b; i < e; ++i) {
                // values is the start of the page, so the element number is reduced to its place
                // within that page.
                T* out = values + (i & geo::kPageMask) * tuple;
                const int64_t s = map(i);
                if (s < 0) {
                    std::copy(fill.begin(), fill.end(), out);
                    continue;
                }
                for (int64_t c = 0; c < copied; ++c) {
                    out[c] = same ? same->get(s, c) : geo::fromDouble<T>(source.getAsDouble(s, c));
                }
                for (int64_t c = copied; c < tuple; ++c) {
                    out[c] = fill[static_cast<std::size_t>(c)];
                }
            }
        });
    });
}

}  // namespace

bool nameOf(const geo::Detail& target, int32_t nameId, TrackedString& name) {
    return target.strings() && target.strings()->get(nameId, name);
}

// Defaults {1, 2} become {1, 2, 2, 2} for n = 4 and {1} for n = 1. A negative n gives an empty
// tuple.
void paddedDefaults(const geo::Attribute& attribute, int64_t n, TrackedVector<double>& out) {
    geo::interp_detail::defaultsOf(attribute, out);
    const double last = out.empty() ? 0.0 : out.back();
    out.resize(static_cast<std::size_t>(std::max<int64_t>(n, 0)), last);
}

void mergeStringIds(geo::Attribute& target, const geo::Attribute& source) {
    for (const int32_t id : source.stringIds) {
        // An id is recorded only after the table accepts the reference, so stringIds lists just
        // the ids this attribute holds a reference to.
        if (target.stringIds.count(id) == 0 && target.strings && target.strings->addRef(id)) {
            target.stringIds.insert(id);
        }
    }
}

void copyValues(geo::Attribute& target, const geo::Attribute& source, int64_t begin, int64_t length,
                int64_t total, const TrackedVector<double>& defaults, const IndexMap& map) {
    std::visit(
        [&](auto& store) {
            switch (map.kind) {
                case MapKind::VertexToPoint: {
                    const geo::Detail& detail = *map.target;
                    copyWithMap(store, target, source, begin, length, total, defaults, [&detail](int64_t e) {
                        return static_cast<int64_t>(detail.vertexPoint.get(e, 0));
                    });
                    break;
                }
                // firstVertex must be set here and have an entry for each element visited.
                case MapKind::PointToFirstVertex: {
                    const TrackedVector<int32_t>& first = *map.firstVertex;
                    copyWithMap(store, target, source, begin, length, total, defaults, [&first](int64_t e) {
                        return static_cast<int64_t>(first[static_cast<std::size_t>(e)]);
                    });
                    break;
                }
                // With offset 100, target element 103 reads source element 3.
                case MapKind::Append: {
                    const int64_t offset = map.offset;
                    copyWithMap(store, target, source, begin, length, total, defaults,
                                [offset](int64_t e) { return e - offset; });
                    break;
                }
            }
        },
        target.values);
}

}  // namespace zv::merge_detail
