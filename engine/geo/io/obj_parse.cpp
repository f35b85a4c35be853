/*
 * Turns OBJ text into flat lists of positions, texture values, normals, colours, vertices and
 * primitives. parseObjLines joins continued lines and passes each logical line to parseStatement,
 * which picks a parser by the first token; errors come back as static messages and stop the parse.
 * Statements may be spread over several calls, because the lists in ObjData carry the state.
 * Negative indices are resolved at once against the entries read so far, while positive ones may
 * point ahead and are settled by checkObjIndices after the last call. parsableEnd tells a chunked
 * caller how much text can be parsed now.
 */
#include "geo/io/obj_parse.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace zv::geo::io {

namespace {

constexpr const char* kInvalidNumber = "Invalid number in OBJ file";
constexpr const char* kInvalidIndex = "Invalid vertex index in OBJ file";
constexpr const char* kTooLarge = "OBJ file is too large";
// Indices and vertex starts are stored as int32_t, so a list may hold at most 2147483647 entries
// and its last index is 2147483646.
constexpr size_t kMaxEntries = std::numeric_limits<int32_t>::max();

bool isSpace(char c) {
    // Counting the carriage return as space lets files with CRLF line ends parse like the others.
    // The newline is absent because lines are split before this is used.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* trimEnd(const char* begin, const char* end) {
    while (end > begin && isSpace(end[-1])) {
        --end;
    }
    return end;
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p)) {
        ++p;
    }
    return p;
}

const char* tokenEnd(const char* p, const char* end) {
    while (p < end && !isSpace(*p)) {
        ++p;
    }
    return p;
}

// Digits of [p, end) appended to a mantissa; `exact` goes false once the
// mantissa passes 2^53.
const char* readDigits(const char* p, const char* end, uint64_t& mantissa, bool& exact, int& count) {
    const char* start = p;
    while (p < end && isDigit(*p)) {
        // 2^53 / 10 is 900719925474099. The largest mantissa that still takes a digit is one less,
        // and with a final 9 it becomes 9007199254740989, just under 2^53. Later digits are
        // dropped but still counted, and `exact` then sends the number to the general conversion,
        // which reads the text again.
        if (mantissa >= (uint64_t{1} << 53) / 10) {
            exact = false;
        } else {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        }
        ++p;
    }
    count = static_cast<int>(p - start);
    return p;
}

// The general conversion, which rounds correctly to double; a leading '+'
// and a '.' without digits after it are dropped first.
double convertGeneral(const char* text, const char* end, const char* dot) {
    const char* first = text[0] == '+' ? text + 1 : text;
    // With a digit after the point, or no point at all, the text can be converted in place.
    if (!dot || (dot + 1 != end && isDigit(dot[1]))) {
        return simdjson::internal::from_chars(first, end);
    }
    // "1." or "2.e3": the conversion wants digits after a point.
    char local[64];
    TrackedString longer;
    char* copy = local;
    const size_t n = static_cast<size_t>(end - first);
    // Tokens of up to 64 characters are copied on the stack; longer ones need the heap.
    if (n > sizeof local) {
        longer.resize(n);
        copy = longer.data();
    }
    const size_t head = static_cast<size_t>(dot - first);
    std::memcpy(copy, first, head);
    std::memcpy(copy + head, dot + 1, static_cast<size_t>(end - dot - 1));
    // One character shorter than the source because the point is left out: "2.e3" becomes "2e3".
    return simdjson::internal::from_chars(copy, copy + n - 1);
}

