// Splitting wrangle source text into tokens. Keywords are not recognised here:
// words such as if, for and int come out as identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/memory_tracker.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle {

// Token kinds. The values are fixed: the parser tests ranges of them and the
// syntax tree stores operators as their value.
enum class Tok : uint8_t {
    End = 0,
    Ident = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Attrib = 5,
    LParen = 6,
    RParen = 7,
    LBrace = 8,
    RBrace = 9,
    LBracket = 10,
    RBracket = 11,
    Comma = 12,
    Semicolon = 13,
    Colon = 14,
    Question = 15,
    Dot = 16,
    Plus = 17,
    Minus = 18,
    Star = 19,
    Slash = 20,
    Percent = 21,
    Not = 22,
    Tilde = 23,
    Amp = 24,
    Pipe = 25,
    Caret = 26,
    AndAnd = 27,
    OrOr = 28,
    Less = 29,
    Greater = 30,
    LessEq = 31,
    GreaterEq = 32,
    EqEq = 33,
    NotEq = 34,
    Assign = 35,
    PlusAssign = 36,
    MinusAssign = 37,
    StarAssign = 38,
    SlashAssign = 39,
    PercentAssign = 40,
    AmpAssign = 41,
    PipeAssign = 42,
    CaretAssign = 43,
    PlusPlus = 44,
    MinusMinus = 45,
    ShiftLeft = 46,
    ShiftRight = 47,
};

struct Token {
    Tok kind = Tok::End;
    SourceLoc loc;
    // Identifier text, string contents after escapes, or attribute name.
    TrackedString text;
    int64_t intValue = 0;
    double floatValue = 0.0;
    uint8_t attrType = 0;  // BaseType of a typed attribute's prefix, else 0
    uint8_t attrArray = 0;
};

using TokenList = TrackedVector<Token>;

// Replaces tokens with those of source, ending with one Tok::End token. On the
// first lexical error returns false with its message and position; tokens then
// holds the tokens before the error.
bool tokenize(std::string_view source, TokenList& tokens, std::string& error, SourceLoc& errorLoc);

// The display text of a kind, such as "identifier" or "'>>'"; "?" when unknown.
const char* tokenName(Tok kind);

}  // namespace zv::wrangle
