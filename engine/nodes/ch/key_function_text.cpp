/*
 * Converts a segment function and its power to text such as easep(2) and back. Both directions use
 * one name table and one test for which functions take a power. Parsing trims blanks, splits the
 * name from the bracketed argument, and converts the argument strictly, so trailing characters or
 * a number too large for a double make it fail.
 */
#include "nodes/ch/key_function_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zv::ch {
namespace {

// Indexed by function code, so the order must follow KeyFunction. A code added without its name
// would leave a null entry, which the comparison in parseFunction would read.
constexpr const char* kNames[kKeyFunctionCount] = {
    "bezier",  "linear",   "constant", "ease",    "easein", "easeout", "easep",
    "easeinp", "easeoutp", "cubic",    "quintic", "spline", "qlinear",
};

bool takesParm(int32_t code) {
    return code == kEaseP || code == kEaseInP || code == kEaseOutP;
}

std::string_view trimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Whether an out-of-range decimal underflows (rather than overflows): its
// decimal exponent, counted from the first non-zero digit, is not positive.
bool underflows(std::string_view s) {
    const size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = s.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        for (char c : digits) {
            // The cap keeps a very long exponent from overflowing the integer and is still far
            // outside the range of a double.
            if (exponent < 100000000) {
                exponent = exponent * 10 + (c - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    long long position = 0;  // digits before the point, counted from the first non-zero one
    bool seenPoint = false;
    bool seenNonZero = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0') {
                seenNonZero = true;
            }
            if (!seenPoint && seenNonZero) {
                ++position;
            }
            if (seenPoint && !seenNonZero) {
                --position;
            }
        }
    }
    // For 0.001e-400 the position is -2 and the sum -402, an underflow; for 123e400 it is 3 + 400,
    // an overflow.
    return position + exponent <= 0;
}

// Converts the whole text; false unless it is one finite number.
bool toDouble(std::string_view s, double& out) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (end != s.data() + s.size()) {
        return false;
    }
    // from_chars reports both directions with the same error and leaves v unset, so the text
    // decides: too small becomes a zero with its sign, too large fails.
    if (ec == std::errc::result_out_of_range) {
        if (!underflows(s)) {
            return false;
        }
        v = s.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace

TrackedString functionText(KeyFunction function, double parm) {
    // Unknown codes print as bezier, matching the default case of evaluateKeys.
    const int32_t code = function >= 0 && function < kKeyFunctionCount ? function : kBezier;
    TrackedString text(kNames[code]);
    text += '(';
    if (takesParm(code)) {
        char buffer[40];
        // Fifteen significant digits print 0.1 as 0.1 and 2.0 as 2, at the cost of the last bits
        // of some values.
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, parm, std::chars_format::general, 15);
        if (ec == std::errc()) {
            text.append(buffer, end);
        }
    }
    text += ')';
    return text;
}

// The brackets are optional and may be empty: easep and easep() both give a power of 1. Both
// outputs are written once the name matches, before the argument is checked.
bool parseFunction(std::string_view text, KeyFunction& function, double& parm) {
    text = trimBlanks(text);
    std::string_view name = text;
    std::string_view argument;
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')') {
            return false;
        }
        name = trimBlanks(text.substr(0, open));
        argument = trimBlanks(text.substr(open + 1, text.size() - open - 2));
    }

    int32_t code = -1;
    for (int32_t i = 0; i < kKeyFunctionCount; ++i) {
        if (name == kNames[i]) {
            code = i;
        }
    }
    if (code < 0) {
        return false;
    }
    function = static_cast<KeyFunction>(code);
    parm = 1.0;

    if (argument.empty()) {
        return true;
    }
    // linear() is accepted, linear(2) is not.
    if (!takesParm(code)) {
        return false;
    }
    // Keeps out the words inf and nan, which from_chars would accept.
    if (argument.find_first_not_of("0123456789+-.Ee") != std::string_view::npos) {
        return false;
    }

    TrackedString number(argument);
    // from_chars takes no leading plus sign. The text +.5 becomes .5 here and 0.5 below, while a
    // lone + ends up empty and fails.
    if (number.front() == '+') {
        number.erase(0, 1);
    }
    if (!number.empty() && number.front() == '.') {
        number.insert(0, 1, '0');
    }
    if (number.empty()) {
        return false;
    }
    return toDouble(number, parm);
}

}  // namespace zv::ch
