/*
 * Formats numbers, strings and keys as JSON text at the end of a caller's string. The two
 * floating-point writers share one helper and differ only in bound and precision; std::to_chars
 * ignores the locale, so the decimal separator is a point. The array that a key opens is left for
 * the caller to close.
 */
#include "geo/io/geometry_json_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/valid_utf8.h"

namespace zv::geo::io {

namespace {

// Appends the shortest form that printf's "%.0f" (precision 0) or "%.Ng"
// (precision N) would give in the C locale.
void appendDouble(TrackedString& out, double value, double integralBound, int precision) {
    // JSON has no literal for NaN or infinity.
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    char buffer[40];
    std::to_chars_result result;
    // For a double, 3.0 gives "3" and 0.1 gives "0.10000000000000001". 17 digits for a double and
    // 9 for a float are enough to read the same value back.
    if (value == std::floor(value) && std::fabs(value) < integralBound) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    }
    out.append(buffer, result.ptr);
}

}  // namespace

void appendJsonNumber(TrackedString& out, double value) {
    appendDouble(out, value, 1e15, 17);
}

void appendJsonFloat(TrackedString& out, float value) {
    appendDouble(out, static_cast<double>(value), 1e7, 9);
}

void appendJsonInteger(TrackedString& out, int64_t value) {
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendJsonString(TrackedString& out, const char* bytes, std::size_t count) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < count; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters below.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (byte < 0x20) {
                    const char escape[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
                    out.append(escape, sizeof escape);
                } else if (byte < 0x80) {
                    out += static_cast<char>(byte);
                } else {
                    // JSON holds only UTF-8: an ill-formed run becomes U+FFFD.
                    i += appendUtf8Step(out, std::string_view(bytes + i, count - i)) - 1;
                }
        }
    }
    out += '"';
}

void appendJsonKey(TrackedString& out, bool& first, const char* key) {
    // The caller keeps one flag for all keys of an object, so only the first goes without a comma.
    out += first ? "\"" : ", \"";
    out += key;
    out += "\": [";
    first = false;
}

}  // namespace zv::geo::io
