/*
 * Produces the small pieces of text that generated code is built from: quoted strings, comment
 * text, lists, scene name stems and chained statements. String and comment text share
 * appendEscape, which either consumes input and writes an escape or leaves the byte to its caller;
 * the callers differ in how they treat quotes, backslashes and the delete byte. The name functions
 * reduce arbitrary text to ASCII letters and digits, and then repair results that are empty or
 * start with a digit. The functions keep no state between calls.
 */
#include "codegen/literals.h"

#include <cstdio>
#include <locale>

#include "codegen/c_numbers.h"
#include "codegen/identifiers.h"

namespace codegen {

namespace {

// Compared with the head plus its single call; the statement's terminator is not counted.
constexpr std::size_t kLiteralLineLimit = 116;

// The escape of a control byte that has no two-character escape.
std::string controlEscape(unsigned char byte, Language language) {
    char buffer[16];
    if (language == Language::CSharp) {
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(byte));
    } else if (language == Language::Swift) {
        std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(byte));
    } else {
        // An octal escape ends after three digits at the latest, hence the padding: byte 1
        // followed by the character 7 becomes "\0017" and still reads as two characters. A hex
        // escape would swallow the 7.
        std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(byte));
    }
    return buffer;
}

// The code point of a line or direction control that starts at `i` (U+0085, U+2028, U+2029,
// U+202A to U+202E, U+2066 to U+2069) and its length in bytes; 0 when there is none.
unsigned invisibleControl(const std::string& text, std::size_t i, std::size_t& length) {
    const auto at = [&](std::size_t k) {
        return static_cast<unsigned char>(text[i + k]);
    };
    // The lambda above does no bounds check; each test below compares the bytes left before it
    // reads the second or third one.
    const std::size_t left = text.size() - i;
    if (left >= 2 && at(0) == 0xC2 && at(1) == 0x85) {
        length = 2;
        return 0x85;
    }
    if (left >= 3 && at(0) == 0xE2 && at(1) == 0x80 && at(2) >= 0xA8 && at(2) <= 0xAE) {
        length = 3;
        // The last byte carries the low six bits above 0x80: E2 80 A8 gives 0x2000 + 0x28 =
        // 0x2028. The second range works alike, E2 81 A6 giving 0x2040 + 0x26 = 0x2066.
        return 0x2000 + (at(2) - 0x80);
    }
    if (left >= 3 && at(0) == 0xE2 && at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9) {
        length = 3;
        return 0x2040 + (at(2) - 0x80);
    }
    return 0;
}

// Four digits are enough outside Swift because the largest code point passed in is 0x2069.
std::string codePointEscape(unsigned cp, Language language) {
    char buffer[16];
    if (language == Language::Swift) {
        std::snprintf(buffer, sizeof buffer, "\\u{%X}", cp);
    } else {
        std::snprintf(buffer, sizeof buffer, "\\u%04X", cp);
    }
    return buffer;
}

// Appends the escape of the byte at `i` when it needs one and moves `i` past what it consumed.
bool appendEscape(const std::string& text, std::size_t& i, Language language, bool escapeDelete,
                  std::string& out) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
        case '\t':
            out += "\\t";
            ++i;
            return true;
        case '\n':
            out += "\\n";
            ++i;
            return true;
        case '\r':
            out += "\\r";
            ++i;
            return true;
        default:
            break;
    }
    // Tab, line feed and carriage return have already been handled by the switch. Quotes and
    // backslashes are not touched here; stringLiteral deals with them before it calls.
    if (c < 0x20 || (escapeDelete && c == 0x7F)) {
        out += controlEscape(c, language);
        ++i;
        return true;
    }
    std::size_t length = 0;
    if (const unsigned cp = invisibleControl(text, i, length)) {
        out += codePointEscape(cp, language);
        i += length;
        return true;
    }
    // Neither `i` nor `out` has changed at this point, so the caller must copy the byte and
    // advance itself or its loop would not end. Other UTF-8 sequences pass through this way, byte
    // by byte.
    return false;
}

}  // namespace

