#include "codegen/text_layout.h"

#include "codegen/c_numbers.h"

namespace codegen {

std::string wrapArrayItems(const std::vector<std::string>& items, const std::string& indent) {
    constexpr std::size_t lineLimit = 116;
    std::string result;
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string token = items[i];
        if (i + 1 < items.size()) {
            token += ',';
        }
        if (!line.empty() && indent.size() + line.size() + 1 + token.size() > lineLimit) {
            result += indent + line + "\n";
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += token;
    }
    if (!line.empty()) {
        result += indent + line;
    }
    return result;
}

namespace {

// The length of the sign at the start of a text that is a sign and digits; npos for any other text.
std::size_t signOfDigits(const std::string& text) {
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (sign == text.size()) {
        return std::string::npos;
    }
    for (std::size_t i = sign; i < text.size(); ++i) {
        if (!isAsciiDigit(static_cast<unsigned char>(text[i]))) {
            return std::string::npos;
        }
    }
    return sign;
}

}  // namespace

std::int64_t integerValue(const std::string& text) {
    const std::size_t sign = signOfDigits(text);
    if (sign == std::string::npos) {
        return roundToInt64(readDouble(text));
    }
    const bool negative = text[0] == '-';
    // Accumulated negatively, so that the most negative value needs no special case.
    std::int64_t value = 0;
    for (std::size_t i = sign; i < text.size(); ++i) {
        const int digit = text[i] - '0';
        if (value < (INT64_MIN + digit) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    return value == INT64_MIN ? INT64_MAX : -value;
}

std::string integerText(const std::string& text) {
    const std::size_t sign = signOfDigits(text);
    const std::int64_t value = integerValue(text);
    // Leading zeros would make an octal literal of C++; the ends of the range may stand for digits past it.
    const bool kept = sign != std::string::npos && (text[sign] != '0' || text.size() == sign + 1) &&
                      value != INT64_MAX && value != INT64_MIN;
    return kept ? text : std::to_string(value);
}

}  // namespace codegen
