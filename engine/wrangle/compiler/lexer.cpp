/*
 * Turns source bytes into a flat token list in one forward pass. Each step skips a blank or
 * comment or appends one token, and the first error ends the loop with the earlier tokens still in
 * the list. The order of the tests in a step decides what a letter or digit begins, so typed
 * attributes are tried before names and numbers. Token texts are views into the source, except for
 * strings with escapes, whose decoded contents go into the list's own buffer.
 */
#include "wrangle/compiler/lexer.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace zv::wrangle {
namespace {

struct PrefixType {
    char letter;
    BaseType type;
};

// Each letter stands once, as typedAttribute settles on the first match and looks no further. The
// digits 2, 3 and 4 are prefixes too.
constexpr PrefixType attribPrefixType[] = {
    {'i', BaseType::Int},     {'f', BaseType::Float},   {'u', BaseType::Vector2},
    {'v', BaseType::Vector},  {'p', BaseType::Vector4}, {'2', BaseType::Matrix2},
    {'3', BaseType::Matrix3}, {'4', BaseType::Matrix},  {'s', BaseType::String},
};

struct TwoCharOperator {
    char first;
    char second;
    Tok kind;
};

// There are no operators of three characters, so "<<=" comes out as "<<" and then "=". No pair
// stands twice, so the order of the rows does not matter.
constexpr TwoCharOperator twoCharOperators[] = {
    {'&', '&', Tok::AndAnd},      {'|', '|', Tok::OrOr},          {'<', '=', Tok::LessEq},
    {'>', '=', Tok::GreaterEq},   {'=', '=', Tok::EqEq},          {'!', '=', Tok::NotEq},
    {'+', '=', Tok::PlusAssign},  {'-', '=', Tok::MinusAssign},   {'*', '=', Tok::StarAssign},
    {'/', '=', Tok::SlashAssign}, {'%', '=', Tok::PercentAssign}, {'&', '=', Tok::AmpAssign},
    {'|', '=', Tok::PipeAssign},  {'^', '=', Tok::CaretAssign},   {'+', '+', Tok::PlusPlus},
    {'-', '-', Tok::MinusMinus},  {'<', '<', Tok::ShiftLeft},     {'>', '>', Tok::ShiftRight},
};

// Indexed by the value of Tok: a new kind needs its name at the same position. The parser puts
// these texts into its syntax errors.
constexpr const char* kTokenNames[] = {
    "end of code", "identifier", "integer", "float", "string", "attribute", "'('",  "')'",  "'{'",  "'}'",
    "'['",         "']'",        "','",     "';'",   "':'",    "'?'",       "'.'",  "'+'",  "'-'",  "'*'",
    "'/'",         "'%'",        "'!'",     "'~'",   "'&'",    "'|'",       "'^'",  "'&&'", "'||'", "'<'",
    "'>'",         "'<='",       "'>='",    "'=='",  "'!='",   "'='",       "'+='", "'-='", "'*='", "'/='",
    "'%='",        "'&='",       "'|='",    "'^='",  "'++'",   "'--'",      "'<<'", "'>>'",
};
// Catches a wrong count but not a wrong order; 48 is also the bound in tokenName.
static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == 48);

// ASCII classes only: bytes of 128 and above are never letters or digits.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameStart(char c) {
    return isLetter(c) || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c);
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Called after the two-character operators were tried, so a '<' here does not begin "<=" or "<<".
// The Tok::End that goes with found == false is a filler: step reports an error instead of storing
// it.
Tok singleCharKind(char c, bool& found) {
    found = true;
    switch (c) {
        case '(':
            return Tok::LParen;
        case ')':
            return Tok::RParen;
        case '{':
            return Tok::LBrace;
        case '}':
            return Tok::RBrace;
        case '[':
            return Tok::LBracket;
        case ']':
            return Tok::RBracket;
        case ',':
            return Tok::Comma;
        case ';':
            return Tok::Semicolon;
        case ':':
            return Tok::Colon;
        case '?':
            return Tok::Question;
        case '.':
            return Tok::Dot;
        case '+':
            return Tok::Plus;
        case '-':
            return Tok::Minus;
        case '*':
            return Tok::Star;
        case '/':
            return Tok::Slash;
        case '%':
            return Tok::Percent;
        case '!':
            return Tok::Not;
        case '~':
            return Tok::Tilde;
        case '&':
            return Tok::Amp;
        case '|':
            return Tok::Pipe;
        case '^':
            return Tok::Caret;
        case '<':
            return Tok::Less;
        case '>':
            return Tok::Greater;
        case '=':
            return Tok::Assign;
        default:
            found = false;
            return Tok::End;
    }
}

