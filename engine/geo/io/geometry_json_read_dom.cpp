/*
 * Turns parsed JSON elements into plain C++ values, with false as the one sign of a wrong type or
 * form; wording a message is left to the caller. The two array readers share one template that
 * takes the single-element conversion as a parameter, so an array accepts exactly the forms its
 * element conversion accepts.
 */
#include "geo/io/geometry_json_read_dom.h"

#include <cmath>

#include "core/page_values.h"

namespace zv::geo::io {

bool domStringMember(JsonElement object, std::string_view key, std::string_view& out) {
    JsonElement value;
    return findMember(object, key, value) && value.get_string().get(out) == simdjson::SUCCESS;
}

// Each value_unsafe call relies on the case above it having matched the element's type. Booleans
// are refused here, though domNumber takes them.
bool domInteger(JsonElement value, long long& out) {
    switch (value.type()) {
        case simdjson::dom::element_type::INT64:
            out = value.get_int64().value_unsafe();
            return true;
        case simdjson::dom::element_type::UINT64:
            out = static_cast<long long>(value.get_uint64().value_unsafe());
            return true;
        case simdjson::dom::element_type::DOUBLE: {
            const double d = value.get_double().value_unsafe();
            // 2.0 passes as 2 and 2.5 is refused; a NaN would be refused too, since it equals
            // nothing.
            if (!(std::trunc(d) == d)) {
                return false;
            }
            out = fromDouble<long long>(d);
            return true;
        }
        default:
            return false;
    }
}

bool domNumber(JsonElement value, double& out) {
    switch (value.type()) {
        case simdjson::dom::element_type::INT64:
            out = static_cast<double>(value.get_int64().value_unsafe());
            return true;
        case simdjson::dom::element_type::UINT64:
            out = static_cast<double>(value.get_uint64().value_unsafe());
            return true;
        case simdjson::dom::element_type::DOUBLE:
            out = value.get_double().value_unsafe();
            return true;
        case simdjson::dom::element_type::BOOL:
            out = value.get_bool().value_unsafe() ? 1.0 : 0.0;
            return true;
        default:
            return false;
    }
}

std::size_t domArraySize(simdjson::dom::array array) {
    constexpr std::size_t kSaturated = 0xFFFFFF;
    const std::size_t size = array.size();
    // Below 0xFFFFFF the stored count is exact. At that value the array may hold more, so its
    // elements are walked and counted, in time linear in the array.
    if (size < kSaturated) {
        return size;
    }
    std::size_t count = 0;
    for (auto it = array.begin(); it != array.end(); ++it) {
        ++count;
    }
    return count;
}

namespace {

template <class T, class Read>
bool readArray(JsonElement value, TrackedVector<T>& out, Read read) {
    // After a failure out is empty if value was no array, otherwise it holds the elements before
    // the first bad one.
    out.clear();
    simdjson::dom::array elements;
    if (value.get_array().get(elements) != simdjson::SUCCESS) {
        return false;
    }
    out.reserve(domArraySize(elements));
    for (const JsonElement element : elements) {
        T item{};
        if (!read(element, item)) {
            return false;
        }
        out.push_back(item);
    }
    return true;
}

}  // namespace

bool readIntegerArray(JsonElement value, TrackedVector<long long>& out) {
    return readArray(value, out, domInteger);
}

bool readNumberArray(JsonElement value, TrackedVector<double>& out) {
    return readArray(value, out, domNumber);
}

}  // namespace zv::geo::io
