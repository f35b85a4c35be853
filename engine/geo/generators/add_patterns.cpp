// Polygons from point-number patterns: "*", "A", "A-B", "A-B:S", "A-B:S,T",
// each optionally preceded by "!" (every point but the ones taken).

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/cook_stop_work.h"
#include "geo/generators/add_geometry.h"

namespace zv::geo::generators {

namespace {

constexpr int64_t kMaxNumber = int64_t{1} << 40;
constexpr int64_t kMaxPendingPatterns = std::numeric_limits<int32_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlankPattern(std::string_view text) {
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

// Calls visit(i) for every point the selection takes, in visiting order,
// looking at the stop along the numbers it passes.
template <class Visit>
bool forEachTaken(const Selection& s, int64_t n, const CookStop& stop, Visit&& visit) {
    const auto taken = [&s](int64_t offset) {
        return offset % s.modulus < s.take;
    };
    if (s.first <= s.last) {
        if (s.first >= n) {
            return true;
        }
        const int64_t end = std::min(s.last, n - 1);
        for (int64_t i = s.first; i <= end; ++i) {
            checkStretch(stop, i - s.first);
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
        checkStretch(stop, start - i);
        if (taken(offset) && !visit(i)) {
            return false;
        }
    }
    return true;
}

// How many numbers of [0, x) the selection's step takes, counted from its
// first number.
int64_t takenBelow(const Selection& s, int64_t x) {
    const int64_t take = std::min(s.take, s.modulus);
    return x / s.modulus * take + std::min(x % s.modulus, take);
}

// The numbers forEachTaken visits, counted without visiting them.
int64_t takenCount(const Selection& s, int64_t n) {
    if (s.first <= s.last) {
        return s.first >= n ? 0 : takenBelow(s, std::min(s.last, n - 1) - s.first + 1);
    }
    if (s.last >= n) {
        return 0;
    }
    const int64_t start = std::min(s.first, n - 1);
    const int64_t offset = s.first - start;
    return takenBelow(s, offset + start - s.last + 1) - takenBelow(s, offset);
}

bool isMalformed(std::string_view token) {
    Selection s;
    return token.find('*') == std::string_view::npos &&
           !parseSelection(token.front() == '!' ? token.substr(1) : token, s);
}

// The point numbers a well-formed token appends.
int64_t tokenVertexCount(std::string_view token, int64_t n) {
    const bool exclude = token.front() == '!';
    if (token.find('*') != std::string_view::npos) {
        return exclude ? 0 : n;
    }
    Selection s;
    parseSelection(exclude ? token.substr(1) : token, s);
    const int64_t taken = takenCount(s, n);
    if (!exclude) {
        return taken;
    }
    // A selection takes each number once; taking none excludes nothing and
    // adds nothing.
    return taken == 0 ? 0 : n - taken;
}

// Calls visit(token) for the tokens of text in order while it returns true.
template <class Visit>
void forEachToken(std::string_view text, Visit&& visit) {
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
        if (!visit(text.substr(pos, end - pos))) {
            return;
        }
        pos = end;
    }
}

// Whether the pending points stay within the limit at every token until the
// first malformed one, so that the patterns can be evaluated without a
// limit check and nothing is stored for a request that fails; pending
// becomes the points pending then.
bool patternsFit(std::span<const PolygonPattern> patterns, int64_t n, int64_t& pending, StopCounter& tokens) {
    bool fits = true;
    bool malformed = false;
    for (const PolygonPattern& polygon : patterns) {
        forEachToken(polygon.pattern, [&](std::string_view token) {
            tokens.add(1);
            malformed = isMalformed(token);
            if (!malformed) {
                pending += tokenVertexCount(token, n);
                fits = pending <= kMaxPendingPatterns;
            }
            return fits && !malformed;
        });
        if (!fits || malformed) {
            return fits;
        }
    }
    return true;
}

// Appends the point numbers of the token; false when it is malformed.
bool evaluateToken(std::string_view token, int64_t n, AddScratch& scratch, const CookStop& stop) {
    const bool exclude = token.front() == '!';
    if (token.find('*') != std::string_view::npos) {
        if (!exclude) {
            forEachIndexLooking(n, stop,
                                [&](int64_t i) { scratch.polygonPoints.push_back(static_cast<int32_t>(i)); });
        }
        return true;
    }
    Selection s;
    if (!parseSelection(exclude ? token.substr(1) : token, s)) {
        return false;
    }
    if (!exclude) {
        forEachTaken(s, n, stop, [&scratch](int64_t i) {
            scratch.polygonPoints.push_back(static_cast<int32_t>(i));
            return true;
        });
        return true;
    }
    scratch.flags.assign(static_cast<size_t>(n), 0);
    bool any = false;
    forEachTaken(s, n, stop, [&](int64_t i) {
        scratch.flags[static_cast<size_t>(i)] = 1;
        any = true;
        return true;
    });
    if (any) {
        forEachIndexLooking(n, stop, [&](int64_t i) {
            if (!scratch.flags[static_cast<size_t>(i)]) {
                scratch.polygonPoints.push_back(static_cast<int32_t>(i));
            }
        });
    }
    return true;
}

}  // namespace

bool polygonsByPattern(const Detail& detail, std::span<const PolygonPattern> patterns, AddScratch& scratch,
                       TrackedString& error) {
    const int64_t n = detail.pointCount();
    if (n > std::numeric_limits<int32_t>::max()) {
        error = "Too many points.";
        return false;
    }
    const CookStop stop = CookStop::current();
    StopCounter tokens(stop, kRecordsPerLook);
    int64_t pending = static_cast<int64_t>(scratch.polygonPoints.size());
    if (!patternsFit(patterns, n, pending, tokens)) {
        error = "Too many vertices.";
        return false;
    }
    scratch.polygonPoints.reserve(static_cast<size_t>(pending));
    for (const PolygonPattern& polygon : patterns) {
        if (isBlankPattern(polygon.pattern)) {
            continue;
        }
        const int32_t start = static_cast<int32_t>(scratch.polygonPoints.size());
        bool malformed = false;
        forEachToken(polygon.pattern, [&](std::string_view token) {
            tokens.add(1);
            malformed = !evaluateToken(token, n, scratch, stop);
            return !malformed;
        });
        if (malformed) {
            scratch.polygonPoints.resize(static_cast<size_t>(start));
            return true;
        }
        const int32_t count = static_cast<int32_t>(scratch.polygonPoints.size()) - start;
        scratch.polygons.push_back({start, count, polygon.closed});
    }
    return true;
}

}  // namespace zv::geo::generators
