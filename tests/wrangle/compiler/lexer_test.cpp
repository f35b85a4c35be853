/*
 * Feeds source text to tokenize and compares the resulting tokens, field by field, with a table of
 * expected ones. The same table runs a second time under a locale with a decimal comma, so reading
 * numbers cannot come to depend on the locale. Failing sources have their own table, which checks
 * the message, its position and how many tokens were kept. The remaining tests cover the reuse of
 * output arguments and the names that tokens have in messages.
 */
#include "wrangle/compiler/lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "geo/io/geometry_json_locale.h"

namespace zv::wrangle {
namespace {

// The helpers below fill these fields by position, so their order matters. Fields left at their
// defaults are compared too: an operator must come back with empty text, zero values and no
// attribute data.
struct Expected {
    Tok kind;
    int32_t line;
    int32_t column;
    std::string text = {};
    int64_t intValue = 0;
    double floatValue = 0.0;
    uint8_t attrType = 0;
    uint8_t attrArray = 0;
};

// Serves for tokens that are fully described by kind and position, among them the End token that
// closes a successful list.
Expected op(Tok kind, int32_t line, int32_t column) {
    return {kind, line, column};
}
Expected ident(const char* text, int32_t line, int32_t column) {
    return {Tok::Ident, line, column, text};
}
// The empty text in the middle is deliberate: number tokens are expected to carry a value but not
// their spelling.
Expected integer(int64_t value, int32_t line, int32_t column) {
    return {Tok::Int, line, column, {}, value};
}
Expected real(double value, int32_t line, int32_t column) {
    return {Tok::Float, line, column, {}, 0, value};
}
// Takes a std::string and not a C string, because one case holds a NUL byte at which a C string
// would end.
Expected str(std::string text, int32_t line, int32_t column) {
    return {Tok::String, line, column, std::move(text)};
}
// The name excludes both prefix and '@'. The position is that of the prefix when it belongs to the
// token, otherwise of the '@': v@N starts at column 1, while in vN@x the attribute starts at
// column 3.
Expected attr(const char* name, BaseType type, bool array, int32_t line, int32_t column) {
    return {Tok::Attrib, line, column, name, 0, 0.0, static_cast<uint8_t>(type), uint8_t{array}};
}

// The assertions leave this helper but not the calling loop, so one bad source does not hide the
// results of the next ones.
void expectTokens(const std::string& source, const std::vector<Expected>& expected) {
    SCOPED_TRACE("source: " + source);
    TokenList tokens;
    std::string error;
    SourceLoc errorLoc;
    ASSERT_TRUE(tokenize(source, tokens, error, errorLoc)) << error;
    // Must come before the loop, which uses one index for both lists.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE("token " + std::to_string(i));
        const Token& t = tokens[i];
        const Expected& e = expected[i];
        // Compares names instead of enum values so that a mismatch prints readable text. One side
        // is a std::string, which makes this a comparison of characters and not of pointers.
        EXPECT_EQ(tokenName(t.kind), std::string(tokenName(e.kind)));
        EXPECT_EQ(t.loc.line, e.line);
        EXPECT_EQ(t.loc.column, e.column);
        // Built from pointer and length so that bytes at and after an embedded NUL are compared as
        // well.
        EXPECT_EQ(std::string(t.text.data(), t.text.size()), e.text);
        EXPECT_EQ(t.intValue(), e.intValue);
        // An exact comparison: the lexer must give the same double that the compiler gives for the
        // literal in the table, without a tolerance. Infinity compares equal to itself.
        EXPECT_EQ(t.floatValue(), e.floatValue);
        EXPECT_EQ(t.attrType, e.attrType);
        EXPECT_EQ(t.attrArray, e.attrArray);
    }
}

// A row lists the whole result, including the final End token, whose position is one past the last
// character.
struct TokenCase {
    std::string source;
    std::vector<Expected> tokens;
};

// Columns count from 1 in bytes, and a tab counts as one. A type prefix joins its attribute only
// when nothing separates them: i[]@ids is one token, while "v [] @x" gives an identifier, two
// brackets and an untyped attribute.
const std::vector<TokenCase>& tokenCases() {
    // Integers too large for 64 bits are clamped, not rejected: 18446744073709551615 and the
    // number after it give the same value, whose bits read as -1 when signed.
    constexpr int64_t kSaturated = -1;  // 2^64 - 1 in the int64 field
    // A float too large becomes infinity and one too small becomes 0, so 1e999 and 1e-999 both lex
    // without an error.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Digits and exponent are combined before the range is judged: 400 zeros and a 1 after the
    // point make 1e-401, which with e300 gives 1e-101 and with e410 gives 1e9. A leading 0 does
    // not mean octal, so 0123 is 123. An unknown escape such as \q keeps its backslash, and a
    // backslash before a line break keeps both characters and lets the string go on.
    static const std::vector<TokenCase> cases = {
        {"", {op(Tok::End, 1, 1)}},
        {"  // note\n\t/* a\n b */  ", {op(Tok::End, 3, 8)}},
        {"x\n", {ident("x", 1, 1), op(Tok::End, 2, 1)}},
        {"/* one\nline */ y", {ident("y", 2, 9), op(Tok::End, 2, 10)}},
        {"/*/ still */z", {ident("z", 1, 13), op(Tok::End, 1, 14)}},
        {"a // c\nb", {ident("a", 1, 1), ident("b", 2, 1), op(Tok::End, 2, 2)}},
        // Attributes, plain and typed.
        {"@P", {attr("P", BaseType::Void, false, 1, 1), op(Tok::End, 1, 3)}},
        {"@_x1", {attr("_x1", BaseType::Void, false, 1, 1), op(Tok::End, 1, 5)}},
        {"v@N", {attr("N", BaseType::Vector, false, 1, 1), op(Tok::End, 1, 4)}},
        {"i[]@ids", {attr("ids", BaseType::Int, true, 1, 1), op(Tok::End, 1, 8)}},
        {" f@a u@b p@c 2@m 3@n 4@o s@t",
         {attr("a", BaseType::Float, false, 1, 2), attr("b", BaseType::Vector2, false, 1, 6),
          attr("c", BaseType::Vector4, false, 1, 10), attr("m", BaseType::Matrix2, false, 1, 14),
          attr("n", BaseType::Matrix3, false, 1, 18), attr("o", BaseType::Matrix, false, 1, 22),
          attr("t", BaseType::String, false, 1, 26), op(Tok::End, 1, 29)}},
        {"vN@x", {ident("vN", 1, 1), attr("x", BaseType::Void, false, 1, 3), op(Tok::End, 1, 5)}},
        {"av@x", {ident("av", 1, 1), attr("x", BaseType::Void, false, 1, 3), op(Tok::End, 1, 5)}},
        {"v [] @x",
         {ident("v", 1, 1), op(Tok::LBracket, 1, 3), op(Tok::RBracket, 1, 4),
          attr("x", BaseType::Void, false, 1, 6), op(Tok::End, 1, 8)}},
        {"v[]x",
         {ident("v", 1, 1), op(Tok::LBracket, 1, 2), op(Tok::RBracket, 1, 3), ident("x", 1, 4),
          op(Tok::End, 1, 5)}},
        {"2", {integer(2, 1, 1), op(Tok::End, 1, 2)}},
        // Numbers.
        {"0b101 0XfF 0x1Fg 0123",
         {integer(5, 1, 1), integer(255, 1, 7), integer(31, 1, 12), ident("g", 1, 16), integer(123, 1, 18),
          op(Tok::End, 1, 22)}},
        {"1e5 1.5e-3 7f 7F .5 1. 2E+2",
         {real(1e5, 1, 1), real(1.5e-3, 1, 5), real(7.0, 1, 12), real(7.0, 1, 15), real(0.5, 1, 18),
          real(1.0, 1, 21), real(200.0, 1, 24), op(Tok::End, 1, 28)}},
        {"1..2", {real(1.0, 1, 1), real(0.2, 1, 3), op(Tok::End, 1, 5)}},
        {"x.y", {ident("x", 1, 1), op(Tok::Dot, 1, 2), ident("y", 1, 3), op(Tok::End, 1, 4)}},
        {"18446744073709551615 18446744073709551616",
         {integer(kSaturated, 1, 1), integer(kSaturated, 1, 22), op(Tok::End, 1, 42)}},
        {"0xFFFFFFFFFFFFFFFF 0x10000000000000000",
         {integer(kSaturated, 1, 1), integer(kSaturated, 1, 20), op(Tok::End, 1, 39)}},
        {"0b" + std::string(65, '1'), {integer(kSaturated, 1, 1), op(Tok::End, 1, 68)}},
        {"9223372036854775807", {integer(INT64_MAX, 1, 1), op(Tok::End, 1, 20)}},
        {"1e999 1e-999 0.0e999999999999999999 " + std::string(400, '9') + ".5",
         {real(kInf, 1, 1), real(0.0, 1, 7), real(0.0, 1, 14), real(kInf, 1, 37), op(Tok::End, 1, 439)}},
        {"0." + std::string(400, '0') + "1e300", {real(1e-101, 1, 1), op(Tok::End, 1, 408)}},
        {"0." + std::string(400, '0') + "1e410", {real(1e9, 1, 1), op(Tok::End, 1, 408)}},
        // Strings.
        {"\"a\\qb\"", {str("a\\qb", 1, 1), op(Tok::End, 1, 7)}},
        {"'\\0'", {str(std::string(1, '\0'), 1, 1), op(Tok::End, 1, 5)}},
        {"\"it's\" 'say \"hi\"'", {str("it's", 1, 1), str("say \"hi\"", 1, 8), op(Tok::End, 1, 18)}},
        {"\"\\\"\\'\\\\\\n\\r\\t\"", {str("\"'\\\n\r\t", 1, 1), op(Tok::End, 1, 15)}},
        {"\"a\\\nb\" c", {str("a\\\nb", 1, 1), ident("c", 1, 8), op(Tok::End, 1, 9)}},
        {"\"x\\ty\" 'p' \"\\\\\" \"q\\\"r\"",
         {str("x\ty", 1, 1), str("p", 1, 8), str("\\", 1, 12), str("q\"r", 1, 17), op(Tok::End, 1, 23)}},
        // Operators: never three characters.
        {"a<<=b",
         {ident("a", 1, 1), op(Tok::ShiftLeft, 1, 2), op(Tok::Assign, 1, 4), ident("b", 1, 5),
          op(Tok::End, 1, 6)}},
        {">>= ->",
         {op(Tok::ShiftRight, 1, 1), op(Tok::Assign, 1, 3), op(Tok::Minus, 1, 5), op(Tok::Greater, 1, 6),
          op(Tok::End, 1, 7)}},
        {"&&||<=>===!=+=-=*=/=%=&=|=^=++--<<>>",
         {op(Tok::AndAnd, 1, 1), op(Tok::OrOr, 1, 3), op(Tok::LessEq, 1, 5), op(Tok::GreaterEq, 1, 7),
          op(Tok::EqEq, 1, 9), op(Tok::NotEq, 1, 11), op(Tok::PlusAssign, 1, 13), op(Tok::MinusAssign, 1, 15),
          op(Tok::StarAssign, 1, 17), op(Tok::SlashAssign, 1, 19), op(Tok::PercentAssign, 1, 21),
          op(Tok::AmpAssign, 1, 23), op(Tok::PipeAssign, 1, 25), op(Tok::CaretAssign, 1, 27),
          op(Tok::PlusPlus, 1, 29), op(Tok::MinusMinus, 1, 31), op(Tok::ShiftLeft, 1, 33),
          op(Tok::ShiftRight, 1, 35), op(Tok::End, 1, 37)}},
        {"=(){}[],;:?.+-*/%!~&|^<>",
         {op(Tok::Assign, 1, 1),   op(Tok::LParen, 1, 2),    op(Tok::RParen, 1, 3),
          op(Tok::LBrace, 1, 4),   op(Tok::RBrace, 1, 5),    op(Tok::LBracket, 1, 6),
          op(Tok::RBracket, 1, 7), op(Tok::Comma, 1, 8),     op(Tok::Semicolon, 1, 9),
          op(Tok::Colon, 1, 10),   op(Tok::Question, 1, 11), op(Tok::Dot, 1, 12),
          op(Tok::Plus, 1, 13),    op(Tok::Minus, 1, 14),    op(Tok::Star, 1, 15),
          op(Tok::Slash, 1, 16),   op(Tok::Percent, 1, 17),  op(Tok::Not, 1, 18),
          op(Tok::Tilde, 1, 19),   op(Tok::Amp, 1, 20),      op(Tok::Pipe, 1, 21),
          op(Tok::Caret, 1, 22),   op(Tok::Less, 1, 23),     op(Tok::Greater, 1, 24),
          op(Tok::End, 1, 25)}},
        {"\r\v\f if\r\n  x", {ident("if", 1, 5), ident("x", 2, 3), op(Tok::End, 2, 4)}},
    };
    return cases;
}

TEST(WrangleLexer, TokenTable) {
    for (const TokenCase& c : tokenCases()) {
        expectTokens(c.source, c.tokens);
    }
}

// Library functions such as strtod follow the locale's decimal sign. With a comma expected, they
// would stop at the point and read 1.5 as 1.
TEST(WrangleLexer, NumbersIgnoreACommaDecimalLocale) {
    locale_test::ScopedCommaLocale locale;
    // Which locales exist depends on the machine, so the test is reported as skipped where none
    // fits.
    if (!locale.enable()) {
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    for (const TokenCase& c : tokenCases()) {
        expectTokens(c.source, c.tokens);
    }
}

// The last field is the number of complete tokens left in the list when the error is found.
struct LexErrorCase {
    std::string source;
    const char* message;
    int32_t line;
    int32_t column;
    size_t tokensBefore;
};

// Errors point to where the faulty token begins, not to where reading stopped: the open string in
// s = "abc is reported at column 5. A missing attribute name is reported at the '@', and the
// prefix before it is not kept as a token, so v@ leaves zero tokens. Letters right after a decimal
// number are an error, unlike after a hexadecimal one, where 0x1Fg splits into 31 and g.
TEST(WrangleLexer, ErrorTable) {
    const std::vector<LexErrorCase> cases = {
        {"x;\n  #include", "Preprocessor directives are not supported", 2, 3, 2},
        {"a\n /* one\ntwo\nthree", "Unterminated comment", 2, 2, 1},
        {"/*/", "Unterminated comment", 1, 1, 0},
        {"@ 1", "Expected attribute name after '@'", 1, 1, 0},
        {"x @1", "Expected attribute name after '@'", 1, 3, 1},
        {"v@", "Expected attribute name after '@'", 1, 2, 0},
        {"f[]@[", "Expected attribute name after '@'", 1, 4, 0},
        {"s = \"abc", "Unterminated string", 1, 5, 2},
        {"s = 'ab\ncd'", "Unterminated string", 1, 5, 2},
        {"'ab\\", "Unterminated string", 1, 1, 0},
        {"0b2", "Invalid binary number", 1, 1, 0},
        {"y 0B", "Invalid binary number", 1, 3, 1},
        {"0x", "Invalid hexadecimal number", 1, 1, 0},
        {"0Xg", "Invalid hexadecimal number", 1, 1, 0},
        {"12abc", "Invalid number", 1, 1, 0},
        {"1e", "Invalid number", 1, 1, 0},
        {"1e+", "Invalid number", 1, 1, 0},
        {" 2D", "Invalid number", 1, 2, 0},
        {"1.5f2", "Invalid number", 1, 1, 0},
        {"a $", "Unexpected character", 1, 3, 1},
        {"`", "Unexpected character", 1, 1, 0},
        {"\\", "Unexpected character", 1, 1, 0},
        {"ab\xc3\xa9", "Unexpected character", 1, 3, 1},
        {"\x80x", "Unexpected character", 1, 1, 0},
    };
    for (const LexErrorCase& c : cases) {
        SCOPED_TRACE("source: " + c.source);
        TokenList tokens;
        std::string error;
        SourceLoc errorLoc;
        EXPECT_FALSE(tokenize(c.source, tokens, error, errorLoc));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(errorLoc.line, c.line);
        EXPECT_EQ(errorLoc.column, c.column);
        EXPECT_EQ(tokens.size(), c.tokensBefore);
        // End marks a list that was read to the end of the source, so a partial list must not
        // contain it.
        for (const Token& token : tokens) {
            EXPECT_NE(token.kind, Tok::End);
        }
    }
}

// Character tests such as isalpha may accept bytes from 128 up under some locales, which would let
// the meaning of a source change with the user's settings. Every such byte is tried after a valid
// letter, so the error must fall on column 2.
TEST(WrangleLexer, BytesAboveAsciiAreNeverLettersUnderAnyLocale) {
    locale_test::ScopedCommaLocale locale;
    if (!locale.enable()) {
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
    for (int byte = 128; byte < 256; ++byte) {
        const std::string source = std::string("a") + static_cast<char>(byte);
        TokenList tokens;
        std::string error;
        SourceLoc errorLoc;
        EXPECT_FALSE(tokenize(source, tokens, error, errorLoc)) << byte;
        EXPECT_EQ(error, "Unexpected character");
        EXPECT_EQ(errorLoc.column, 2);
    }
}

// A list is replaced, not extended, and the error arguments are written on failure alone. Callers
// can therefore reuse the list, but must take the return value, not the error text, as the sign of
// failure.
TEST(WrangleLexer, TokenizeReplacesTheListAndKeepsErrorsUntouchedOnSuccess) {
    TokenList tokens;
    std::string error = "kept";
    SourceLoc errorLoc{7, 9};
    ASSERT_FALSE(tokenize("a b $", tokens, error, errorLoc));
    EXPECT_EQ(tokens.size(), 2u);
    // The failed call above has overwritten both, so they are set to known values again before the
    // successful one.
    error = "kept";
    errorLoc = {7, 9};
    ASSERT_TRUE(tokenize("c", tokens, error, errorLoc));
    ASSERT_EQ(tokens.size(), 2u);
    // The size cannot tell the old list from the new one, since a and b make two tokens just as c
    // and End do. The text settles it.
    EXPECT_EQ(tokens[0].text, "c");
    EXPECT_EQ(error, "kept");
    EXPECT_EQ(errorLoc.line, 7);
    EXPECT_EQ(errorLoc.column, 9);
}

// These texts become part of the parser's syntax errors, so changing one changes messages that
// users see. Symbols are quoted, while classes of tokens are plain words.
TEST(WrangleLexer, TokenNames) {
    EXPECT_STREQ(tokenName(Tok::End), "end of code");
    EXPECT_STREQ(tokenName(Tok::Ident), "identifier");
    EXPECT_STREQ(tokenName(Tok::Attrib), "attribute");
    EXPECT_STREQ(tokenName(Tok::Pipe), "'|'");
    EXPECT_STREQ(tokenName(Tok::Assign), "'='");
    EXPECT_STREQ(tokenName(Tok::CaretAssign), "'^='");
    EXPECT_STREQ(tokenName(Tok::ShiftRight), "'>>'");
    // Values that match no token must give a placeholder instead of reading outside the names.
    EXPECT_STREQ(tokenName(static_cast<Tok>(48)), "?");
    EXPECT_STREQ(tokenName(static_cast<Tok>(255)), "?");
}

}  // namespace
}  // namespace zv::wrangle
