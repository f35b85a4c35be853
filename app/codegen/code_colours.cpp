/*
 * Colours one line by running independent passes over the same text, each of which finds its own
 * kind of token and writes its class into a shared vector. An index in the line and in the vector
 * means the same UTF-16 unit. A later pass overwrites what an earlier one left, so the call order
 * in colourLine decides which class wins. The passes read the text and not the colours already
 * set, and nothing is carried from one line to the next.
 */
#include "codegen/code_colours.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

namespace codegen {

namespace {

using Line = std::u16string_view;

// Units outside ASCII do not count as word characters, so an accented letter ends a word and acts
// as a boundary on either side of it.
bool isWord(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Returns `i` itself when no word character stands there or `i` is at the end; isDirectiveLine
// relies on this to recognise an empty name.
std::size_t wordEnd(Line line, std::size_t i) {
    while (i < line.size() && isWord(line[i])) {
        ++i;
    }
    return i;
}

// The sizes are compared first, which keeps the indexing below in range. The cast through unsigned
// char stops a byte above 127 from being sign-extended into a different UTF-16 unit.
bool equalsAscii(Line text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (text[i] != char16_t(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

bool startsWithAscii(Line text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsAscii(text.substr(0, prefix.size()), prefix);
}

constexpr std::array<std::string_view, 33> kCppKeywords = {
    "auto",   "bool",   "break",     "case",    "class",    "const",  "constexpr", "continue", "default",
    "do",     "double", "else",      "enum",    "explicit", "false",  "float",     "for",      "if",
    "inline", "int",    "namespace", "nullptr", "private",  "public", "return",    "static",   "struct",
    "switch", "this",   "true",      "using",   "void",     "while"};

constexpr std::array<std::string_view, 41> kCsKeywords = {
    "bool",   "break",   "byte",   "class",    "const",   "continue", "default", "double",   "else",
    "false",  "finally", "float",  "for",      "foreach", "if",       "in",      "int",      "long",
    "new",    "null",    "out",    "override", "params",  "private",  "public",  "readonly", "ref",
    "return", "sealed",  "static", "string",   "struct",  "this",     "true",    "try",      "uint",
    "using",  "var",     "void",   "extern",   "typeof"};

constexpr std::array<std::string_view, 29> kSwiftWords = {
    "as",      "break",  "case",  "class",  "continue", "default", "else", "enum",  "false", "final",
    "for",     "func",   "guard", "if",     "import",   "in",      "init", "inout", "let",   "nil",
    "private", "return", "self",  "static", "struct",   "true",    "var",  "where", "while"};

constexpr std::array<std::string_view, 2> kSwiftAttributes = {"@discardableResult", "@autoclosure"};

constexpr std::array<std::string_view, 14> kTypeNames = {
    "Vessimar", "SceneNode", "Node",  "SpareParm", "SceneEntry", "Spare", "Geometry",
    "Int32",    "Int64",     "Float", "Double",    "String",     "Bool"};

// The lists are arrays of different lengths and so of different types, which is why the search is
// a generic lambda and the choice a switch.
bool isKeyword(Line word, int language) {
    const auto listed = [word](const auto& words) {
        return std::any_of(words.begin(), words.end(),
                           [word](std::string_view w) { return equalsAscii(word, w); });
    };
    switch (language) {
        case 0:
            return listed(kCppKeywords);
        case 1:
            return listed(kCsKeywords);
        case 2:
            return listed(kSwiftWords);
        default:
            return false;
    }
}

// Fills the half-open range from `from` up to but not including `to`. Nothing is checked here:
// callers must keep from <= to <= colours.size().
void paint(std::vector<CodeColour>& colours, std::size_t from, std::size_t to, CodeColour colour) {
    std::fill(colours.begin() + std::ptrdiff_t(from), colours.begin() + std::ptrdiff_t(to), colour);
}

// Keywords: a whole word not after a word character or "@"; Swift's attributes with their "@".
void paintKeywords(Line line, int language, std::vector<CodeColour>& colours) {
    for (std::size_t i = 0; i < line.size();) {
        // The loop reaches a word at its start, so the word test matters for a Swift "@": in
        // "x@autoclosure" the "@" follows a word character and is not free, and the name after it
        // is not free because of the "@".
        const bool free = i == 0 || (!isWord(line[i - 1]) && line[i - 1] != u'@');
        if (free && language == 2 && line[i] == u'@') {
            // The compared text includes the "@", as the listed attributes do. An attribute that
            // is not listed falls through: its "@" is stepped over and its name is then not free,
            // so "@class" does not turn into a keyword.
            const std::size_t end = wordEnd(line, i + 1);
            const Line word = line.substr(i, end - i);
            if (std::any_of(kSwiftAttributes.begin(), kSwiftAttributes.end(),
                            [word](std::string_view w) { return equalsAscii(word, w); })) {
                paint(colours, i, end, CodeColour::Keyword);
                i = end;
                continue;
            }
        }
        if (!isWord(line[i])) {
            ++i;
            continue;
        }
        const std::size_t end = wordEnd(line, i);
        if (free && isKeyword(line.substr(i, end - i), language)) {
            paint(colours, i, end, CodeColour::Keyword);
        }
        // The whole word is skipped whether it was painted or not, so the "if" inside "notify" is
        // not tested.
        i = end;
    }
}

// Type names: engine and host prefixes, "std::" names and the listed names, as whole words.
void paintTypes(Line line, std::vector<CodeColour>& colours) {
    for (std::size_t i = 0; i < line.size();) {
        if (!isWord(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = wordEnd(line, i);
        const Line word = line.substr(i, end - i);
        // A bare "ZV_" or "HOST_" is no type name, since the length tests ask for at least one
        // more character; "Zv" needs an upper-case letter after it.
        bool type =
            (startsWithAscii(word, "ZV_") && word.size() > 3) ||
            (startsWithAscii(word, "HOST_") && word.size() > 5) ||
            (word.size() > 2 && word[0] == u'Z' && word[1] == u'v' && word[2] >= u'A' && word[2] <= u'Z') ||
            startsWithAscii(word, "Zorvan");
        // The bound on end + 2 makes the three reads after it valid. In "std::vector<int>" the
        // word ends at 3 and `end` moves to 11, so "std::vector" is painted as one run; "std"
        // without a name after it stays as it was.
        if (!type && equalsAscii(word, "std") && end + 2 < line.size() && line[end] == u':' &&
            line[end + 1] == u':' && isWord(line[end + 2])) {
            end = wordEnd(line, end + 2);
            type = true;
        }
        type = type || std::any_of(kTypeNames.begin(), kTypeNames.end(),
                                   [word](std::string_view w) { return equalsAscii(word, w); });
        if (type) {
            paint(colours, i, end, CodeColour::Type);
        }
        i = end;
    }
}

// Call names: a word that starts with a letter or "_" right before "(".
void paintCalls(Line line, std::vector<CodeColour>& colours) {
    for (std::size_t i = 0; i < line.size();) {
        if (!isWord(line[i])) {
            ++i;
            continue;
        }
        const std::size_t end = wordEnd(line, i);
        // The parenthesis must touch the word. As this pass follows the keyword and type passes,
        // "if(" becomes a call while "if (" stays a keyword, and in "std::max(" the "std::" stays
        // a type while "max" becomes a call.
        if (!isDigit(line[i]) && end < line.size() && line[end] == u'(') {
            paint(colours, i, end, CodeColour::Call);
        }
        i = end;
    }
}

// Returns `i` when no digit stands there, which numberEnd uses to test for an empty run of digits.
std::size_t digitsEnd(Line line, std::size_t i) {
    while (i < line.size() && isDigit(line[i])) {
        ++i;
    }
    return i;
}

// The end of a number at `start`: "-"?, digits, "." digits?, an exponent?, "f"?, ending at a word
// boundary; the longest parts are tried first and shorter ones after them. 0 when there is none.
std::size_t numberEnd(Line line, std::size_t start) {
    const auto boundary = [line](std::size_t end) {
        return end == line.size() || !isWord(line[end]);
    };
    const std::size_t whole = start < line.size() && line[start] == u'-' ? start + 1 : start;
    const std::size_t wholeEnd = digitsEnd(line, whole);
    if (wholeEnd == whole) {
        return 0;
    }
    // Shorter digit runs leave a digit next, which neither a later part nor a boundary accepts.
    std::size_t fractions[2] = {0, wholeEnd};
    std::size_t fractionCount = 0;
    // A point counts when a digit follows it, so "1." ends before the point. The candidates are
    // stored longest first, and the end of the whole digits is always the last one.
    if (wholeEnd < line.size() && line[wholeEnd] == u'.' && digitsEnd(line, wholeEnd + 1) > wholeEnd + 1) {
        fractions[fractionCount++] = digitsEnd(line, wholeEnd + 1);
    }
    fractions[fractionCount++] = wholeEnd;
    for (std::size_t f = 0; f < fractionCount; ++f) {
        const std::size_t afterFraction = fractions[f];
        std::size_t exponents[2] = {0, afterFraction};
        std::size_t exponentCount = 0;
        if (afterFraction < line.size() && (line[afterFraction] == u'e' || line[afterFraction] == u'E')) {
            std::size_t digits = afterFraction + 1;
            if (digits < line.size() && (line[digits] == u'-' || line[digits] == u'+')) {
                ++digits;
            }
            if (digitsEnd(line, digits) > digits) {
                exponents[exponentCount++] = digitsEnd(line, digits);
            }
        }
        exponents[exponentCount++] = afterFraction;
        // In "1.5e3f" the fraction ends at 3 and the exponent at 5, and the "f" gives 6. In "1e5x"
        // neither 3 nor 1 is a boundary, so the result is 0 and nothing is painted.
        for (std::size_t e = 0; e < exponentCount; ++e) {
            const std::size_t end = exponents[e];
            if (end < line.size() && line[end] == u'f' && boundary(end + 1)) {
                return end + 1;
            }
            if (boundary(end)) {
                return end;
            }
        }
    }
    return 0;
}

void paintNumbers(Line line, std::vector<CodeColour>& colours) {
    for (std::size_t i = 0; i < line.size();) {
        // Digits after a word character or a point are not a number of their own: the 1 in "x1"
        // and the last part of "1.2.3" stay unpainted. In "5-3" the minus follows a word
        // character, so both digits are painted without it.
        const bool free = i == 0 || (!isWord(line[i - 1]) && line[i - 1] != u'.');
        const std::size_t end = free ? numberEnd(line, i) : 0;
        // A match ends at least one past its start, so 0 is free to mean that there is none.
        if (end) {
            paint(colours, i, end, CodeColour::Number);
            i = end;
        } else {
            ++i;
        }
    }
}

// A "#word" directive line, or a line that is one "[Word(...)]" attribute.
bool isDirectiveLine(Line line) {
    std::size_t i = 0;
    while (i < line.size() && isSpace(line[i])) {
        ++i;
    }
    if (i + 1 < line.size() && line[i] == u'#' && isWord(line[i + 1])) {
        return true;
    }
    if (i >= line.size() || line[i] != u'[') {
        return false;
    }
    const std::size_t name = wordEnd(line, i + 1);
    if (name == i + 1 || name >= line.size() || line[name] != u'(') {
        return false;
    }
    std::size_t end = line.size();
    while (end > 0 && isSpace(line[end - 1])) {
        --end;
    }
    // `name` is the index of the "(", so the shortest attribute, "[A()]", has name 2 and end 5.
    // Without the length test the ")" and "]" could be looked for in front of the "(". The text
    // between the parentheses is not examined.
    return end >= name + 3 && line[end - 2] == u')' && line[end - 1] == u']';
}

// String literals and a line comment, over everything else.
void paintStringsAndComment(Line line, std::vector<CodeColour>& colours) {
    const std::size_t length = line.size();
    for (std::size_t i = 0; i < length;) {
        // Strings are stepped over whole, so a "//" inside quotes does not start a comment, and
        // quotes after a real "//" are not reached.
        if (line[i] == u'/' && i + 1 < length && line[i + 1] == u'/') {
            paint(colours, i, length, CodeColour::Comment);
            return;
        }
        if (line[i] != u'"') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < length && line[end] != u'"') {
            // A backslash takes the next unit with it, so an escaped quote does not close the
            // string. At the end of a line this can carry `end` past `length`; the min below
            // brings it back, and an unclosed string is coloured to the end of the line.
            end += line[end] == u'\\' ? 2 : 1;
        }
        end = std::min(end + 1, length);
        paint(colours, i, end, CodeColour::String);
        i = end;
    }
}

}  // namespace

void colourLine(std::u16string_view line, int language, std::vector<CodeColour>& colours) {
    // Resizes and clears whatever the caller passes in, so one vector can serve line after line.
    colours.assign(line.size(), CodeColour::None);
    paintKeywords(line, language, colours);
    paintTypes(line, colours);
    paintCalls(line, colours);
    paintNumbers(line, colours);
    // Placed before the last pass so that the quoted name in an include line and a comment after
    // it keep their own colours.
    if (isDirectiveLine(line)) {
        paint(colours, 0, line.size(), CodeColour::Directive);
    }
    paintStringsAndComment(line, colours);
}

}  // namespace codegen
