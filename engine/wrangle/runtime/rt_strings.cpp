// String builtins and operators. Strings are byte strings; results are new
// pool entries, one per active lane.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wrangle/runtime/c_locale.h"
#include "wrangle/runtime/format.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

bool isCSpace(unsigned char ch) {
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// -1, 0 or 1 by unsigned bytes, a prefix first.
int compareBytes(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void setString(Executor& ex, int32_t reg, int lane, std::string_view text) {
    const int32_t index = ex.addString(text);
    setLaneWord(ex, reg, lane, static_cast<uint32_t>(index));
}

// The text up to its first zero byte, as the C library reads it.
TrackedString cText(const TrackedString& s) {
    return TrackedString(s.c_str());
}

}  // namespace

void strConcat(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), b = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString& left = laneString(ex, a, lane);
        const TrackedString& right = laneString(ex, b, lane);
        ex.ensureFits(left.size() + right.size());
        TrackedString joined;
        joined.reserve(left.size() + right.size());
        joined += left;
        joined += right;
        setString(ex, result, lane, joined);
    });
}

void strCompare(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), b = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const int order = compareBytes(laneString(ex, a, lane), laneString(ex, b, lane));
        bool holds;
        switch (call.cls) {
            case 0:
                holds = order == 0;
                break;
            case 1:
                holds = order != 0;
                break;
            case 2:
                holds = order < 0;
                break;
            case 3:
                holds = order <= 0;
                break;
            case 4:
                holds = order > 0;
                break;
            default:
                holds = order >= 0;
                break;
        }
        setLaneWord(ex, result, lane, holds ? 1u : 0u);
    });
}

void strLen(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        setLaneWord(ex, result, lane, static_cast<uint32_t>(laneString(ex, s, lane).size()));
    });
}

void strIndex(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), index = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString& text = laneString(ex, s, lane);
        const int64_t length = static_cast<int64_t>(text.size());
        int64_t i = laneInt(ex, index, lane);
        if (i < 0) {
            i += length;
        }
        if (i < 0 || i >= length) {
            setLaneWord(ex, result, lane, 0xFFFFFFFFu);
            return;
        }
        const char byte = text[static_cast<size_t>(i)];
        setString(ex, result, lane, std::string_view(&byte, 1));
    });
}

void strSprintf(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    TrackedString text;
    forActiveLanes(ex, [&](int lane) {
        formatPrintf(text, ex, call, 1, lane);
        setString(ex, result, lane, text);
    });
}

void strItoa(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), n = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const int64_t value = laneInt(ex, n, lane);
        char digits[16];
        char* end = digits + sizeof digits;
        char* p = end;
        uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0) {
            *--p = '-';
        }
        setString(ex, result, lane, std::string_view(p, static_cast<size_t>(end - p)));
    });
}

void strAtoi(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString text = cText(laneString(ex, s, lane));
        const long long value = strtoll_l(text.c_str(), nullptr, 10, params::cLocale());
        setLaneWord(ex, result, lane, static_cast<uint32_t>(static_cast<uint64_t>(value)));
    });
}

void strAtof(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString text = cText(laneString(ex, s, lane));
        const double value = strtod_l(text.c_str(), nullptr, params::cLocale());
        setLaneWord(ex, result, lane, std::bit_cast<uint32_t>(static_cast<float>(value)));
    });
}

void strCase(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        TrackedString text = laneString(ex, s, lane);
        if (call.cls == 2) {
            std::reverse(text.begin(), text.end());
        } else {
            for (char& ch : text) {
                if (call.cls == 0 && ch >= 'A' && ch <= 'Z') {
                    ch = static_cast<char>(ch - 'A' + 'a');
                } else if (call.cls == 1 && ch >= 'a' && ch <= 'z') {
                    ch = static_cast<char>(ch - 'a' + 'A');
                }
            }
        }
        setString(ex, result, lane, text);
    });
}

