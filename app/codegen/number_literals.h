// Number texts of the scene model as literals of the generated languages.
#pragma once

#include <string>

#include "codegen/scene_code.h"

namespace codegen {

// What the generated call takes a number as: a double, a single-precision element (a float array
// of C#; a double elsewhere), or a 32-bit or 64-bit integer.
enum class NumberType { Double, Float, Int32, Int64 };

// The number text as a literal of the language for the type. A text that reads alike in the three
// languages stays as it is; any other finite value is written in its shortest form, integers
// beyond the type's range saturate, and infinities and NaN take the language's names.
std::string numberLiteral(const std::string& text, NumberType type, Language language);

}  // namespace codegen
