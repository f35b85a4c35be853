// Splitting of node path texts and of white-space separated path lists.
#pragma once

#include <cctype>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

using PathSegments = TrackedVector<std::string_view>;

// The segments between the '/' of the text, empty ones kept: "" gives one
// empty segment, "/obj" gives "" and "obj", a trailing '/' an empty last one.
inline PathSegments splitPath(std::string_view path) {
    PathSegments segments;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            segments.push_back(path.substr(start));
            return segments;
        }
        segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

// The C library's white-space test, which separates the paths of a list.
inline bool isPathListSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace zv
