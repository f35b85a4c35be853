#pragma once

#include <string_view>

namespace zv {

// Names of attributes, groups and parameters: ASCII letters, digits and '_',
// not empty and not starting with a digit.
inline bool isValidName(std::string_view name) noexcept {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) {
        return false;
    }
    for (const char c : name) {
        if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

}  // namespace zv
