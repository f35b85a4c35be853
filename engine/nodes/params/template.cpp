/*
 * Builds parameter templates from raw constructor arguments, turning null texts into empty strings
 * and sizes below 1 into 1. Default counts follow the corrected size, which works because size is
 * declared, and so initialised, before the default lists.
 */
#include "nodes/params/template.h"

#include <algorithm>

namespace zv::params {
namespace {

// Lives as long as the program, so stringDefault can return a reference to it.
const TrackedString kNoString;

const char* textOrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

Template::Template(int32_t type_, int32_t size_, const char* name_, const char* label_,
                   const TrackedString& defaultString)
    : type(type_),
      size(std::max(size_, 1)),
      name(textOrEmpty(name_)),
      label(textOrEmpty(label_)),
      stringDefaults(static_cast<size_t>(size), defaultString) {}

Template::Template(int32_t type_, int32_t size_, const char* name_, const char* label_,
                   TrackedVector<double> defaults_, const Range* range, const MenuItems* menu_)
    : type(type_),
      size(std::max(size_, 1)),
      name(textOrEmpty(name_)),
      label(textOrEmpty(label_)),
      defaults(std::move(defaults_)) {
    // Missing defaults become 0 and surplus ones are dropped: {1} at size 3 gives {1, 0, 0}.
    defaults.resize(static_cast<size_t>(size), 0.0);
    if (range) {
        min = range->min;
        max = range->max;
        minStrict = range->minStrict;
        maxStrict = range->maxStrict;
        hasRange = true;
    }
    if (menu_) {
        menu = SharedMenu(*menu_);
        hasMenu = true;
    }
}

const TrackedString& Template::stringDefault(int32_t i) const {
    if (i < 0 || static_cast<size_t>(i) >= stringDefaults.size()) {
        return kNoString;
    }
    return stringDefaults[static_cast<size_t>(i)];
}

// A replaced tag keeps its place in the list, and names stay unique as long as tags are added
// here.
void Template::setTag(std::string_view tagName, std::string_view value) {
    for (auto& tag : tags) {
        if (tag.first == tagName) {
            tag.second = value;
            return;
        }
    }
    tags.emplace_back(TrackedString(tagName), TrackedString(value));
}

}  // namespace zv::params
