/*
 * Fetches a member of a JSON object and hands over its value when the type fits, leaving the
 * output untouched otherwise. The member readers look the key up with geo::io::findMember and pass
 * numbers on to jsonNumber or jsonInteger, so a missing member and one of the wrong type both give
 * false. A caller can therefore preset a default and ignore the result.
 */
#include "session/graph_json_members.h"

namespace zv {

simdjson::dom::array arrayOf(simdjson::dom::element value) {
    simdjson::dom::array array;
    // The error is dropped: for another type the array just stays default-constructed, so test
    // is_array() before calling.
    [[maybe_unused]] const simdjson::error_code error = value.get_array().get(array);
    return array;
}

simdjson::dom::object objectOf(simdjson::dom::element value) {
    simdjson::dom::object object;
    [[maybe_unused]] const simdjson::error_code error = value.get_object().get(object);
    return object;
}

bool jsonNumber(simdjson::dom::element value, double& out) {
    switch (value.type()) {
        case simdjson::dom::element_type::DOUBLE:
            out = value.get_double().value_unsafe();
            return true;
        case simdjson::dom::element_type::INT64:
            // Beyond 2^53 the conversion rounds: 9007199254740993 becomes 9007199254740992.
            out = static_cast<double>(value.get_int64().value_unsafe());
            return true;
        case simdjson::dom::element_type::UINT64:
            out = static_cast<double>(value.get_uint64().value_unsafe());
            return true;
        default:
            return false;
    }
}

bool jsonInteger(simdjson::dom::element value, int64_t& out) {
    // The type test is also the range test: simdjson gives 9223372036854775808 the type UINT64 and
    // 3.0 the type DOUBLE, so both are refused.
    if (value.type() != simdjson::dom::element_type::INT64) {
        return false;
    }
    out = value.get_int64().value_unsafe();
    return true;
}

bool readStringMember(simdjson::dom::element object, std::string_view key, TrackedString& out) {
    simdjson::dom::element value;
    if (!geo::io::findMember(object, key, value) || !value.is_string()) {
        return false;
    }
    const std::string_view text = value.get_string().value_unsafe();
    // The view points into the parser's document, so the bytes are copied. The explicit length
    // keeps an embedded U+0000, which callers look for with holdsNul.
    out.assign(text.data(), text.size());
    return true;
}

bool readNumberMember(simdjson::dom::element object, std::string_view key, double& out) {
    simdjson::dom::element value;
    return geo::io::findMember(object, key, value) && jsonNumber(value, out);
}

bool readIntegerMember(simdjson::dom::element object, std::string_view key, int64_t& out) {
    simdjson::dom::element value;
    return geo::io::findMember(object, key, value) && jsonInteger(value, out);
}

bool readBoolMember(simdjson::dom::element object, std::string_view key, bool& out) {
    simdjson::dom::element value;
    if (!geo::io::findMember(object, key, value) || !value.is_bool()) {
        return false;
    }
    out = value.get_bool().value_unsafe();
    return true;
}

bool isStringWithNul(simdjson::dom::element value) {
    std::string_view text;
    return value.get_string().get(text) == simdjson::SUCCESS && holdsNul(text);
}

bool memberHoldsNul(simdjson::dom::element object, std::string_view key) {
    simdjson::dom::element value;
    return geo::io::findMember(object, key, value) && isStringWithNul(value);
}

}  // namespace zv
