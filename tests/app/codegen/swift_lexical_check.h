// A lexical check of generated Swift, for want of a Swift compiler: string literals closed on
// their line with Swift's escapes only, brackets balanced, and none of the C++ forms.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace codegen {

// The first problem found, or "" when there is none.
inline std::string swiftLexicalProblem(const std::string& code) {
    std::vector<char> open;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < code.size()) {
        const std::size_t end = code.find('\n', start);
        const std::string line =
            code.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? code.size() : end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        std::string outside;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                break;
            }
            if (c != '"') {
                outside += c;
                if (c == '(' || c == '[' || c == '{') {
                    if (c == '{' && !open.empty() && open.back() != '{') {
                        return where + "a brace inside a call";
                    }
                    open.push_back(c);
                } else if (c == ')' || c == ']' || c == '}') {
                    const char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
                    if (open.empty() || open.back() != expected) {
                        return where + "unbalanced " + std::string(1, c);
                    }
                    open.pop_back();
                }
                continue;
            }
            outside += ' ';
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    closed = true;
                    break;
                }
                if (line[i] != '\\') {
                    continue;
                }
                const char escape = i + 1 < line.size() ? line[i + 1] : '\0';
                if (escape == 't' || escape == 'n' || escape == 'r' || escape == '"' || escape == '\\') {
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
        const std::size_t last = outside.find_last_not_of(' ');
        if (last != std::string::npos && outside[last] == ';') {
            return where + "a line that ends in a semicolon";
        }
        if (outside.find("nullptr") != std::string::npos) {
            return where + "nullptr";
        }
    }
    return open.empty() ? std::string() : "brackets left open";
}

}  // namespace codegen
