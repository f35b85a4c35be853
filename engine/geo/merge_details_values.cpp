/*
 * Fills a range of target elements with values from one merge source, converting the storage where
 * it differs. copyValues picks the typed store and an index function for the kind of map, and
 * copyWithMap does the writing over the page blocks that forRange hands out. Elements with no
 * source, and components the source lacks, take the prepared defaults. The other functions look up
 * names, widen default tuples and carry string references over to the target.
 */
#include <algorithm>
#include <variant>

#include "core/attribute_match.h"
#include "core/page_values.h"
#include "core/strings_table.h"
#include "geo/merge_details_internal.h"

namespace zv::merge_detail {

namespace {

// The map is called from the page-parallel loop, so it must not change anything shared. A negative
// result means that the element has no source.
template <class T, class Map>
void copyWithMap(geo::PageAttribute<T>& store, const geo::Attribute& target, const geo::Attribute& source,
                 std::int64_t begin, std::int64_t length, std::int64_t total, const TrackedVector<double>& defaults,
                 Map&& map)
{
    const std::int64_t tuple = store.tupleSize();
    const std::int64_t copied = std::min<std::int64_t>(tuple, source.tupleSize);
    // The default tuple is converted to T once, before the loop, so unmapped elements need only a
    // plain copy.
    TrackedVector<T> fill(static_cast<std::size_t>(tuple));
    for (std::int64_t c = 0; c < tuple; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // Default string ids are read from the target's store. Going by the double defaults would
        // treat numbers as ids.
        if (target.storage == geo::Storage::String)
            fill[k] = k < store.defaults().size() ? store.defaults()[k] : T{};
        else
            fill[k] = geo::fromDouble<T>(k < defaults.size() ? defaults[k] : 0.0);
    }
    // same is set only when both storages match. It then spares each value the trip through
    // double.
    const auto* same = source.storage == target.storage ? std::get_if<geo::PageAttribute<T>>(&source.values) : nullptr;
    const std::int64_t size = store.size();
    forRange(begin, length, total, [&](std::int64_t lo, std::int64_t hi) {
        store.writePageRange(lo, std::min(hi, size), [&](std::int64_t b, std::int64_t e, T* values) {
            for (std::int64_t i = b; i < e; ++i) {
                T* out = values + (i & geo::kPageMask) * tuple;
                const std::int64_t s = map(i);
                if (s < 0) {
                    std::copy(fill.begin(), fill.end(), out);
                    continue;
                }
                for (std::int64_t c = 0; c < copied; ++c)
                    out[c] = same ? same->get(s, c) : geo::fromDouble<T>(source.getAsDouble(s, c));
                // With a target tuple of 4 and a source tuple of 3, components 0 to 2 are copied
                // and component 3 comes from the fill.
                for (std::int64_t c = copied; c < tuple; ++c)
                    out[c] = fill[static_cast<std::size_t>(c)];
            }
        });
    });
}

}  // namespace

bool nameOf(const geo::Detail& target, std::int32_t nameId, TrackedString& name)
{
    // A target without a strings table gives false, and name is then not touched.
    return target.strings() && target.strings()->get(nameId, name);
}

void paddedDefaults(const geo::Attribute& attribute, std::int64_t n, TrackedVector<double>& out)
{
    geo::interp_detail::defaultsOf(attribute, out);
    const double last = out.empty() ? 0.0 : out.back();
    // The tuple is cut as well as extended: defaults {5, 7} with n = 3 become {5, 7, 7}, with n =
    // 1 just {5}.
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), last);
}

void mergeStringIds(geo::Attribute& target, const geo::Attribute& source)
{
    for (const std::int32_t id : source.stringIds) {
        // The membership test comes first, so an id already held does not gain a second reference.
        if (target.stringIds.count(id) == 0 && target.strings && target.strings->addRef(id))
            target.stringIds.insert(id);
    }
}

void copyValues(geo::Attribute& target, const geo::Attribute& source, std::int64_t begin, std::int64_t length,
                std::int64_t total, const TrackedVector<double>& defaults, const IndexMap& map)
{
    std::visit(
        [&](auto& store) {
            switch (map.kind) {
            // The target's own vertexPoint is read, so the target must already have its topology
            // for these vertices. A vertex with point -1 gets the defaults.
            case MapKind::VertexToPoint: {
                const geo::Detail& detail = *map.target;
                copyWithMap(store, target, source, begin, length, total, defaults,
                            [&detail](std::int64_t e) { return static_cast<std::int64_t>(detail.vertexPoint.get(e, 0)); });
                break;
            }
            case MapKind::PointToFirstVertex: {
                const TrackedVector<std::int32_t>& first = *map.firstVertex;
                copyWithMap(store, target, source, begin, length, total, defaults,
                            [&first](std::int64_t e) { return static_cast<std::int64_t>(first[static_cast<std::size_t>(e)]); });
                break;
            }
            case MapKind::Append: {
                // The offset is where the source's elements start in the target: with 40, element
                // 42 reads source element 2.
                const std::int64_t offset = map.offset;
                copyWithMap(store, target, source, begin, length, total, defaults,
                            [offset](std::int64_t e) { return e - offset; });
                break;
            }
            }
        },
        target.values);
}

}  // namespace zv::merge_detail
