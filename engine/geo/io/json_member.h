#pragma once

#include <string_view>

#include <simdjson.h>

namespace zv::geo::io {

// The first member with that key; false when the element is no object or
// has no such member.
inline bool findMember(simdjson::dom::element object, std::string_view key, simdjson::dom::element& out) {
    simdjson::dom::object members;
    return object.get_object().get(members) == simdjson::SUCCESS &&
           members.at_key(key).get(out) == simdjson::SUCCESS;
}

}  // namespace zv::geo::io
