// A line diff of two texts for test failures: changed lines marked '-' (only
// in the expected text) and '+' (only in the actual one), with a few lines of
// context around each change and each line's number in the expected text.
#pragma once

#include <string>
#include <string_view>

namespace zv::test {

// Empty when the texts are equal.
std::string lineDiff(std::string_view expected, std::string_view actual);

}  // namespace zv::test
