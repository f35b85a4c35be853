// Text helpers shared by the emitters: literals, names, comments and statement layout.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "codegen/emitter.h"

namespace codegen {

// The text as a double-quoted string literal of the language.
std::string stringLiteral(const std::string& text, Language language);

// The text as it may stand in a line comment of the language: control bytes and the line
// and direction controls escaped as in a literal. A C++ text that ends the line and ends in a
// backslash, blanks after it or not, gets a full stop so that the comment does not continue.
std::string commentText(const std::string& text, Language language, bool endsLine);

// "{a, b}" in C++, "[a, b]" otherwise.
std::string listLiteral(const Emitter& emitter, const std::vector<std::string>& items);

// The PascalCase stem of a scene name; "ZorvanScene" when nothing is left.
std::string pascalSceneName(const std::string& sceneName);

// The lower snake case stem of a scene name for file names.
std::string snakeSceneName(const std::string& sceneName);

// "obj" for "/obj", the identifier of the node at the path, or "".
std::string variableForPath(const Emitter& emitter, const std::string& path);

// One statement: the head and its calls on one line when they fit, else one call per line.
void writeChainedStatement(const Emitter& emitter, std::ostream& out, const std::string& head,
                           const std::vector<std::string>& calls, const std::string& indent);

}  // namespace codegen
