// The colour classes of one line of generated code, without Qt: what the code window paints.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace codegen {

enum class CodeColour : std::uint8_t { None, Keyword, Type, Call, Number, Directive, String, Comment };

// The colour of every UTF-16 unit of `line` (no line break in it) for the language (the value of
// `Language`; any other value has no keywords). Later classes win where they overlap: keywords,
// type names, call names, numbers, directive and attribute lines, then string literals and line
// comments.
void colourLine(std::u16string_view line, int language, std::vector<CodeColour>& colours);

}  // namespace codegen
