// Member reads of the graph and asset readers over simdjson's DOM: the first
// member with a key wins, and a member of the wrong JSON type counts as not
// given.
#pragma once

#include <cstdint>
#include <string_view>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "geo/io/json_member.h"

namespace zv {

// Any JSON number, 64-bit integers converted to double.
bool jsonNumber(simdjson::dom::element value, double& out);
// A number written without fraction or exponent that fits a signed 64-bit
// integer.
bool jsonInteger(simdjson::dom::element value, int64_t& out);

// The array or object of an element already known to be one.
simdjson::dom::array arrayOf(simdjson::dom::element value);
simdjson::dom::object objectOf(simdjson::dom::element value);

bool readStringMember(simdjson::dom::element object, std::string_view key, TrackedString& out);
bool readNumberMember(simdjson::dom::element object, std::string_view key, double& out);
bool readIntegerMember(simdjson::dom::element object, std::string_view key, int64_t& out);
// True with the value when the member is true or false.
bool readBoolMember(simdjson::dom::element object, std::string_view key, bool& out);

// Whether a text holds U+0000, which no name holds and no text that the
// session takes as a C string keeps.
inline bool holdsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}
// Whether the value is a string that holds U+0000.
bool isStringWithNul(simdjson::dom::element value);
// Whether the first member with the key is a string that holds U+0000.
bool memberHoldsNul(simdjson::dom::element object, std::string_view key);

}  // namespace zv
