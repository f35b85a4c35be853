/*
 * Scans a text from left to right and reports the byte range of each quoted ch path to a callback.
 * matchAt tests a single start position; forEachPathMatch then moves on by one byte, jumps behind
 * the match, or stops when no closing quote is left.
 */
#include "nodes/ch/reference_pattern.h"

namespace zv::ch {
namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t skipSpaces(std::string_view text, size_t i) {
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return i;
}

enum class Match { kNone, kFound, kNoneLater };

// The match starting at `start`, with the range of its path. kNoneLater: the
// text has no closing quote left, so no later position can match either.
Match matchAt(std::string_view text, size_t start, size_t& begin, size_t& end) {
    // A word character in front makes this the tail of a longer name, as in match("x").
    if (start > 0 && isWordChar(text[start - 1])) {
        return Match::kNone;
    }
    if (text.compare(start, 2, "ch") != 0) {
        return Match::kNone;
    }
    size_t i = skipSpaces(text, start + 2);
    if (i >= text.size() || text[i] != '(') {
        return Match::kNone;
    }
    i = skipSpaces(text, i + 1);
    if (i >= text.size() || text[i] != '"') {
        return Match::kNone;
    }
    begin = i + 1;
    end = text.find('"', begin);
    return end == std::string_view::npos ? Match::kNoneLater : Match::kFound;
}

}  // namespace

void forEachPathMatch(std::string_view text, const std::function<void(size_t begin, size_t end)>& visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t begin = 0;
        size_t end = 0;
        switch (matchAt(text, start, begin, end)) {
            case Match::kFound:
                visit(begin, end);
                // Resuming behind the closing quote keeps text inside a path from matching. For
                // ch("a") begin is 4, end is 5 and the scan goes on at 6.
                start = end + 1;
                break;
            case Match::kNone:
                ++start;
                break;
            case Match::kNoneLater:
                return;
        }
    }
}

}  // namespace zv::ch
