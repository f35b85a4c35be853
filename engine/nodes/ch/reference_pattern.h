// Finds the ch("path") calls of an expression text: the matches of
// \bch\s*\(\s*"([^"]*)" (ECMAScript), scanned without recursion so that
// texts of any length are safe.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zv::ch {

// Calls visit(begin, end) with the byte range of the quoted path of every
// ch("...") call in `text`, left to right.
void forEachPathMatch(std::string_view text, const std::function<void(size_t begin, size_t end)>& visit);

}  // namespace zv::ch
