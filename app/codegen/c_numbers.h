// Number reading and writing of the code generator, independent of the process locale: the
// application runs in the user's locale, where a decimal comma would split one argument in two.
#pragma once

#include <cstdint>
#include <string>

namespace codegen {

// strtod in the C locale over the whole text: the longest valid prefix, 0 when there is none.
// `used` (optional) receives the number of bytes read.
double readDouble(const std::string& text, std::size_t* used = nullptr);

// atoi in the C locale: leading ASCII blanks, a sign and digits; saturates at the int range.
int readInt(const std::string& text);

// "%.*g" of the value with the given precision, always with a decimal point.
std::string formatGeneral(double value, int precision);

// The shortest "%.*g" text (precision 1 to 17) that reads back as the same double, or as the same
// float with `singlePrecision`; precision 17 when none does.
std::string shortestGeneral(double value, bool singlePrecision);

// The value rounded to float the way a float conversion rounds it, without leaving the float range
// undefined: beyond the largest float it is infinite.
float toFloat(double value);

// llround that saturates at the 64-bit range; NaN gives 0.
std::int64_t roundToInt64(double value);

// ASCII character classes, whatever the locale.
inline bool isAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool isAsciiUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool isAsciiLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
inline bool isAsciiAlnum(unsigned char c) {
    return isAsciiDigit(c) || isAsciiUpper(c) || isAsciiLower(c);
}
inline char asciiUpper(char c) {
    return isAsciiLower(static_cast<unsigned char>(c)) ? char(c - 'a' + 'A') : c;
}
inline char asciiLower(char c) {
    return isAsciiUpper(static_cast<unsigned char>(c)) ? char(c - 'A' + 'a') : c;
}

}  // namespace codegen