// Whole token: [+-] digits [. digits] [(e|E) [+-] digits], one digit at least
// in the mantissa. A mantissa below 2^53 scaled by at most 10^22 converts
// exactly with one rounding; other numbers go through the general
// conversion. The result is then rounded to float.
bool parseObjNumber(const char* text, size_t length, float& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const char* end = text + length;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t mantissa = 0;
    bool exact = true;
    int whole = 0;
    int fraction = 0;
    p = readDigits(p, end, mantissa, exact, whole);
    const char* dot = nullptr;
    if (p < end && *p == '.') {
        dot = p++;
        p = readDigits(p, end, mantissa, exact, fraction);
    }
    // Accepts "5." and ".5" but refuses "-", "." and "e3", which have no mantissa digit.
    if (whole + fraction == 0) {
        return false;
    }
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char* digits = p;
        while (p < end && isDigit(*p)) {
            // The cap keeps a very long exponent from overflowing int: the largest intermediate
            // value is 100000 * 10 + 9. Anything near the cap is far outside the exact range
            // below, so the general conversion decides it.
            exponent = std::min(exponent * 10 + (*p - '0'), 100000);
            ++p;
        }
        if (p == digits) {
            return false;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    // Leftover characters make the whole token invalid, so "1.5x" and "nan" are errors and not
    // partial reads.
    if (p != end) {
        return false;
    }
    // The mantissa was read without its point, so each fraction digit lowers the exponent by one.
    // "1.25e3" gives mantissa 125 and exponent 3 - 2 = 1, hence 1250.
    exponent -= fraction;
    double value = 0;
    // 10^22 is the largest power of ten that a double holds exactly. With both operands exact, the
    // single division or multiplication is the only rounding in double.
    if (exact && exponent >= -22 && exponent <= 22) {
        value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
        value = negative ? -value : value;
    } else {
        value = convertGeneral(text, end, dot);
    }
    out = static_cast<float>(value);
    return true;
}

// Resolves one index field against a list of `entries`; false when invalid.
bool resolveIndex(const char* p, const char* end, size_t entries, int32_t& out) {
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (p < end && *p == '+') {
        ++p;
    }
    if (p == end || *p == '+') {
        return false;
    }
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(p, end, value);
    // OBJ counts from 1, so 0 names nothing. Trailing characters and values beyond int64_t are
    // refused too.
    if (ec != std::errc() || ptr != end || value == 0) {
        return false;
    }
    if (value > 0) {
        // The list length is not tested here, since the entry may be defined later in the file. A
        // huge value is clamped to 2147483647, which is past the end of even a full list, so
        // checkObjIndices still reports it instead of a wrapped index slipping through.
        out = static_cast<int32_t>(std::min<int64_t>(value - 1, std::numeric_limits<int32_t>::max()));
        return true;
    }
    // Negative values count back from the newest entry. With 5 entries, -1 gives 4 and -5 gives 0,
    // while -6 gives -1 and is refused.
    const int64_t resolved = static_cast<int64_t>(entries) + value;
    if (resolved < 0) {
        return false;
    }
    out = static_cast<int32_t>(resolved);
    return true;
}

// Appends index to a list that stays empty while no vertex names a value.
void appendOptional(TrackedVector<int32_t>& list, int32_t index, size_t vertexCount) {
    if (list.empty()) {
        if (index < 0) {
            return;
        }
        // Earlier vertices named no value and are filled in with -1. If the third vertex is the
        // first to name one, index 7, the list becomes -1, -1, 7. vertexCount must therefore
        // exclude the vertex being added.
        list.assign(vertexCount, -1);
    }
    list.push_back(index);
}

// Reads up to n numbers of the line into values; the rest stay as they are.
// Returns the count read, or -1 for a token that is not a number.
int readNumbers(const char* p, const char* end, float* values, int n) {
    int count = 0;
    // Stops after n numbers, so further tokens on the line are neither read nor checked.
    for (p = skipSpace(p, end); p < end && count < n; p = skipSpace(p, end)) {
        const char* e = tokenEnd(p, end);
        if (!parseObjNumber(p, static_cast<size_t>(e - p), values[count])) {
            return -1;
        }
        ++count;
        p = e;
    }
    return count;
}

const char* parsePoint(ObjData& d, const char* p, const char* end) {
    float v[6] = {0, 0, 0, 0, 0, 0};
    const int n = readNumbers(p, end, v, 6);
    if (n < 0) {
        return kInvalidNumber;
    }
    if (d.positions.size() / 3 >= kMaxEntries) {
        return kTooLarge;
    }
    if (n == 6 && !d.hasColors) {
        d.hasColors = true;
        // The first point with six numbers starts the colour list, and points before it become
        // black. This must run before the new position is inserted, or the list would be one entry
        // too long.
        d.colors.assign(d.positions.size(), 0.0f);
    }
    d.positions.insert(d.positions.end(), v, v + 3);
    if (d.hasColors) {
        // A fourth or fifth number may have been read into the colour slots, as in "v 1 2 3 1",
        // and must not pass for a colour.
        if (n < 6) {
            v[3] = v[4] = v[5] = 0.0f;
        }
        d.colors.insert(d.colors.end(), v + 3, v + 6);
    }
    return nullptr;
}

const char* parseTriple(TrackedVector<float>& list, int minimum, const char* p, const char* end) {
    float v[3] = {0, 0, 0};
    const int n = readNumbers(p, end, v, 3);
    if (n < 0) {
        return kInvalidNumber;
    }
    // A line with too few numbers still adds an entry, all zeros, so the numbering of later
    // entries does not shift. With a minimum of 2, "0.5" gives 0, 0, 0 and "0.5 0.25" gives 0.5,
    // 0.25, 0.
    if (n < minimum) {
        v[0] = v[1] = v[2] = 0.0f;
    }
    if (list.size() / 3 >= kMaxEntries) {
        return kTooLarge;
    }
    list.insert(list.end(), v, v + 3);
    return nullptr;
}

// Keeps the first vertex of a closed primitive first and reverses the rest;
// an open one is reversed whole.
void reverseVertices(TrackedVector<int32_t>& list, size_t start, bool closed) {
    if (list.empty()) {
        return;
    }
    // Reverses up to the end of the list, so the primitive must be the last one in it. Closed a b
    // c d becomes a d c b; open a b c becomes c b a.
    std::reverse(list.begin() + static_cast<std::ptrdiff_t>(start + (closed ? 1 : 0)), list.end());
}

const char* parsePrimitive(ObjData& d, bool closed, const char* p, const char* end) {
    const size_t start = d.vertexPoints.size();
    for (p = skipSpace(p, end); p < end; p = skipSpace(p, end)) {
        const char* e = tokenEnd(p, end);
        if (d.vertexPoints.size() >= kMaxEntries) {
            return kTooLarge;
        }
        // Splits a token into point, texture and normal fields. "7/2/5" fills all three, "7//5"
        // leaves the texture field empty and "7" has only a point. An empty optional field stays
        // -1, and a third slash falls into the normal field, where resolveIndex refuses it.
        const char* slash = static_cast<const char*>(std::memchr(p, '/', static_cast<size_t>(e - p)));
        const char* pointEnd = slash ? slash : e;
        const char* uvBegin = slash ? slash + 1 : e;
        const char* slash2 =
            slash ? static_cast<const char*>(std::memchr(uvBegin, '/', static_cast<size_t>(e - uvBegin)))
                  : nullptr;
        const char* uvEnd = slash2 ? slash2 : e;
        const char* normalBegin = slash2 ? slash2 + 1 : e;

        int32_t point = 0;
        if (pointEnd == p || !resolveIndex(p, pointEnd, d.positions.size() / 3, point)) {
            return kInvalidIndex;
        }
        int32_t uv = -1;
        if (uvEnd > uvBegin && !resolveIndex(uvBegin, uvEnd, d.uvs.size() / 3, uv)) {
            return kInvalidIndex;
        }
        int32_t normal = -1;
        if (e > normalBegin && !resolveIndex(normalBegin, e, d.normals.size() / 3, normal)) {
            return kInvalidIndex;
        }
        // Taken before the point is pushed, because appendOptional needs the number of earlier
        // vertices. Once started, the optional lists grow in step with vertexPoints, and the
        // reversal below relies on that.
        const size_t vertexCount = d.vertexPoints.size();
        appendOptional(d.vertexUvs, uv, vertexCount);
        appendOptional(d.vertexNormals, normal, vertexCount);
        d.vertexPoints.push_back(point);
        p = e;
    }
    const size_t count = d.vertexPoints.size() - start;
    if (count == 0) {
        return nullptr;
    }
    reverseVertices(d.vertexPoints, start, closed);
    reverseVertices(d.vertexUvs, start, closed);
    reverseVertices(d.vertexNormals, start, closed);
    d.prims.push_back({static_cast<int32_t>(start), static_cast<int32_t>(count), closed});
    return nullptr;
}

const char* parseStatement(ObjData& d, const char* p, const char* end) {
    // Comments are cut after continued lines have been joined, so a '#' also discards the
    // continuation lines that follow it.
    if (const void* hash = std::memchr(p, '#', static_cast<size_t>(end - p))) {
        end = static_cast<const char*>(hash);
    }
    p = skipSpace(p, end);
    const char* keyEnd = tokenEnd(p, end);
    const std::string_view key(p, static_cast<size_t>(keyEnd - p));
    if (key == "v") {
        return parsePoint(d, keyEnd, end);
    }
    if (key == "vt") {
        // Set by the statement itself, so the attribute is created even if no vertex refers to it.
        d.hasUv = true;
        return parseTriple(d.uvs, 2, keyEnd, end);
    }
    if (key == "vn") {
        d.hasNormals = true;
        return parseTriple(d.normals, 3, keyEnd, end);
    }
    if (key == "f" || key == "fo") {
        return parsePrimitive(d, true, keyEnd, end);
    }
    if (key == "l") {
        return parsePrimitive(d, false, keyEnd, end);
    }
    // Blank lines and unknown keywords are skipped without an error.
    return nullptr;
}

const char* lineEnd(const char* p, const char* end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    return nl ? static_cast<const char*>(nl) : end;
}

}  // namespace

