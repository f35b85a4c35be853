// Splitting wrangle source text into tokens. Keywords are not recognised here:
// words such as if, for and int come out as identifiers.
#pragma once

#include <bit>
#include <cstddef>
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
    uint8_t attrType = 0;  // BaseType of a typed attribute's prefix, else 0
    uint8_t attrArray = 0;
    SourceLoc loc;
    // Identifier text, string contents after escapes, or attribute name: a
    // view into the source or into the list's own texts.
    std::string_view text;
    // An integer's value or the bits of a float's.
    int64_t number = 0;

    int64_t intValue() const { return kind == Tok::Int ? number : 0; }
    double floatValue() const { return kind == Tok::Float ? std::bit_cast<double>(number) : 0.0; }
};

// The tokens of one source text and the string contents that differ from
// the text; the views of the tokens stay valid while the list and the
// source live.
class TokenList {
public:
    TokenList() = default;
    // The views may point into the list itself: it stays where it was made.
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;

    size_t size() const { return tokens_.size(); }
    const Token& operator[](size_t i) const { return tokens_[i]; }
    const Token& back() const { return tokens_.back(); }
    auto begin() const { return tokens_.begin(); }
    auto end() const { return tokens_.end(); }

    // Empties the list and makes room for the tokens of a source of that many bytes.
    void reset(size_t sourceBytes);
    Token& push() { return tokens_.emplace_back(); }
    // Keeps the contents of a string literal; the text buffer holds at most
    // the source's bytes, so that earlier views never move.
    std::string_view keepText(std::string_view text);

private:
    TrackedVector<Token> tokens_;
    TrackedString texts_;
    size_t sourceBytes_ = 0;
};

// Replaces tokens with those of source, ending with one Tok::End token. On the
// first lexical error returns false with its message and position; tokens then
// holds the tokens before the error. The tokens' views may point into source.
bool tokenize(std::string_view source, TokenList& tokens, std::string& error, SourceLoc& errorLoc);

// The display text of a kind, such as "identifier" or "'>>'"; "?" when unknown.
const char* tokenName(Tok kind);

}  // namespace zv::wrangle
