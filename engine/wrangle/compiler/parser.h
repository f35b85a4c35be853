// Parsing a wrangle snippet into its syntax tree.
#pragma once

#include <string>
#include <string_view>

#include "wrangle/compiler/ast.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle {

struct ParseError {
    std::string message;
    SourceLoc loc;
};

// Tokenizes and parses source into ast. On the first lexical or syntax error
// returns false with the message and position in error.
bool parse(std::string_view source, Ast& ast, ParseError& error);

}  // namespace zv::wrangle
