// A lexical check of generated Swift, for want of a Swift compiler: string literals closed on
// their line with Swift's escapes only, brackets balanced, numbers in Swift's form, constants that
// are no keyword and are declared once, and none of the C++ forms.
#pragma once

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace codegen {

// Words that Swift does not take as a name without backquotes.
inline const std::set<std::string>& swiftKeywords() {
    // Built on the first call and shared by later ones. The set is consulted for names declared
    // with let, not for words in other places.
    static const std::set<std::string> words = {"associatedtype",
                                                "class",
                                                "deinit",
                                                "enum",
                                                "extension",
                                                "fileprivate",
                                                "func",
                                                "import",
                                                "init",
                                                "inout",
                                                "internal",
                                                "let",
                                                "operator",
                                                "private",
                                                "precedencegroup",
                                                "protocol",
                                                "public",
                                                "rethrows",
                                                "static",
                                                "struct",
                                                "subscript",
                                                "typealias",
                                                "var",
                                                "break",
                                                "case",
                                                "catch",
                                                "continue",
                                                "default",
                                                "defer",
                                                "do",
                                                "else",
                                                "fallthrough",
                                                "for",
                                                "guard",
                                                "if",
                                                "in",
                                                "repeat",
                                                "return",
                                                "throw",
                                                "switch",
                                                "where",
                                                "while",
                                                "Any",
                                                "as",
                                                "await",
                                                "false",
                                                "is",
                                                "nil",
                                                "self",
                                                "Self",
                                                "super",
                                                "throws",
                                                "true",
                                                "try",
                                                "_"};
    return words;
}

// The cast matters: std::isalnum is undefined for a negative char, which a byte of UTF-8 text can
// be.
inline bool isSwiftNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The problem of a number that starts at `i` of the code outside strings, or "" when it has Swift's
// form: digits, a fraction with digits on both sides of the point, an exponent.
inline std::string swiftNumberProblem(const std::string& outside, std::size_t& i) {
    // Moves the caller's position past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < outside.size() && std::isdigit(static_cast<unsigned char>(outside[i]))) {
            ++i;
        }
        return i > start;
    };
    // The caller sends a point here only when a digit follows it and no name or closing bracket
    // comes before it, as in "(.5".
    if (outside[i] == '.') {
        return "a number that starts with a point";
    }
    digits();
    // A name character after the point is allowed, so "1.5" and a member access such as "1.max"
    // pass, while "1." and "1.)" are reported.
    if (i < outside.size() && outside[i] == '.' &&
        !(i + 1 < outside.size() && isSwiftNameChar(outside[i + 1]))) {
        return "a number that ends with a point";
    }
    // The point is consumed only before a digit. For "1.max" the position stays on the point, and
    // the caller reads on from there.
    if (i + 1 < outside.size() && outside[i] == '.' &&
        std::isdigit(static_cast<unsigned char>(outside[i + 1]))) {
        ++i;
        digits();
    }
    // The sign is optional but a digit has to follow: "1e+02" passes and "1e+" does not.
    if (i < outside.size() && (outside[i] == 'e' || outside[i] == 'E')) {
        ++i;
        if (i < outside.size() && (outside[i] == '+' || outside[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return "an exponent without digits";
        }
    }
    // Catches suffixes and prefixes of C++ numbers: "2.5f" stops at the f, and "0x10" stops at the
    // x after its single leading digit.
    return i < outside.size() && isSwiftNameChar(outside[i]) ? "a number run into a name" : "";
}

// The problem of the code outside strings and comments of one line, or "".
inline std::string swiftWordProblem(const std::string& outside, std::set<std::string>& declared,
                                    std::set<std::string>& used) {
    // The header has no increment, so each branch has to move i forward itself or return. Names
    // are consumed whole further down, which means that the digit in geo1 does not reach the
    // number check.
    for (std::size_t i = 0; i < outside.size();) {
        const char c = outside[i];
        // Tells a member access from a fraction without its leading zero: the point in "t.0"
        // follows a name and is passed over, the one in "(.5" starts a number.
        const bool afterName =
            i > 0 && (isSwiftNameChar(outside[i - 1]) || outside[i - 1] == ')' || outside[i - 1] == ']');
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && !afterName && i + 1 < outside.size() &&
             std::isdigit(static_cast<unsigned char>(outside[i + 1])))) {
            const std::string problem = swiftNumberProblem(outside, i);
            if (!problem.empty()) {
                return problem;
            }
            continue;
        }
        if (!isSwiftNameChar(c)) {
            if (c == ':' && i + 1 < outside.size() && outside[i + 1] == ':') {
                return "a C++ scope";
            }
            // Spaces after the sign are skipped, so "- 5" is accepted. A sign before a comma, a
            // closing bracket, another sign or the end of the line has lost its operand, as in
            // "(1, -)".
            if (c == '-' || c == '+') {
                const std::size_t next = outside.find_first_not_of(' ', i + 1);
                if (next == std::string::npos || outside[next] == ',' || outside[next] == ')' ||
                    outside[next] == ']' || outside[next] == '-' || outside[next] == '+') {
                    return "a sign without a number";
                }
            }
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < outside.size() && isSwiftNameChar(outside[i])) {
            ++i;
        }
        const std::string word = outside.substr(start, i - start);
        // Words after a point are kept out of the used set, so Double.nan does not count as a use
        // of a bare nan.
        const bool member = start > 0 && outside[start - 1] == '.';
        if (word == "let") {
            // With nothing after let, both positions are npos; the loop then does not run and the
            // name stays empty, which is reported like a keyword.
            std::size_t name = outside.find_first_not_of(' ', i);
            std::size_t end = name;
            while (end < outside.size() && isSwiftNameChar(outside[end])) {
                ++end;
            }
            const std::string constant = name == std::string::npos ? "" : outside.substr(name, end - name);
            if (constant.empty() || swiftKeywords().count(constant)) {
                return "a constant named " + constant;
            }
            // The set lasts for the whole text and knows no scopes, so the same constant name in
            // two functions is reported as well.
            if (!declared.insert(constant).second) {
                return "a second constant named " + constant;
            }
            // Jumps past the name, so that a declaration is not also recorded as a use of it.
            i = end;
        } else if (word == "nullptr") {
            return "nullptr";
        } else if (!member) {
            used.insert(word);
        }
    }
    return "";
}

