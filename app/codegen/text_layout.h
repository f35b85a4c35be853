// Layout of long number and text lists in generated code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codegen {

// The items with commas on lines of at most 116 bytes, each line starting with `indent`;
// no line feed after the last line.
std::string wrapArrayItems(const std::vector<std::string>& items, const std::string& indent);

// The integer that a number text stands for: a sign and digits exactly, saturating at the 64-bit
// range; any other text read as a double and rounded half away from zero.
std::int64_t integerValue(const std::string& text);

// A number text as an integer text: a sign and digits that need no change are kept, any other text
// is written as its integerValue in decimal.
std::string integerText(const std::string& text);

}  // namespace codegen