const char* parseObjLines(ObjData& data, const char* text, size_t size) {
    const char* end = text + size;
    const char* p = text;
    while (p < end) {
        const char* e = lineEnd(p, end);
        const char* trimmed = trimEnd(p, e);
        // An ordinary line is parsed where it lies, without a copy. Space is trimmed first, so a
        // backslash followed by blanks or a carriage return still continues the line.
        if (trimmed == p || trimmed[-1] != '\\') {
            if (const char* error = parseStatement(data, p, trimmed)) {
                return error;
            }
            p = e < end ? e + 1 : end;
            continue;
        }
        TrackedString& line = data.joinedLine;
        line.assign(p, trimmed - 1);
        p = e < end ? e + 1 : end;
        while (p < end) {
            e = lineEnd(p, end);
            trimmed = trimEnd(p, e);
            // The space keeps tokens apart: "f 1 2\" followed by "3" must not read as "f 1 23". If
            // the text ends while a line is still continued, what was joined so far is parsed.
            line += ' ';
            const bool continues = trimmed > p && trimmed[-1] == '\\';
            line.append(p, continues ? trimmed - 1 : trimmed);
            p = e < end ? e + 1 : end;
            if (!continues) {
                break;
            }
        }
        if (const char* error = parseStatement(data, line.data(), line.data() + line.size())) {
            return error;
        }
    }
    return nullptr;
}

