/*
 * Converts between numbers and text, and narrows doubles to other number types with set results
 * for NaN and out-of-range input. shortestGeneral ties the parts together: it formats with
 * formatGeneral, reads the text back with readDouble and compares, through toFloat when single
 * precision is enough.
 */
#include "codegen/c_numbers.h"

#include <locale.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace codegen {

namespace {

// Created once and kept for the life of the process, so strtod_l reads '.' as the decimal point
// whatever locale is set.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double readDouble(const std::string& text, std::size_t* used) {
    // A text that starts with a digit, or "-" and a digit, reads the same through from_chars unless
    // it is hexadecimal or out of range; strtod takes every other text.
    const char* begin = text.data();
    const char* last = begin + text.size();
    const std::size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digit < text.size() && isAsciiDigit(static_cast<unsigned char>(text[digit]))) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(begin, last, value);
        // For "0x1F" from_chars stops after the 0, at the x; strtod_l then reads the whole text as
        // 31.
        if (ec == std::errc() && (ptr == last || (*ptr != 'x' && *ptr != 'X'))) {
            if (used) {
                *used = static_cast<std::size_t>(ptr - begin);
            }
            return value;
        }
    }
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    if (used) {
        *used = static_cast<std::size_t>(end - text.c_str());
    }
    return value;
}

int readInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at 2147483648 after each digit keeps the next product from overflowing and still
        // lets "-2147483648" through. Longer numbers end at INT_MAX or INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string formatGeneral(double value, int precision) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return std::string(buffer, result.ptr);
}

// Tries the fewest digits first. The float 0.1f widened to double needs 17 digits to read back as
// that double, but "0.1" already gives the same float. NaN equals nothing, so it falls through to
// the last line.
std::string shortestGeneral(double value, bool singlePrecision) {
    for (int precision = 1; precision <= 17; ++precision) {
        std::string formatted = formatGeneral(value, precision);
        const double back = readDouble(formatted);
        const bool same = singlePrecision ? toFloat(back) == toFloat(value) : back == value;
        if (same) {
            return formatted;
        }
    }
    return formatGeneral(value, 17);
}

float toFloat(double value) {
    // Half a unit in the last place above the largest float rounds to infinity.
    constexpr double roundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
    if (std::isnan(value)) {
        return static_cast<float>(value);
    }
    if (std::fabs(value) >= roundsToInfinity) {
        return std::copysign(INFINITY, static_cast<float>(value > 0 ? 1 : -1));
    }
    // Values above FLT_MAX but short of the halfway point go back to FLT_MAX, as rounding to
    // nearest would do.
    if (std::fabs(value) > FLT_MAX) {
        return value > 0 ? FLT_MAX : -FLT_MAX;
    }
    return static_cast<float>(value);
}

std::int64_t roundToInt64(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 0x1p63 is one more than INT64_MAX, so what passes both tests fits llround, which rounds
    // halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value >= 0x1p63) {
        return INT64_MAX;
    }
    if (value <= -0x1p63) {
        return INT64_MIN;
    }
    return std::llround(value);
}

}  // namespace codegen