// The first problem found, or "" when there is none.
inline std::string swiftLexicalProblem(const std::string& code) {
    // These three carry over from line to line: a call may stay open across lines, and names are
    // compared over the whole text.
    std::vector<char> open;
    std::set<std::string> declared;
    std::set<std::string> used;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < code.size()) {
        const std::size_t end = code.find('\n', start);
        // The last line may lack its newline. In that case the rest of the text is taken and start
        // moves to the end, which stops the loop.
        const std::string line =
            code.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? code.size() : end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Collects the line without its comment and with one blank for each string, so that the
        // number and word checks cannot trip over text inside quotes.
        std::string outside;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // Reached only outside strings, because a string is consumed whole below; a "//"
            // within quotes does not cut the line.
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                break;
            }
            if (c != '"') {
                outside += c;
                if (c == '(' || c == '[' || c == '{') {
                    // A brace may open at the top level or directly inside another brace. Within
                    // parentheses or square brackets, as in "f({", it is taken for a C++
                    // initializer list left in the output.
                    if (c == '{' && !open.empty() && open.back() != '{') {
                        return where + "a brace inside a call";
                    }
                    open.push_back(c);
                } else if (c == ')' || c == ']' || c == '}') {
                    // The closing character has to match the innermost open bracket, so "([)]"
                    // fails at the parenthesis even though the counts agree.
                    const char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
                    if (open.empty() || open.back() != expected) {
                        return where + "unbalanced " + std::string(1, c);
                    }
                    open.pop_back();
                }
                continue;
            }
            // Keeps the code on both sides of a string apart, so that two words cannot merge into
            // one.
            outside += ' ';
            bool closed = false;
            // Continues with the outer loop's position and leaves it on the closing quote, which
            // the outer loop then steps over.
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    closed = true;
                    break;
                }
                if (line[i] != '\\') {
                    continue;
                }
                // A backslash at the very end of the line yields a null character, which matches
                // no escape and is reported.
                const char escape = i + 1 < line.size() ? line[i + 1] : '\0';
                if (escape == 't' || escape == 'n' || escape == 'r' || escape == '"' || escape == '\\') {
                    // Steps over the escaped character, so that an escaped quote does not end the
                    // string.
                    ++i;
                    continue;
                }
                if (escape != 'u' || i + 2 >= line.size() || line[i + 2] != '{') {
                    return where + "an escape Swift does not have";
                }
                std::size_t digits = 0;
                for (i += 3; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
                    ++digits;
                }
                if (digits == 0 || digits > 8 || i >= line.size() || line[i] != '}') {
                    return where + "a broken \\u{} escape";
                }
            }
            if (!closed) {
                return where + "a string that is not closed on its line";
            }
        }
        // The comment is already gone from this text, so "f(); // note" is caught, while a
        // semicolon inside a string is not seen.
        const std::size_t last = outside.find_last_not_of(' ');
        if (last != std::string::npos && outside[last] == ';') {
            return where + "a line that ends in a semicolon";
        }
        const std::string problem = swiftWordProblem(outside, declared, used);
        if (!problem.empty()) {
            return where + problem;
        }
    }
    // Words that stand for no number in Swift, unless a constant of the scene has that name.
    for (const char* word : {"inf", "nan", "infinity"}) {
        // Waits until all lines are read, when both sets are complete. A bare nan is reported
        // unless some line declares a constant of that name.
        if (used.count(word) && !declared.count(word)) {
            return std::string("the undeclared name ") + word;
        }
    }
    // Anything left on the stack was opened and not closed by the end of the text, so there is no
    // single line to name.
    return open.empty() ? std::string() : "brackets left open";
}

}  // namespace codegen
