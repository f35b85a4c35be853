#include "codegen/number_literals.h"

#include <cmath>
#include <cstdint>

#include "codegen/c_numbers.h"
#include "codegen/text_layout.h"

namespace codegen {

namespace {

// Skips a run of ASCII digits from `i`; false when there is none.
bool skipDigits(const std::string& text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return i > start;
}

// A sign, digits without a leading zero, an optional fraction with digits on both sides of the
// point and an optional exponent: a literal of the same value in C++ (no octal), C# and Swift.
// `integral` tells whether it has neither fraction nor exponent.
bool isPortableLiteral(const std::string& text, bool& integral) {
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t first = i;
    if (!skipDigits(text, i) || (text[first] == '0' && i - first > 1)) {
        return false;
    }
    integral = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!skipDigits(text, i)) {
            return false;
        }
        integral = false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!skipDigits(text, i)) {
            return false;
        }
        integral = false;
    }
    return i == text.size();
}

std::string nonFiniteLiteral(double value, NumberType type, Language language) {
    const bool nan = std::isnan(value);
    const std::string sign = !nan && value < 0 ? "-" : "";
    switch (language) {
        case Language::CSharp: {
            const std::string owner = type == NumberType::Float ? "float." : "double.";
            return nan ? owner + "NaN" : owner + (value < 0 ? "NegativeInfinity" : "PositiveInfinity");
        }
        case Language::Swift:
            return nan ? "Double.nan" : sign + "Double.infinity";
        case Language::Cpp:
            break;
    }
    return nan ? "std::numeric_limits<double>::quiet_NaN()"
               : sign + "std::numeric_limits<double>::infinity()";
}

std::string integerLiteral(const std::string& text, NumberType type, Language language) {
    const std::int64_t value = integerValue(text);
    const std::int64_t low = type == NumberType::Int32 ? INT32_MIN : INT64_MIN;
    const std::int64_t high = type == NumberType::Int32 ? INT32_MAX : INT64_MAX;
    // In C++ the digits of the lowest value are a literal beyond the signed range, negated.
    if (value <= low) {
        return language == Language::Cpp ? "(" + std::to_string(low + 1) + " - 1)" : std::to_string(low);
    }
    if (value > high) {
        return std::to_string(high);
    }
    return integerText(text);
}

}  // namespace

std::string numberLiteral(const std::string& text, NumberType type, Language language) {
    if (type == NumberType::Int32 || type == NumberType::Int64) {
        return integerLiteral(text, type, language);
    }
    const bool single = type == NumberType::Float && language == Language::CSharp;
    const double value = readDouble(text);
    const double written = single ? static_cast<double>(toFloat(value)) : value;
    if (!std::isfinite(written)) {
        return nonFiniteLiteral(written, type, language);
    }
    bool integral = false;
    // Integer literals past the 64-bit range do not compile in C++ and C#.
    const bool kept = isPortableLiteral(text, integral) && (!integral || std::fabs(value) < 0x1p63);
    const std::string literal = kept ? text : shortestGeneral(value, single);
    return single ? literal + "f" : literal;
}

}  // namespace codegen