std::string stringLiteral(const std::string& text, Language language) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Doubling the backslash keeps text such as \n literal, and in Swift also stops \( from
        // starting an interpolation.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            ++i;
        } else if (!appendEscape(text, i, language, false, out)) {
            out += c;
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string commentText(const std::string& text, Language language, bool endsLine) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (!appendEscape(text, i, language, true, out)) {
            out += text[i];
            ++i;
        }
    }
    if (endsLine && language == Language::Cpp) {
        // Looking past blanks alone is enough, since tabs and line ends have become escapes by
        // now, and those end in a letter. The full stop goes after the blanks.
        const std::size_t last = out.find_last_not_of(' ');
        if (last != std::string::npos && out[last] == '\\') {
            out += '.';
        }
    }
    return out;
}

std::string listLiteral(const Emitter& emitter, const std::vector<std::string>& items) {
    const bool cpp = emitter.language == Language::Cpp;
    std::string out = cpp ? "{" : "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out += ", ";
        }
        out += items[i];
    }
    out += cpp ? "}" : "]";
    return out;
}

// Each byte that is not an ASCII letter or digit ends a word, and the rest of a word keeps its
// case: "my-scene 2b" becomes "MyScene2b" and "3d view" becomes "Scene3dView".
std::string pascalSceneName(const std::string& sceneName) {
    std::string out;
    bool wordStart = true;
    for (char c : sceneName) {
        if (isAsciiAlnum(static_cast<unsigned char>(c))) {
            out += wordStart ? asciiUpper(c) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    // The fallback has to come before the digit test, which reads the first character.
    if (out.empty()) {
        out = "ZorvanScene";
    }
    if (isAsciiDigit(static_cast<unsigned char>(out[0]))) {
        out.insert(0, "Scene");
    }
    return out;
}

// Words split at other characters and where a capital follows a lower-case letter: "MyScene-2"
// becomes "my_scene_2", but "HTTPServer" becomes "httpserver" because its S follows another
// capital.
std::string snakeSceneName(const std::string& sceneName) {
    std::string out;
    const auto underscore = [&] {
        // Prevents a leading underscore and doubled ones, so at most one is left to strip at the
        // end.
        if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    };
    for (std::size_t i = 0; i < sceneName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sceneName[i]);
        if (!isAsciiAlnum(c)) {
            underscore();
            continue;
        }
        if (i > 0 && isAsciiUpper(c) && isAsciiLower(static_cast<unsigned char>(sceneName[i - 1]))) {
            underscore();
        }
        out += asciiLower(static_cast<char>(c));
    }
    while (!out.empty() && out.back() == '_') {
        out.pop_back();
    }
    if (out.empty()) {
        out = "zorvan_scene";
    }
    if (isAsciiDigit(static_cast<unsigned char>(out[0]))) {
        out.insert(0, "scene_");
    }
    // Checked last, on the finished stem, because the steps before it can still change the text.
    if (reservedWords().count(out)) {
        out += "_scene";
    }
    return out;
}

std::string variableForPath(const Emitter& emitter, const std::string& path) {
    if (path == "/obj") {
        return "obj";
    }
    const auto found = emitter.model->nodeIndex.find(path);
    return found == emitter.model->nodeIndex.end() ? std::string()
                                                   : emitter.model->nodes[found->second].identifier;
}

// The classic locale keeps numbers free of digit grouping and gives them a point, whatever the
// global locale is. The reserved buffer reaches the stream only through the C++20 constructor that
// takes a moved string; an older one copies the empty text.
std::ostringstream reservedStream(std::size_t capacity) {
    std::string text;
    text.reserve(capacity);
    std::ostringstream out(std::move(text));
    out.imbue(std::locale::classic());
    return out;
}

void writeChainedStatement(const Emitter& emitter, std::ostream& out, const std::string& head,
                           const std::vector<std::string>& calls, const std::string& indent) {
    const char* end = emitter.language == Language::Cpp ? ";" : "";
    // Only a single call can share the head's line; two or more are always spread out, however
    // short. A call that already contains a line break, as keyListText can produce, also goes
    // below the head.
    if (calls.size() == 1 && head.size() + calls[0].size() <= kLiteralLineLimit &&
        calls[0].find('\n') == std::string::npos) {
        out << head << calls[0] << end << '\n';
        return;
    }
    out << head;
    for (const std::string& call : calls) {
        out << '\n' << indent << "    " << call;
    }
    out << end << '\n';
}

}  // namespace codegen