// Unsigned conversion of digits in a base, saturating at 2^64 - 1.
int64_t unsignedValue(std::string_view digits, int base) {
    uint64_t value = 0;
    // On overflow from_chars leaves value as it was, so the largest value is set by hand below.
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<uint64_t>::max();
    }
    // The bits are kept and read as signed: 0xFFFFFFFFFFFFFFFF becomes -1, as does any larger
    // number after saturation.
    return static_cast<int64_t>(value);
}

// The decimal exponent of the leading nonzero digit of a number text
// (digits, an optional fraction and exponent), saturated far beyond the
// double range; only its sign matters to the caller.
int64_t decimalMagnitude(std::string_view text) {
    // Leaves room for one more decimal step: 2^40 * 10 + 9 is still far below 2^63.
    constexpr int64_t kFar = int64_t{1} << 40;
    size_t i = 0;
    // Starts at -1 so that the first nonzero integer digit brings it to 0: "123" goes 0, 1, 2,
    // while "0.001" goes from -1 to -3 through its two fraction zeros.
    int64_t magnitude = -1;
    bool seenNonZero = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (seenNonZero || text[i] != '0') {
            seenNonZero = true;
            magnitude = magnitude < kFar ? magnitude + 1 : kFar;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (!seenNonZero) {
                if (text[i] != '0') {
                    seenNonZero = true;
                } else {
                    magnitude = magnitude > -kFar ? magnitude - 1 : -kFar;
                }
            }
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        // A character is sure to follow, because number takes an 'e' into the text only when
        // digits come after it.
        if (text[i] == '+' || text[i] == '-') {
            negative = text[i] == '-';
            ++i;
        }
        int64_t exponent = 0;
        for (; i < text.size(); ++i) {
            exponent = exponent < kFar ? exponent * 10 + (text[i] - '0') : kFar;
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Decimal to double without the locale: beyond the double range gives
// infinity, below it 0.
double floatValue(std::string_view text) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports 1e999 and 1e-999 with the same code; the magnitudes 999 and -999 tell
    // infinity from 0.
    if (ec == std::errc::result_out_of_range) {
        value = decimalMagnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

// Source bytes per token, a little below that of ordinary snippets (about
// 3): the token list takes its size once, without growing.
constexpr size_t kSourceBytesPerToken = 2;

// The state of one pass: pos_ is the next unread byte, line_ and lineStart_ are what locations are
// computed from, and a non-null error_ doubles as the failure flag.
class Lexer {
public:
    Lexer(std::string_view source, TokenList& tokens) : src_(source), tokens_(tokens) {}

    bool run(std::string& error, SourceLoc& errorLoc) {
        // step returns false only after fail has set error_, so the test below tells the end of
        // the source from an error.
        while (pos_ < src_.size() && step()) {
        }
        if (!error_) {
            Token& end = push(Tok::End, pos_);
            end.loc.column = static_cast<int32_t>(src_.size() - lineStart_ + 1);
            return true;
        }
        error = error_;
        errorLoc = errorLoc_;
        return false;
    }

private:
    // Past the end it gives '\0', which is no letter, digit or operator: lookahead needs no bounds
    // test, and scans over name characters stop by themselves.
    char at(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }

    // Columns count bytes from 1, so a tab is one column and a UTF-8 character may be several. The
    // offset must lie on the line that lineStart_ describes.
    SourceLoc locAt(size_t offset) const {
        return SourceLoc{line_, static_cast<int32_t>(offset - lineStart_ + 1)};
    }

    // The reference points into the token vector and may dangle after the next push, so callers
    // fill in the token at once.
    Token& push(Tok kind, size_t offset) {
        Token& token = tokens_.push();
        token.kind = kind;
        token.loc = locAt(offset);
        return token;
    }

    // Stores the pointer and not a copy, so the message must outlive the lexer; the callers pass
    // literals.
    bool fail(const char* message, SourceLoc loc) {
        error_ = message;
        errorLoc_ = loc;
        return false;
    }

    void newLine(size_t newlineOffset) {
        ++line_;
        lineStart_ = newlineOffset + 1;
    }

    // Lexes one token or skips one blank or comment; false on an error.
    bool step() {
        const char c = src_[pos_];
        // '\r' is a blank, so "\r\n" counts as a single line break, at its '\n'.
        if (c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' ') {
            ++pos_;
            return true;
        }
        if (c == '\n') {
            newLine(pos_);
            ++pos_;
            return true;
        }
        if (c == '#') {
            return fail("Preprocessor directives are not supported", locAt(pos_));
        }
        if (c == '/' && at(pos_ + 1) == '/') {
            // The newline is left for the next step, which counts the line.
            while (pos_ < src_.size() && src_[pos_] != '\n') {
                ++pos_;
            }
            return true;
        }
        if (c == '/' && at(pos_ + 1) == '*') {
            return blockComment();
        }
        if (c == '@') {
            return attribute(pos_, pos_, BaseType::Void, false);
        }
        // Tried first, or the v of "v@P" would become a name and the 3 of "3@m" a number. True may
        // also mean that the name after '@' was missing, hence the look at error_.
        if (typedAttribute()) {
            return !error_;
        }
        if (isNameStart(c)) {
            size_t end = pos_ + 1;
            while (isNameChar(at(end))) {
                ++end;
            }
            push(Tok::Ident, pos_).text = src_.substr(pos_, end - pos_);
            pos_ = end;
            return true;
        }
        // A '.' starts a number only before a digit: ".5" is a float, while the '.' of "a.x"
        // becomes Tok::Dot.
        if (isDigit(c) || (c == '.' && isDigit(at(pos_ + 1)))) {
            return number();
        }
        if (c == '"' || c == '\'') {
            return stringLiteral();
        }
        // The longer operator wins: "a<=b" gives LessEq and not Less followed by Assign.
        for (const TwoCharOperator& op : twoCharOperators) {
            if (op.first == c && op.second == at(pos_ + 1)) {
                push(op.kind, pos_);
                pos_ += 2;
                return true;
            }
        }
        bool found = false;
        const Tok kind = singleCharKind(c, found);
        if (!found) {
            return fail("Unexpected character", locAt(pos_));
        }
        push(kind, pos_);
        ++pos_;
        return true;
    }

    bool blockComment() {
        // Taken before the scan, since newlines inside the comment change the line that locAt
        // works from.
        const SourceLoc start = locAt(pos_);
        for (size_t i = pos_ + 2; i < src_.size(); ++i) {
            if (src_[i] == '\n') {
                newLine(i);
            } else if (src_[i] == '*' && at(i + 1) == '/') {
                pos_ = i + 2;
                return true;
            }
        }
        return fail("Unterminated comment", start);
    }

    // The name after the "@" at offset at, as an attribute token placed at start.
    bool attribute(size_t start, size_t at, BaseType type, bool array) {
        // The parameter at hides the method of that name, hence this->at.
        if (!isNameStart(this->at(at + 1))) {
            return fail("Expected attribute name after '@'", locAt(at));
        }
        size_t end = at + 2;
        while (isNameChar(this->at(end))) {
            ++end;
        }
        // For "v@P" with start 0 and at 1 the scan ends at 3 and the text is "P"; the prefix lives
        // on only in attrType and attrArray.
        Token& token = push(Tok::Attrib, start);
        token.text = src_.substr(at + 1, end - at - 1);
        token.attrType = static_cast<uint8_t>(type);
        token.attrArray = array ? 1 : 0;
        pos_ = end;
        return true;
    }

    // A prefix letter at the start of a word followed by "@" or "[]@"; false
    // when the text is something else (or an error was reported).
    bool typedAttribute() {
        if (pos_ > 0 && isNameChar(src_[pos_ - 1])) {
            return false;
        }
        for (const PrefixType& prefix : attribPrefixType) {
            if (prefix.letter != src_[pos_]) {
                continue;
            }
            const bool array = at(pos_ + 1) == '[' && at(pos_ + 2) == ']';
            const size_t atOffset = pos_ + (array ? 3 : 1);
            // Without an '@' in the expected place, as in "v[]" or "value", the text is left to
            // the rules for names and numbers.
            if (at(atOffset) != '@') {
                return false;
            }
            attribute(pos_, atOffset, prefix.type, array);
            return true;
        }
        return false;
    }

    bool number() {
        const size_t start = pos_;
        const char radix = at(pos_ + 1);
        if (src_[pos_] == '0' && (radix == 'b' || radix == 'B' || radix == 'x' || radix == 'X')) {
            const bool binary = radix == 'b' || radix == 'B';
            size_t end = pos_ + 2;
            while (binary ? (at(end) == '0' || at(end) == '1') : isHexDigit(at(end))) {
                ++end;
            }
            // At least one digit of the base is needed: "0x" alone and "0b2" both end here.
            if (end == pos_ + 2) {
                return fail(binary ? "Invalid binary number" : "Invalid hexadecimal number", locAt(start));
            }
            push(Tok::Int, start).number =
                unsignedValue(src_.substr(pos_ + 2, end - pos_ - 2), binary ? 2 : 16);
            pos_ = end;
            return true;
        }
        size_t end = pos_;
        bool isFloat = false;
        while (isDigit(at(end))) {
            ++end;
        }
        if (at(end) == '.') {
            isFloat = true;
            ++end;
            while (isDigit(at(end))) {
                ++end;
            }
        }
        if (at(end) == 'e' || at(end) == 'E') {
            size_t digits = end + 1;
            if (at(digits) == '+' || at(digits) == '-') {
                ++digits;
            }
            // An exponent counts only with digits: in "1e+" end stays on the 'e', and the check
            // for name characters below rejects the number.
            if (isDigit(at(digits))) {
                isFloat = true;
                end = digits;
                while (isDigit(at(end))) {
                    ++end;
                }
            }
        }
        // Cut before the suffix, because decimalMagnitude reads everything after the exponent's
        // sign as digits.
        const std::string_view text = src_.substr(start, end - start);
        if (at(end) == 'f' || at(end) == 'F') {
            isFloat = true;
            ++end;
        }
        // A number may not run into a word: "12abc" is one error, not two tokens.
        if (isNameChar(at(end))) {
            return fail("Invalid number", locAt(start));
        }
        if (isFloat) {
            // Both kinds share one 64-bit field; Token::floatValue turns the bits back into a
            // double.
            push(Tok::Float, start).number = std::bit_cast<int64_t>(floatValue(text));
        } else {
            push(Tok::Int, start).number = unsignedValue(text, 10);
        }
        pos_ = end;
        return true;
    }

    bool stringLiteral() {
        const size_t start = pos_;
        const char quote = src_[pos_];
        // Gathers the decoded contents on the way, but is used only if an escape turned up;
        // otherwise the token views the source between the quotes.
        TrackedString text;
        bool escaped = false;
        for (size_t i = pos_ + 1; i < src_.size(); ++i) {
            const char c = src_[i];
            // Only the kind of quote that opened the literal closes it, so "it's" needs no escape.
            if (c == quote) {
                push(Tok::String, start).text =
                    escaped ? tokens_.keepText(text) : src_.substr(start + 1, i - start - 1);
                pos_ = i + 1;
                return true;
            }
            if (c == '\n') {
                break;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            escaped = true;
            if (i + 1 >= src_.size()) {
                break;
            }
            const char escaped = src_[++i];
            switch (escaped) {
                case '"':
                case '\'':
                case '\\':
                    text += escaped;
                    break;
                case '0':
                    text += '\0';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                default:
                    // An unknown escape keeps its backslash: \d stays two characters.
                    text += '\\';
                    text += escaped;
                    break;
            }
        }
        return fail("Unterminated string", locAt(start));
    }

    std::string_view src_;
    TokenList& tokens_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    size_t lineStart_ = 0;
    const char* error_ = nullptr;
    SourceLoc errorLoc_;
};

}  // namespace

// Ends the life of views into the list's own texts. The source size is remembered because keepText
// reserves its buffer only once a literal with escapes turns up.
void TokenList::reset(size_t sourceBytes) {
    tokens_.clear();
    texts_.clear();
    sourceBytes_ = sourceBytes;
    tokens_.reserve(sourceBytes / kSourceBytesPerToken + 1);
}

std::string_view TokenList::keepText(std::string_view text) {
    // The contents of every literal are shorter than the literal, quotes
    // included: together they fit in the source's size.
    if (texts_.capacity() < sourceBytes_) {
        // One reservation serves the whole source: growing later would move the buffer under the
        // views already returned.
        texts_.reserve(sourceBytes_);
    }
    const size_t at = texts_.size();
    texts_ += text;
    return std::string_view(texts_).substr(at, text.size());
}

bool tokenize(std::string_view source, TokenList& tokens, std::string& error, SourceLoc& errorLoc) {
    // The size must be that of the text lexed next, since the bound on keepText's buffer rests on
    // it.
    tokens.reset(source.size());
    return Lexer(source, tokens).run(error, errorLoc);
}

const char* tokenName(Tok kind) {
    const auto index = static_cast<uint8_t>(kind);
    return index < 48 ? kTokenNames[index] : "?";
}

}  // namespace zv::wrangle
