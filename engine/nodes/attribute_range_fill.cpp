/*
 * Picks the typed page store behind an attribute by its storage tag and hands it to one template,
 * which converts the tuple, clamps the range and lets the store write it.
 */
#include "nodes/attribute_range_fill.h"

#include <algorithm>

#include "core/memory_tracker.h"
#include "core/page_values.h"

namespace zv {

namespace {

// The worker of one numeric storage.
template <class T>
void fillStore(geo::PageAttribute<T>& store, const double* values, int64_t begin, int64_t end) {
    const int32_t t = store.tupleSize();
    TrackedVector<T> tuple(static_cast<std::size_t>(t));
    for (int32_t c = 0; c < t; ++c) {
        tuple[static_cast<std::size_t>(c)] = geo::fromDouble<T>(values[c]);
    }
    const int64_t n = store.size();
    // The end is clamped against the clamped begin, so a reversed range becomes empty: with 10
    // elements, begin 8 and end 3 give b = 8 and e = 8, while begin -2 and end 50 give 0 and 10.
    const int64_t b = std::max<int64_t>(std::min(begin, n), 0);
    const int64_t e = std::max(std::min(end, n), b);
    store.setRange(b, e, tuple.data());
    store.renewDataId();
}

}  // namespace

void fillAttributeRange(geo::Attribute& attribute, const double* values, int64_t begin, int64_t end) {
    switch (attribute.storage) {
        case geo::Storage::Int:
            fillStore(std::get<geo::PageAttribute<int>>(attribute.values), values, begin, end);
            break;
        case geo::Storage::Int64:
            fillStore(std::get<geo::PageAttribute<long long>>(attribute.values), values, begin, end);
            break;
        case geo::Storage::Float:
            fillStore(std::get<geo::PageAttribute<float>>(attribute.values), values, begin, end);
            break;
        case geo::Storage::Double:
            fillStore(std::get<geo::PageAttribute<double>>(attribute.values), values, begin, end);
            break;
        case geo::Storage::String:
            break;
    }
}

}  // namespace zv