void strStartsEnds(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), affix = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view text = laneString(ex, s, lane);
        const std::string_view part = laneString(ex, affix, lane);
        const bool holds = call.cls == 0 ? text.starts_with(part) : text.ends_with(part);
        setLaneWord(ex, result, lane, holds ? 1u : 0u);
    });
}

void strFind(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), t = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view text = laneString(ex, s, lane);
        const std::string_view needle = laneString(ex, t, lane);
        const size_t at = text.find(needle);
        const int64_t found =
            at == std::string_view::npos ? -static_cast<int64_t>(text.size()) - 1 : static_cast<int64_t>(at);
        setLaneWord(ex, result, lane, static_cast<uint32_t>(found));
    });
}

void strReplace(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    const int32_t from = operandReg(call, 2), to = operandReg(call, 3);
    forActiveLanes(ex, [&](int lane) {
        TrackedString text = laneString(ex, s, lane);
        const std::string_view old = laneString(ex, from, lane);
        const std::string_view replacement = laneString(ex, to, lane);
        if (!old.empty()) {
            for (size_t p = text.find(old); p != TrackedString::npos; p = text.find(old, p)) {
                if (replacement.size() > old.size()) {
                    ex.ensureFits(text.size() + replacement.size() - old.size());
                }
                text.replace(p, old.size(), replacement);
                p += replacement.size();
            }
        }
        setString(ex, result, lane, text);
    });
}

void strSplit(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), separators = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        const TrackedString text = laneString(ex, s, lane);
        const TrackedString set = separators >= 0 ? laneString(ex, separators, lane) : TrackedString(" \t\n");
        const std::string_view view = text;
        size_t p = 0;
        while (p < view.size()) {
            while (p < view.size() && set.find(view[p]) != TrackedString::npos) {
                ++p;
            }
            if (p >= view.size()) {
                break;
            }
            size_t end = p;
            while (end < view.size() && set.find(view[end]) == TrackedString::npos) {
                ++end;
            }
            const int32_t piece = ex.addString(view.substr(p, end - p));
            ArraySlot& slot = ex.arrays[handle];
            ex.reserveWords(slot, slot.size() + 1);
            slot.push_back(static_cast<uint32_t>(piece));
            p = end;
        }
    });
}

void strJoin(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), separator = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        TrackedString joined;
        if (const ArraySlot* slot = ex.array(laneInt(ex, a, lane))) {
            const std::string_view between = laneString(ex, separator, lane);
            for (size_t e = 0; e < slot->size(); ++e) {
                const TrackedString& piece = ex.strings.get(static_cast<int32_t>((*slot)[e]));
                ex.ensureFits(joined.size() + between.size() + piece.size());
                if (e > 0) {
                    joined += between;
                }
                joined += piece;
            }
        }
        setString(ex, result, lane, joined);
    });
}

void strStrip(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        std::string_view text = laneString(ex, s, lane);
        while (!text.empty() && isCSpace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isCSpace(static_cast<unsigned char>(text.back()))) {
            text.remove_suffix(1);
        }
        const TrackedString stripped(text);
        setString(ex, result, lane, stripped);
    });
}

void strFromNumber(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), x = operandReg(call, 1);
    const BaseType base = baseTypeOf(operandType(call, 1));
    const int n = componentCount(base);
    if (x < 0 || n == 0 || base == BaseType::String || isArrayType(operandType(call, 1))) {
        return;
    }
    TrackedString text;
    forActiveLanes(ex, [&](int lane) {
        text.clear();
        const bool isInt = base == BaseType::Int;
        if (n == 1) {
            formatScalar(text, "", 'g', isInt, laneWord(ex, x, lane));
        } else {
            text += '{';
            for (int c = 0; c < n; ++c) {
                if (c > 0) {
                    text += ',';
                }
                formatScalar(text, "", 'g', false, laneWord(ex, x + c, lane));
            }
            text += '}';
        }
        setString(ex, result, lane, text);
    });
}

}  // namespace zv::wrangle::rt
