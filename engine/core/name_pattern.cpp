/*
 * Matches names against glob patterns and lists of them without allocating or keeping state.
 * matchAttribPattern cuts a list into tokens and lets matchWildcard judge each one, while
 * patternNamesOnly just inspects how tokens begin.
 */
#include "core/name_pattern.h"

#include <cctype>
#include <cstddef>

namespace zv::geo {

bool isPatternSpace(char c) {
    // The cast matters where char is signed: a negative value other than EOF is undefined for
    // isspace.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool matchWildcard(std::string_view pattern, std::string_view text) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = kNoStar;
    std::size_t restart = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p;
            restart = t;
            ++p;
        } else if (star == kNoStar) {
            return false;
        } else {
            // The last star takes in one more byte and matching resumes right after it. For "a*bc"
            // on "abbc" the star is first empty, c fails against the second b, and the retry from
            // there matches.
            ++restart;
            t = restart;
            p = star + 1;
        }
    }
    // Stars left over at the end of the text match the empty run.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool matchAttribPattern(std::string_view patterns, std::string_view name, bool commas) {
    auto isSeparator = [commas](char c) {
        return isPatternSpace(c) || (commas && c == ',');
    };
    bool selected = false;
    std::size_t i = 0;
    while (i < patterns.size()) {
        while (i < patterns.size() && isSeparator(patterns[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < patterns.size() && !isSeparator(patterns[i])) {
            ++i;
        }
        // Only trailing separators were left.
        if (begin == i) {
            break;
        }
        std::string_view token = patterns.substr(begin, i - begin);
        const bool exclude = token.front() == '^';
        if (exclude) {
            token.remove_prefix(1);
        }
        if (matchWildcard(token, name)) {
            // Later tokens override earlier ones: for the name Cd, "C? ^Cd" ends unselected and
            // "^Cd C?" selected.
            selected = !exclude;
        }
    }
    return selected;
}

bool patternNamesOnly(std::string_view pattern) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (isSpace(pattern[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < pattern.size() && !isSpace(pattern[end])) {
            ++end;
        }
        std::string_view token = pattern.substr(i, end - i);
        if (token.front() == '^' || token.front() == '!') {
            token.remove_prefix(1);
        }
        // A lone '^' or '!' leaves nothing to inspect; the digit stands in so that the test below
        // rejects it.
        const char c = token.empty() ? '0' : token.front();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) {
            return false;
        }
        i = end;
    }
    return true;
}

}  // namespace zv::geo
