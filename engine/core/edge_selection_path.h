#pragma once

// Point paths of edge patterns: "p" followed by two or more runs of decimal
// digits separated by single "-", such as p3-7-8, naming the edges between
// consecutive points of the path.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/element_selection_tokens.h"

namespace zv::geo {

bool isPointPath(std::string_view body);

// fn(previous, current) for every consecutive pair of the path's numbers; a
// number too large for 64 bits is passed over, the one before it staying the
// previous point.
template <class Fn>
void forEachPathEdge(std::string_view path, Fn&& fn) {
    std::optional<int64_t> previous;
    std::string_view rest = path.substr(1);
    while (true) {
        const std::size_t dash = rest.find('-');
        const std::optional<int64_t> current = parseDecimal(rest.substr(0, dash));
        if (current) {
            if (previous) {
                fn(*previous, *current);
            }
            previous = current;
        }
        if (dash == std::string_view::npos) {
            return;
        }
        rest = rest.substr(dash + 1);
    }
}

}  // namespace zv::geo