size_t parsableEnd(const TrackedVector<char>& chunk, size_t floor) {
    const char* begin = chunk.data();
    const char* p = begin + chunk.size();
    const char* lower = begin + floor;
    while (p > lower) {
        const char* nl = static_cast<const char*>(memrchr(lower, '\n', static_cast<size_t>(p - lower)));
        if (!nl) {
            return 0;
        }
        const char* lineStart = nl;
        // Goes back past floor if necessary, since the line ending at this newline may have begun
        // in text searched earlier.
        while (lineStart > begin && lineStart[-1] != '\n') {
            --lineStart;
        }
        const char* trimmed = trimEnd(lineStart, nl);
        if (trimmed == lineStart || trimmed[-1] != '\\') {
            return static_cast<size_t>(nl - begin) + 1;
        }
        // This newline ends a continued line, so the search moves to the one before it. For "v
        // 1\n" followed by "f 1 \\\n2" the result is 4, and the unfinished face stays in the
        // chunk.
        p = nl;
    }
    return 0;
}

const char* checkObjIndices(const ObjData& data) {
    const auto within = [](const TrackedVector<int32_t>& list, size_t entries) {
        for (const int32_t i : list) {
            // -1 stands for a vertex without a value and passes.
            if (i >= 0 && static_cast<size_t>(i) >= entries) {
                return false;
            }
        }
        return true;
    };
    if (!within(data.vertexPoints, data.positions.size() / 3) ||
        !within(data.vertexUvs, data.uvs.size() / 3) ||
        !within(data.vertexNormals, data.normals.size() / 3)) {
        return "Vertex index out of range in OBJ file";
    }
    return nullptr;
}

}  // namespace zv::geo::io
