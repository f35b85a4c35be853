// Node variables of the generated code: valid in C++, C# and Swift, and none of their words.
#pragma once

#include <string>
#include <unordered_set>

namespace codegen {

// Words reserved in one of the languages or used by the generated code itself.
const std::unordered_set<std::string>& reservedWords();

// The text as an identifier: letters, digits and "_", never starting with a digit, never a word
// that the generated code or its languages reserve, no macro of the C and C++ libraries and none
// of the compilers' own names.
std::string makeIdentifier(const std::string& text);

// Whether an identifier is one that makeIdentifier lengthens: a reserved, host or macro word, or a
// name in the ZV_ and HOST_ spaces of the C API and the host.
bool isReservedIdentifier(const std::string& identifier);

}  // namespace codegen
