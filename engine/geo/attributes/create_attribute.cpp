/*
 * Settles the storage, size and type info an attribute gets from a create request, has the detail
 * make or convert it, and writes the request's values. applyCreateRequest comes first and returns
 * the attribute; writesValues then tells whether the values fit its kind, and writeValueRange or
 * writeSelectedValues puts them in. The warn and better policies can leave an attribute that
 * differs from the request in storage or size, so the writers go by the attribute's own storage
 * and tuple size.
 */
#include "geo/attributes/create_attribute.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "core/page_values.h"
#include "core/type_info.h"
#include "geo/attributes/selection_runs.h"

namespace zv::geo::attributes {

namespace {

bool isFloating(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// Strings match only strings. Numbers are compared by class and not by width, so Float matches
// Double and Int matches Int64.
bool matchesKind(const Attribute& a, const CreateRequest& r) {
    const bool requestString = r.storage == Storage::String;
    if (a.storage == Storage::String || requestString) {
        return a.storage == Storage::String && requestString;
    }
    return isFloating(a.storage) == r.floatKind;
}

// The vector flag wins over name and size. After that the same name can mean different things by
// size: "orient" is a vector with 3 components and a quaternion with 4.
int32_t typeInfoFor(std::string_view name, int64_t size, bool vector) {
    if (vector) {
        return kTypeInfoVector;
    }
    if (size == 2) {
        return name == "uv" ? kTypeInfoTexture : kTypeInfoNone;
    }
    if (size == 3) {
        if (name == "P") {
            return kTypeInfoPoint;
        }
        if (name == "N" || name == "w") {
            return kTypeInfoNormal;
        }
        for (const std::string_view v : {"v", "up", "force", "trans", "orient", "torque", "transform"}) {
            if (name == v) {
                return kTypeInfoVector;
            }
        }
        if (name == "Cd") {
            return kTypeInfoColor;
        }
        return name == "uv" ? kTypeInfoTexture : kTypeInfoNone;
    }
    if (size == 4) {
        if (name == "P") {
            return kTypeInfoHPoint;
        }
        if (name == "Cd") {
            return kTypeInfoColor;
        }
        return name == "orient" || name == "transform" ? kTypeInfoQuaternion : kTypeInfoNone;
    }
    return kTypeInfoNone;
}

template <class T>
void fillTuple(PageAttribute<T>& store, const TrackedVector<double>& tuple, int64_t begin, int64_t end) {
    TrackedVector<T> values(tuple.size());
    for (size_t c = 0; c < tuple.size(); ++c) {
        values[c] = fromDouble<T>(tuple[c]);
    }
    // The end is clamped to no less than the start, so a reversed or outlying range becomes empty
    // instead of reaching outside the store.
    const int64_t b = std::clamp<int64_t>(begin, 0, store.size());
    const int64_t e = std::clamp<int64_t>(end, b, store.size());
    store.setRange(b, e, values.data());
    store.renewDataId();
}

}  // namespace

Attribute* applyCreateRequest(Detail& d, const CreateRequest& r, int64_t index, TrackedString& error) {
    AttributeSet& set = d.attributes(r.owner);
    // A name that the string table does not hold cannot belong to an attribute of the set, so the
    // search of the set is skipped.
    Attribute* existing = set.strings && set.strings->find(r.name) >= 0 ? set.find(r.name) : nullptr;
    Storage storage = r.storage;
    int64_t size = r.tupleSize;
    if (existing) {
        const bool mismatch = !matchesKind(*existing, r) || existing->tupleSize != r.tupleSize;
        const bool strings = existing->storage == Storage::String || r.storage == Storage::String;
        if (r.policy == kExistingError && mismatch) {
            error = "Existing attribute[";
            error += std::to_string(index);
            error += "] '";
            error += r.name;
            error += "': ";
            // When both size and storage differ, the message names the size.
            error +=
                existing->tupleSize == r.tupleSize ? "Mis-matched storage" : "Mis-matched attribute size";
            return nullptr;
        }
        if (r.policy == kExistingWarn && mismatch) {
            // The warn policy hands back the mismatched attribute as it is, without a conversion
            // or new defaults.
            return existing;
        }
        if (r.policy == kExistingBetter && !strings) {
            // A floating type on either side makes the result floating, and an existing Double or
            // Int64 keeps its width. An integer request of size 2 on a Double attribute of size 3
            // therefore leaves Double with size 3.
            if (r.floatKind || isFloating(existing->storage)) {
                storage = existing->storage == Storage::Double ? Storage::Double : Storage::Float;
            } else {
                storage = existing->storage == Storage::Int64 ? Storage::Int64 : Storage::Int;
            }
            size = std::max(size, existing->tupleSize);
        }
    }
    const int64_t elements = std::max<int64_t>(set.elementCount, 1);
    // Dividing the limit avoids an overflow in size times elements. For 1000000 elements the
    // quotient is 2147, so a size of 2148 is refused. An empty owner counts as one element, which
    // keeps the divisor above zero.
    if (size > kMaxAttributeValues / elements) {
        error = "Too many elements.";
        return nullptr;
    }
    // The request carries four defaults; components beyond the fourth start at 0.
    TrackedVector<double> defaults(static_cast<size_t>(size), 0.0);
    std::copy_n(r.defaults.begin(), std::min<int64_t>(size, 4), defaults.begin());
    const int32_t typeInfo = isFloating(storage) ? typeInfoFor(r.name, size, r.vector) : kTypeInfoNone;
    return d.changeAttribute(r.owner, r.name, storage, size, typeInfo, defaults.data());
}

bool writesValues(const Attribute& a, const CreateRequest& r) {
    return r.writeValues && (a.storage == Storage::String) == (r.storage == Storage::String);
}

void writeValueRange(Attribute& a, const CreateRequest& r, int64_t begin, int64_t end) {
    if (a.storage == Storage::String) {
        // The text is added once and its id is shared by the whole range.
        const int32_t id = a.addString(r.text);
        auto& store = std::get<PageAttribute<int>>(a.values);
        store.fillRange(begin, end, id);
        store.renewDataId();
        return;
    }
    const int64_t count = std::min(a.tupleSize, r.tupleSize);
    // The request covers every component, so a whole tuple can be set over the range at once.
    // Components beyond the fourth are written as 0.
    if (count == a.tupleSize) {
        TrackedVector<double> tuple(static_cast<size_t>(a.tupleSize), 0.0);
        std::copy_n(r.values.begin(), std::min<int64_t>(count, 4), tuple.begin());
        std::visit([&](auto& store) { fillTuple(store, tuple, begin, end); }, a.values);
        return;
    }
    const int64_t size = std::visit([](const auto& store) { return store.size(); }, a.values);
    const int64_t e = std::min(end, size);
    // The attribute is wider than the request, so only the leading components are set one by one.
    // With sizes 3 and 2, component 2 keeps its value.
    for (int64_t i = std::max<int64_t>(begin, 0); i < e; ++i) {
        for (int64_t k = 0; k < count; ++k) {
            a.setFromDouble(i, k, k < 4 ? r.values[static_cast<size_t>(k)] : 0.0);
        }
    }
}

void writeSelectedValues(Attribute& a, const CreateRequest& r, const ElementGroup& selection, int64_t count) {
    forEachSelectedRun(selection.bits, count,
                       [&](int64_t begin, int64_t end) { writeValueRange(a, r, begin, end); });
}

}  // namespace zv::geo::attributes
