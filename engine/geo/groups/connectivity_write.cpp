/*
 * Stores the labels in s.labels as an attribute of the geometry, either as integers or as prefixed
 * strings. writeLabels finds or creates an attribute of fitting storage, then passes it to
 * writeStrings or writeInts, which fill one value per label. The labels must be complete and match
 * the owner's element count before the call.
 */
#include <algorithm>
#include <variant>

#include "core/container_to_string.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/groups/connectivity.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::groups {

namespace {

void writeStrings(Attribute& a, std::string_view prefix, ConnectivityScratch& s, const CookStop& stop) {
    const int32_t largest = s.labels.empty() ? -1 : *std::max_element(s.labels.begin(), s.labels.end());
    // Slots are shifted by one so that label -1 has a place: labels -1, 0 and 2 need four slots, 0
    // to 3. A slot of -1 means that its string has not been added yet, so each distinct label adds
    // its string once. Labels below -1 would index outside the table.
    s.labelString.assign(s.labels.empty() ? 1 : static_cast<std::size_t>(largest) + 2, -1);
    auto& ids = std::get<PageAttribute<int>>(a.values);
    TrackedString text;
    for (std::size_t i = 0; i < s.labels.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const int32_t label = s.labels[i];
        int32_t& id = s.labelString[static_cast<std::size_t>(label) + 1];
        if (id < 0) {
            text.clear();
            // Unlabelled elements get an empty string, without the prefix.
            if (label >= 0) {
                text.append(prefix);
                text.append(toString(label));
            }
            id = a.addString(text);
        }
        ids.set(static_cast<int64_t>(i), 0, id);
    }
}

template <class T>
void writeInts(PageAttribute<T>& store, const ConnectivityScratch& s) {
    const int32_t t = store.tupleSize();
    parallelForPages(static_cast<int64_t>(s.labels.size()), [&](int64_t first, int64_t last) {
        modifyPageRange(store, first, last, [&](int64_t begin, int64_t end, T* page) {
            for (int64_t i = begin; i < end; ++i) {
                // Only the first component of each tuple is written; a wider existing attribute
                // keeps its other components.
                page[(i & kPageMask) * t] = static_cast<T>(s.labels[static_cast<std::size_t>(i)]);
            }
        });
    });
}

}  // namespace

void writeLabels(Detail& d, AttributeOwner owner, std::string_view name, bool asString,
                 std::string_view prefix, ConnectivityScratch& s, const CookStop& stop) {
    // Keeps the name from standing on both points and vertices after the write.
    if (owner == AttributeOwner::Point) {
        d.attributes(AttributeOwner::Vertex).remove(name);
    }
    Attribute* a = d.findAttribute(owner, name);
    if (asString) {
        if (a && a->storage != Storage::String) {
            d.attributes(owner).remove(name);
            // The pointer is stale after the removal, and null sends the code on to create a
            // replacement. An existing string attribute is reused as it is.
            a = nullptr;
        }
        if (!a) {
            a = d.addAttribute(owner, name, Storage::String, 1, 0, nullptr);
        }
        writeStrings(*a, prefix, s, stop);
        return;
    }
    // Both integer widths are kept and written in their own type; any other storage is replaced by
    // Int.
    if (a && a->storage != Storage::Int && a->storage != Storage::Int64) {
        d.attributes(owner).remove(name);
        a = nullptr;
    }
    if (!a) {
        const double unlabelled = -1;
        a = d.addAttribute(owner, name, Storage::Int, 1, 0, &unlabelled);
    }
    if (a->storage == Storage::Int) {
        writeInts(std::get<PageAttribute<int>>(a->values), s);
    } else {
        writeInts(std::get<PageAttribute<long long>>(a->values), s);
    }
}

}  // namespace zv::geo::groups
