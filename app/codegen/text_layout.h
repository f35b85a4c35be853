// Layout of long number and text lists in generated code.
#pragma once

#include <string>
#include <vector>

namespace codegen {

// The items with commas on lines of at most 116 bytes, each line starting with `indent`;
// no line feed after the last line.
std::string wrapArrayItems(const std::vector<std::string>& items, const std::string& indent);

// A number text as an integer text: texts with ".", "e" or "E" are rounded, others kept.
std::string integerText(const std::string& text);

}  // namespace codegen
