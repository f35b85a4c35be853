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

// The shape of a number text: a sign, digits without a leading zero, an optional fraction with
// digits on both sides of the point and an optional exponent is a literal of the same value in
// C++ (no octal), C# and Swift.
struct LiteralShape {
    bool portable = false;
    bool integral = true;
    // Digits before the point, and the exponent (saturated) when there is one.
    std::size_t integerDigits = 0;
    long exponent = 0;
    bool nonZero = false;
};

LiteralShape literalShape(const std::string& text) {
    LiteralShape shape;
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t first = i;
    if (!skipDigits(text, i) || (text[first] == '0' && i - first > 1)) {
        return shape;
    }
    shape.integerDigits = i - first;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!skipDigits(text, i)) {
            return shape;
        }
        shape.integral = false;
    }
    shape.nonZero = text.find_first_of("123456789", first) < i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t digits = i;
        if (!skipDigits(text, i)) {
            return shape;
        }
        for (std::size_t k = digits; k < i && shape.exponent < 100000; ++k) {
            shape.exponent = shape.exponent * 10 + (text[k] - '0');
        }
        shape.exponent = negative ? -shape.exponent : shape.exponent;
        shape.integral = false;
    }
    shape.portable = i == text.size();
    return shape;
}

// Whether a portable text with an exponent or a fraction stands for less than 10 to the power
// `limit` in magnitude, so that it is finite in a type whose largest value is above that power,
// and for more than 1e-300, so that it is no double constant that the compilers truncate to zero.
bool withinRange(const LiteralShape& shape, long limit) {
    const long magnitude = static_cast<long>(shape.integerDigits) + shape.exponent;
    return magnitude <= limit && magnitude >= -300;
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
    const LiteralShape shape = literalShape(text);
    if (shape.portable && shape.integral && shape.integerDigits <= (type == NumberType::Int32 ? 9u : 18u)) {
        return text;
    }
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
    // Integer literals past the 64-bit range do not compile in C++ and C#, and one that no double
    // holds exactly is a narrowing in a C++ list; fifteen digits are exact. 1e38 and 1e308 are below
    // the largest float and double.
    const LiteralShape shape = literalShape(text);
    if (shape.portable &&
        (shape.integral ? shape.integerDigits <= 15 : withinRange(shape, single ? 38 : 308))) {
        return single ? text + "f" : text;
    }
    const double value = readDouble(text);
    const double written = single ? static_cast<double>(toFloat(value)) : value;
    if (!std::isfinite(written)) {
        return nonFiniteLiteral(written, type, language);
    }
    const bool exact = std::fabs(value) < 0x1p63 && static_cast<std::int64_t>(value) == integerValue(text);
    const bool kept = shape.portable && (shape.integral ? exact : value != 0 || !shape.nonZero);
    const std::string literal = kept ? text : shortestGeneral(value, single);
    return single ? literal + "f" : literal;
}

}  // namespace codegen
