/*
 * Turns wrangle values into text by walking a printf-style format and handing each conversion to
 * the C library in a form rebuilt here. formatPrintf splits the format into literal runs and
 * conversions, and appendArgument picks the path by the operand's type, not by the letter.
 * Numbers, whether alone, in vectors or in arrays, all end in formatScalar, which sets the C
 * locale and cuts long results. Output goes to the caller's ScratchText, and the work is reported
 * to the executor, which may end the run by throwing.
 */
#include "wrangle/runtime/format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "wrangle/runtime/c_locale.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/scratch_text.h"

namespace zv::wrangle {

namespace {

using rt::laneInt;
using rt::laneString;
using rt::laneWord;

constexpr int kMaxFieldNumber = 4096;
// Holds 127 characters and the closing zero; longer number texts are cut.
constexpr size_t kScalarBuffer = 128;
// A string conversion keeps at most the string and this many bytes more.
constexpr size_t kStringSlack = 63;

// Also accepts '*', so that the scan passes over it; cFormat then leaves it out.
bool isFlagOrNumber(char ch) {
    return ch == ' ' || ch == '#' || ch == '*' || ch == '+' || ch == '-' || ch == '.' ||
           (ch >= '0' && ch <= '9');
}
bool isLengthModifier(char ch) {
    // strchr also finds the terminating zero of its list, hence the extra test.
    return std::strchr("hlLqjzt", ch) != nullptr && ch != '\0';
}
bool isIntegerConversion(char ch) {
    return std::strchr("diouxXc", ch) != nullptr && ch != '\0';
}
bool isFloatConversion(char ch) {
    return std::strchr("fFeEgGaA", ch) != nullptr && ch != '\0';
}
bool isKnownConversion(char ch) {
    return isIntegerConversion(ch) || isFloatConversion(ch) || ch == 's';
}

// "%" and the conversion as the C library may see it: flags, widths and precisions
// only, no '*', every number at most 4096.
std::string cFormat(std::string_view spec) {
    // For example, the spec "-08.99999" becomes "%-08.4096". A '*' is dropped because it would
    // make the C library read an int argument that is not passed.
    std::string format = "%";
    for (size_t i = 0; i < spec.size();) {
        const char ch = spec[i];
        if (ch >= '0' && ch <= '9') {
            size_t end = i;
            while (end < spec.size() && spec[end] >= '0' && spec[end] <= '9') {
                ++end;
            }
            const std::string_view digits = spec.substr(i, end - i);
            // Leading zeros do not count towards the size. The digit count is tested first, so
            // stoi sees at most four digits and cannot overflow.
            const size_t significant = digits.find_first_not_of('0');
            const bool large = significant != std::string_view::npos &&
                               (digits.size() - significant > 4 ||
                                std::stoi(std::string(digits.substr(significant))) > kMaxFieldNumber);
            format += large ? std::string_view("4096") : digits;
            i = end;
            continue;
        }
        if (ch != '*' && isFlagOrNumber(ch)) {
            format += ch;
        }
        ++i;
    }
    return format;
}

int64_t integerValue(bool isInt, uint32_t bits) {
    if (isInt) {
        return static_cast<int32_t>(bits);
    }
    const float f = std::bit_cast<float>(bits);
    // Converting NaN or a value outside the 64-bit range is undefined in C++, so both give
    // INT64_MIN. The test is written so that NaN fails it. Other values truncate: 3.7 gives 3.
    if (!(f >= -9223372036854775808.0f && f < 9223372036854775808.0f)) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(f);
}

void appendNumber(ScratchText& out, Executor& ex, std::string_view spec, char conversion, bool isInt,
                  uint32_t bits) {
    // A number under "%s" is printed as with "%g".
    formatScalar(out, ex, spec, conversion == 's' ? 'g' : conversion, isInt, bits);
}

// Writes a vector as "{1,2,3}". The stride is the distance in words between components: 1 inside
// an array, kLanes in registers, where each component has a register of its own.
void appendComponents(ScratchText& out, Executor& ex, std::string_view spec, char conversion,
                      const uint32_t* words, size_t stride, int count) {
    out.push_back('{');
    for (int c = 0; c < count; ++c) {
        if (c > 0) {
            out.push_back(',');
        }
        appendNumber(out, ex, spec, conversion, false, words[c * stride]);
    }
    out.push_back('}');
}

// A string through "%<spec>s", at most its length plus 63 bytes, written
// straight into the output.
void appendString(ScratchText& out, Executor& ex, std::string_view spec, const TrackedString& text) {
    ex.work(text.size());
    if (spec.empty()) {
        out.append(text);
        return;
    }
    const std::string format = cFormat(spec) + "s";
    const size_t start = out.size();
    // Room for the text, 63 bytes of padding and the closing zero. "abc" gets 67 bytes: width 10
    // keeps 10 characters, while width 4096 is cut to 66.
    const size_t room = text.size() + kStringSlack + 1;
    char* buffer = out.extend(room);
    const int written = std::snprintf(buffer, room, format.c_str(), text.c_str());
    // snprintf returns the length it wanted to write, or a negative number on failure, so the
    // result is clamped before the unused room is cut off.
    const size_t kept = std::min<size_t>(written > 0 ? static_cast<size_t>(written) : 0, room - 1);
    ex.work(kept);
    out.truncate(start + kept);
}

void appendArray(ScratchText& out, Executor& ex, std::string_view spec, char conversion, BaseType element,
                 int32_t handle) {
    out.push_back('{');
    const ArraySlot* slot = ex.array(handle);
    const size_t n = static_cast<size_t>(componentCount(element));
    if (slot && n > 0) {
        // Counts whole elements only. A null slot skips this and leaves "{}"; six words of a
        // three-component type give "{{1,2,3}, {4,5,6}}".
        const size_t count = slot->size() / n;
        for (size_t from = 0; from < count;) {
            const size_t to = rt::stretchEnd(ex, from, count);
            for (size_t e = from; e < to; ++e) {
                if (e > 0) {
                    out.append(", ");
                }
                const uint32_t* words = slot->data() + e * n;
                // Strings inside an array are appended as they are, without the spec's width or
                // precision.
                if (element == BaseType::String) {
                    const TrackedString& text = ex.strings.get(static_cast<int32_t>(words[0]));
                    ex.work(text.size());
                    out.append(text);
                } else if (n == 1) {
                    appendNumber(out, ex, spec, conversion, element == BaseType::Int, words[0]);
                } else {
                    appendComponents(out, ex, spec, conversion, words, 1, static_cast<int>(n));
                }
            }
            from = to;
        }
    }
    out.push_back('}');
}

// A string or array operand keeps its own form whatever the conversion letter, so "%d" with a
// string still prints the string. A negative register appends nothing.
void appendArgument(ScratchText& out, Executor& ex, std::string_view spec, char conversion, int32_t reg,
                    Type type, int lane) {
    if (reg < 0) {
        return;
    }
    const BaseType base = baseTypeOf(type);
    if (isArrayType(type)) {
        appendArray(out, ex, spec, conversion, base, laneInt(ex, reg, lane));
        return;
    }
    switch (base) {
        case BaseType::Int:
        case BaseType::Float:
            appendNumber(out, ex, spec, conversion, base == BaseType::Int, laneWord(ex, reg, lane));
            break;
        case BaseType::String:
            appendString(out, ex, spec, laneString(ex, reg, lane));
            break;
        case BaseType::Void:
            break;
        default:
            if (componentCount(base) > 0) {
                appendComponents(out, ex, spec, conversion, ex.reg(reg) + lane, Executor::kLanes,
                                 componentCount(base));
            }
            break;
    }
}

}  // namespace

void formatScalar(ScratchText& out, Executor& ex, std::string_view spec, char conversion, bool isInt,
                  uint32_t bits) {
    const bool integer = isIntegerConversion(conversion);
    if (!integer && !isFloatConversion(conversion)) {
        return;
    }
    std::string format = cFormat(spec);
    char buffer[kScalarBuffer];
    int written = 0;
    {
        const ScopedCLocale cLocale;
        // Only the low byte is printed: 321 & 0xFF is 65, which gives 'A'.
        if (conversion == 'c') {
            format += 'c';
            written =
                std::snprintf(buffer, sizeof buffer, format.c_str(),
                              static_cast<int>(static_cast<unsigned char>(integerValue(isInt, bits) & 0xFF)));
        } else if (integer) {
            // The argument is passed as long long, so the length modifier must match. An int is
            // sign-extended first, so -1 under "%x" prints sixteen f digits.
            format += "ll";
            format += conversion;
            written = std::snprintf(buffer, sizeof buffer, format.c_str(),
                                    static_cast<long long>(integerValue(isInt, bits)));
        } else {
            format += conversion;
            const double value = isInt ? static_cast<double>(static_cast<int32_t>(bits))
                                       : static_cast<double>(std::bit_cast<float>(bits));
            written = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
        }
    }
    // The C library writes the whole text, also the part that is cut.
    ex.work(rt::kConversionSteps + static_cast<uint64_t>(std::max(written, 0)) * rt::kCharacterSteps);
    // The returned length may exceed the buffer: of a 200-character result, 127 are kept.
    if (written > 0) {
        out.append(
            std::string_view(buffer, std::min<size_t>(static_cast<size_t>(written), kScalarBuffer - 1)));
    }
}

void formatPrintf(ScratchText& out, Executor& ex, const CallDesc& call, int k, int lane,
                  OtherConversions others) {
    out.clear();
    const TrackedString& fmt = rt::laneString(ex, rt::operandReg(call, static_cast<size_t>(k)), lane);
    ex.work(fmt.size());
    size_t next = static_cast<size_t>(k) + 1;
    size_t p = 0;
    while (p < fmt.size()) {
        if (fmt[p] != '%') {
            // Without another '%', find returns npos and the minimum makes the rest of the format
            // one literal run.
            const size_t end = std::min(fmt.find('%', p), fmt.size());
            out.append(std::string_view(fmt).substr(p, end - p));
            p = end;
            continue;
        }
        if (p + 1 < fmt.size() && fmt[p + 1] == '%') {
            out.push_back('%');
            p += 2;
            continue;
        }
        size_t q = p + 1;
        // A blank is a flag too, so "100% done" contains the conversion "% d", which consumes an
        // argument.
        while (q < fmt.size() && isFlagOrNumber(fmt[q])) {
            ++q;
        }
        while (q < fmt.size() && isLengthModifier(fmt[q])) {
            ++q;
        }
        // The format ended before a conversion letter, so a tail such as "%-5" is kept as text.
        if (q >= fmt.size()) {
            out.append(std::string_view(fmt).substr(p));
            break;
        }
        if (others == OtherConversions::Literal && !isKnownConversion(fmt[q])) {
            out.append(std::string_view(fmt).substr(p, q + 1 - p));
            p = q + 1;
            continue;
        }
        std::string spec;
        // Length modifiers are left out because formatScalar chooses its own: "%5.2ld" gives the
        // spec "5.2".
        for (size_t i = p + 1; i < q; ++i) {
            if (!isLengthModifier(fmt[i])) {
                spec += fmt[i];
            }
        }
        // A conversion with no operand left appends nothing, and surplus operands are ignored.
        if (next < call.regs.size()) {
            appendArgument(out, ex, spec, fmt[q], call.regs[next], rt::operandType(call, next), lane);
            ++next;
        }
        p = q + 1;
    }
}

}  // namespace zv::wrangle
