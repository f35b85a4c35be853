/*
 * Parses the small text pieces of group patterns: decimal numbers, number tokens and group names.
 * parseNumberToken cuts a token at the colon, then at the dash and the comma, and hands each piece
 * to parseDecimal, so a stray byte in one piece refuses the whole token. No state is kept between
 * calls.
 */
#include "core/element_selection_tokens.h"

#include <limits>

#include "core/strings_table.h"

namespace zv::geo {

namespace {

// Splits text at the first sep: the part before and, when sep occurs, the
// part after it.
struct Cut {
    std::string_view head;
    std::optional<std::string_view> tail;
};

Cut cutAt(std::string_view text, char sep) {
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

bool isBlankPattern(std::string_view pattern) {
    for (const char c : pattern) {
        if (!isPatternSpace(c)) {
            return false;
        }
    }
    return true;
}

std::optional<int64_t> parseDecimal(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int64_t digit = c - '0';
        // Tested before multiplying, so value cannot overflow: after 922337203685477580 a digit 7
        // gives exactly the maximum and is taken, a digit 8 is refused.
        if (value > (kMax - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<NumberToken> parseNumberToken(std::string_view body) {
    const Cut rangeAndStep = cutAt(body, ':');
    const Cut ends = cutAt(rangeAndStep.head, '-');
    const std::optional<int64_t> first = parseDecimal(ends.head);
    if (!first) {
        return std::nullopt;
    }
    NumberToken token{*first, *first, 1, 1};
    if (ends.tail) {
        const std::optional<int64_t> last = parseDecimal(*ends.tail);
        if (!last) {
            return std::nullopt;
        }
        token.last = *last;
    }
    // A bare colon, as in 3-8:, adds nothing and leaves the plain range.
    if (!rangeAndStep.tail || rangeAndStep.tail->empty()) {
        return token;
    }
    if (!ends.tail) {
        return std::nullopt;
    }
    const Cut step = cutAt(*rangeAndStep.tail, ',');
    // Without a comma keep stays 1: 0-9:3 gives 0, 3, 6 and 9. A zero period is refused because
    // forEachTokenIndex takes a remainder by it.
    if (!step.tail) {
        const std::optional<int64_t> period = parseDecimal(step.head);
        if (!period || *period == 0) {
            return std::nullopt;
        }
        token.period = *period;
        return token;
    }
    const std::optional<int64_t> keep = parseDecimal(step.head);
    const std::optional<int64_t> period = parseDecimal(*step.tail);
    if (!keep || !period || *period == 0) {
        return std::nullopt;
    }
    // 0-9:2,5 keeps two of every five and gives 0, 1, 5 and 6; a keep of zero is accepted and
    // selects nothing.
    token.keep = *keep;
    token.period = *period;
    return token;
}

bool groupNameMatches(const StringsTable* strings, int32_t nameId, std::string_view pattern,
                      TrackedString& name) {
    if (strings == nullptr || nameId == StringsTable::INVALID_HANDLE || !strings->get(nameId, name)) {
        return false;
    }
    return matchWildcard(pattern, name);
}

}  // namespace zv::geo
