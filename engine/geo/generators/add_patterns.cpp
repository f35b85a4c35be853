// Polygons from point-number patterns: "*", "A", "A-B", "A-B:S", "A-B:S,T",
// each optionally preceded by "!" (every point but the ones taken).

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "geo/generators/add_geometry.h"

namespace zv::geo {

namespace {

constexpr int64_t kMaxNumber = int64_t{1} << 40;
constexpr int64_t kMaxPending = std::numeric_limits<int32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// A run of digits at pos, capped at 2^40.
int64_t readDigits(std::string_view text, size_t& pos) {
    int64_t value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        value = std::min(kMaxNumber, value * 10 + (text[pos] - '0'));
        ++pos;
    }
    return value;
}

void skipUntil(std::string_view text, size_t& pos, std::string_view stops) {
    while (pos < text.size() && stops.find(text[pos]) == std::string_view::npos) {
        ++pos;
    }
}

// A number of a selection; false when nothing is left or a "-" comes next.
bool readNumber(std::string_view text, size_t& pos, int64_t& value) {
    if (pos >= text.size() || text[pos] == '-') {
        return false;
    }
    if (text[pos] == '+' && pos + 1 < text.size() && isDigit(text[pos + 1])) {
        ++pos;
    }
    if (isDigit(text[pos])) {
        value = readDigits(text, pos);
        skipUntil(text, pos, ",-.:");
    } else {
        value = 0;
        skipUntil(text, pos, ",-:");
    }
    return true;
}

// A step count: digits, not 0.
bool readStep(std::string_view text, size_t& pos, int64_t& value) {
    if (pos >= text.size() || !isDigit(text[pos])) {
        return false;
    }
    value = readDigits(text, pos);
    return value != 0;
}

struct Selection {
    int64_t first = 0;
    int64_t last = 0;
    int64_t modulus = 1;
    int64_t take = 1;
};

bool parseSelection(std::string_view text, Selection& s) {
    size_t pos = 0;
    if (!readNumber(text, pos, s.first)) {
        return false;
    }
    s.last = s.first;
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        if (!readNumber(text, pos, s.last)) {
            return false;
        }
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        int64_t every = 0;
        if (!readStep(text, pos, every)) {
            return false;
        }
        s.modulus = every;
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            int64_t of = 0;
            if (!readStep(text, pos, of)) {
                return false;
            }
            s.take = every;
            s.modulus = of;
        }
    }
    return true;
}

// Calls visit(i) for every point the selection takes, in visiting order.
template <class Visit>
bool forEachTaken(const Selection& s, int64_t n, Visit&& visit) {
    const auto taken = [&s](int64_t offset) {
        return offset % s.modulus < s.take;
    };
    if (s.first <= s.last) {
        if (s.first >= n) {
            return true;
        }
        const int64_t end = std::min(s.last, n - 1);
        for (int64_t i = s.first; i <= end; ++i) {
            if (taken(i - s.first) && !visit(i)) {
                return false;
            }
        }
        return true;
    }
    if (s.last >= n) {
        return true;
    }
    const int64_t start = std::min(s.first, n - 1);
    int64_t offset = s.first - start;
    for (int64_t i = start; i >= s.last; --i, ++offset) {
        if (taken(offset) && !visit(i)) {
            return false;
        }
    }
    return true;
}

enum class TokenResult { Done, Malformed, TooManyVertices };

bool room(const AddScratch& scratch, int64_t extra) {
    return static_cast<int64_t>(scratch.polygonPoints.size()) + extra <= kMaxPending;
}

TokenResult appendAll(AddScratch& scratch, int64_t n) {
    if (!room(scratch, n)) {
        return TokenResult::TooManyVertices;
    }
    for (int64_t i = 0; i < n; ++i) {
        scratch.polygonPoints.push_back(static_cast<int32_t>(i));
    }
    return TokenResult::Done;
}

TokenResult evaluateToken(std::string_view token, int64_t n, AddScratch& scratch) {
    const bool exclude = token.front() == '!';
    if (token.find('*') != std::string_view::npos) {
        return exclude ? TokenResult::Done : appendAll(scratch, n);
    }
    Selection s;
    if (!parseSelection(exclude ? token.substr(1) : token, s)) {
        return TokenResult::Malformed;
    }
    if (!exclude) {
        const bool fits = forEachTaken(s, n, [&scratch](int64_t i) {
            if (!room(scratch, 1)) {
                return false;
            }
            scratch.polygonPoints.push_back(static_cast<int32_t>(i));
            return true;
        });
        return fits ? TokenResult::Done : TokenResult::TooManyVertices;
    }
    scratch.flags.assign(static_cast<size_t>(n), 0);
    bool any = false;
    forEachTaken(s, n, [&](int64_t i) {
        scratch.flags[static_cast<size_t>(i)] = 1;
        any = true;
        return true;
    });
    if (!any) {
        return TokenResult::Done;
    }
    const int64_t rest = std::count(scratch.flags.begin(), scratch.flags.end(), uint8_t{0});
    if (!room(scratch, rest)) {
        return TokenResult::TooManyVertices;
    }
    for (int64_t i = 0; i < n; ++i) {
        if (!scratch.flags[static_cast<size_t>(i)]) {
            scratch.polygonPoints.push_back(static_cast<int32_t>(i));
        }
    }
    return TokenResult::Done;
}

}  // namespace

bool polygonsByPattern(const Detail& detail, std::span<const PolygonPattern> patterns, AddScratch& scratch,
                       TrackedString& error) {
    const int64_t n = detail.pointCount();
    if (n > std::numeric_limits<int32_t>::max()) {
        error = "Too many points.";
        return false;
    }
    for (const PolygonPattern& polygon : patterns) {
        if (isBlank(polygon.pattern)) {
            continue;
        }
        const int32_t start = static_cast<int32_t>(scratch.polygonPoints.size());
        const std::string_view text = polygon.pattern;
        size_t pos = 0;
        while (pos < text.size()) {
            if (isSeparator(text[pos])) {
                ++pos;
                continue;
            }
            size_t end = pos;
            while (end < text.size() && !isSeparator(text[end])) {
                ++end;
            }
            const TokenResult result = evaluateToken(text.substr(pos, end - pos), n, scratch);
            if (result == TokenResult::TooManyVertices) {
                error = "Too many vertices.";
                return false;
            }
            if (result == TokenResult::Malformed) {
                scratch.polygonPoints.resize(static_cast<size_t>(start));
                return true;
            }
            pos = end;
        }
        const int32_t count = static_cast<int32_t>(scratch.polygonPoints.size()) - start;
        scratch.polygons.push_back({start, count, polygon.closed});
    }
    return true;
}

}  // namespace zv::geo
