#pragma once

// Helpers shared by the group pattern evaluators: cutting a pattern into
// tokens, reading decimal numbers and number tokens, and matching group
// names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/memory_tracker.h"
#include "core/name_pattern.h"

namespace zv {
class StringsTable;
}

namespace zv::geo {

inline bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The token without all its leading "^" and "!" bytes.
inline std::string_view skipPatternPrefixes(std::string_view token) {
    const std::size_t start = token.find_first_not_of("^!");
    return start == std::string_view::npos ? std::string_view{} : token.substr(start);
}

// True when the pattern holds nothing but white space.
bool isBlankPattern(std::string_view pattern);

// fn(token) for every white-space separated token, left to right, while fn
// returns true.
template <class Fn>
void forEachPatternToken(std::string_view pattern, Fn&& fn) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        while (i < pattern.size() && isPatternSpace(pattern[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < pattern.size() && !isPatternSpace(pattern[i])) {
            ++i;
        }
        if (i > begin && !fn(pattern.substr(begin, i - begin))) {
            return;
        }
    }
}

// fn(subtract, complement, body) for every token whose body is not empty,
// while fn returns true: a leading "^" subtracts the body, a leading "!"
// stands for its complement.
template <class Fn>
void forEachPatternTerm(std::string_view pattern, Fn&& fn) {
    forEachPatternToken(pattern, [&](std::string_view token) {
        const bool subtract = token.front() == '^';
        const bool complement = token.front() == '!';
        const std::string_view body = subtract || complement ? token.substr(1) : token;
        return body.empty() || fn(subtract, complement, body);
    });
}

// A non-empty run of decimal digits as a signed 64-bit value; none for any
// other byte, an empty text or a value above the 64-bit maximum.
std::optional<int64_t> parseDecimal(std::string_view text);

// A number token N[-M][:s | :a,b]: every index from first to last (both
// included, descending when last < first) whose distance i from first has
// i mod period < keep.
struct NumberToken {
    int64_t first;
    int64_t last;
    int64_t keep;
    int64_t period;
};

// None when the body does not follow the number token grammar.
std::optional<NumberToken> parseNumberToken(std::string_view body);

// fn(index) for every index of the token below bound, in the token's order.
// Only the part of the range inside [0, bound) is walked.
template <class Fn>
void forEachTokenIndex(const NumberToken& t, int64_t bound, Fn&& fn) {
    if (t.keep == 0 || bound <= 0) {
        return;
    }
    if (t.last >= t.first) {
        const int64_t end = t.last < bound - 1 ? t.last : bound - 1;
        for (int64_t index = t.first, phase = 0; index <= end; ++index) {
            if (phase < t.keep) {
                fn(index);
            }
            phase = phase + 1 == t.period ? 0 : phase + 1;
        }
        return;
    }
    const int64_t start = t.first < bound - 1 ? t.first : bound - 1;
    for (int64_t index = start, phase = (t.first - start) % t.period; index >= t.last; --index) {
        if (phase < t.keep) {
            fn(index);
        }
        phase = phase + 1 == t.period ? 0 : phase + 1;
    }
}

// Whether the name behind nameId matches the glob pattern; a group without
// a readable name matches nothing. name is reused as the read buffer.
bool groupNameMatches(const StringsTable* strings, int32_t nameId, std::string_view pattern,
                      TrackedString& name);

}  // namespace zv::geo
