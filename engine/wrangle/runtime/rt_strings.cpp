// String builtins and operators. Strings are byte strings; results are new
// pool entries, one per active lane.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "wrangle/runtime/c_locale.h"
#include "wrangle/runtime/format.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime/scratch_text.h"

namespace zv::wrangle::rt {

namespace {

// Runs string operations over the active lanes of a wrangle program: joining, comparing,
// searching, splitting, trimming, and converting to and from numbers. A string in a register is an
// index into the executor's pool, so an operation reads its operands through laneString, builds
// bytes, adds them to the pool and writes the new index back through setString; lengths, positions
// and truth values go straight into the result register as words. Where operations share one
// function, the descriptor's cls picks the variant. Longer results grow in a ScratchText, which is
// charged to the memory budget. Long scans go in stretches or count their steps, so that a stop is
// noticed on large texts.
constexpr bool isCSpace(unsigned char ch) {
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// isCSpace of every byte.
constexpr std::array<bool, 256> kCSpace = [] {
    std::array<bool, 256> table{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int ch = 0; ch < 256; ++ch) {
        table[static_cast<size_t>(ch)] = isCSpace(static_cast<unsigned char>(ch));
    }
    return table;
}();

// -1, 0 or 1 by unsigned bytes, a prefix first.
int compareBytes(const Executor& ex, std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t from = 0; from < n;) {
        const size_t to = stretchEnd(ex, from, n);
        // A stretch without a difference is passed over whole.
        if (std::memcmp(a.data() + from, b.data() + from, to - from) != 0) {
            for (size_t i = from; i < to; ++i) {
                // Plain char may be signed, and then a byte such as 0xE9 would be negative and
                // sort before 'a'; the casts keep the order by byte value.
                const auto x = static_cast<unsigned char>(a[i]);
                const auto y = static_cast<unsigned char>(b[i]);
                if (x != y) {
                    return x < y ? -1 : 1;
                }
            }
        }
        from = to;
    }
    // Reached only when the shared length is equal, so the sizes decide: "ab" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Bytes passed over between two looks: under a nanosecond each.
StopCounter byteLooks(const Executor& ex) {
    return StopCounter(ex.stop(), kSkipsPerLook);
}

// The first position at or after p whose byte's entry in the table is not
// kIn, or the text's end; each stretch of bytes passed over whole is counted
// on looks.
template <bool kIn>
size_t skipBytes(std::string_view text, size_t p, const bool* table, StopCounter& looks) {
    constexpr auto kStretch = static_cast<size_t>(kStopStretch);
    for (;;) {
        const size_t limit = std::min(text.size(), p + kStretch);
        while (p < limit && table[static_cast<unsigned char>(text[p])] == kIn) {
            ++p;
        }
        // Either the walk met a byte of the other kind inside the stretch, or the stretch ended at
        // the text's end. Otherwise p equals limit, a full stretch has been passed, and the walk
        // goes on.
        if (p < limit || limit == text.size()) {
            return p;
        }
        looks.add(kStopStretch);
    }
}

// Takes a view, so the caller keeps its own buffer. The lane's register receives the pool index,
// not the bytes.
void setString(Executor& ex, int32_t reg, int lane, std::string_view text) {
    const int32_t index = ex.addString(text);
    setLaneWord(ex, reg, lane, static_cast<uint32_t>(index));
}

// Hands the scratch's block to the pool together with its budget charge, so the bytes are not
// copied again; the scratch is spent afterwards.
void setString(Executor& ex, int32_t reg, int lane, ScratchText&& text) {
    const int32_t index = ex.addString(std::move(text));
    setLaneWord(ex, reg, lane, static_cast<uint32_t>(index));
}

// The first occurrence of needle in text at or after from, npos when there
// is none; in time linear in the lengths.
size_t findText(std::string_view text, std::string_view needle, size_t from) {
    // Checked first because text.size() - from is unsigned and would wrap to a huge length. A from
    // equal to the size is allowed.
    if (from > text.size()) {
        return std::string_view::npos;
    }
    // An empty needle matches where the search starts, even at the very end of the text.
    if (needle.empty()) {
        return from;
    }
    // memmem takes explicit lengths, so zero bytes in either text are matched like other bytes.
    const void* at = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

}  // namespace

void strConcat(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), b = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString& left = laneString(ex, a, lane);
        const TrackedString& right = laneString(ex, b, lane);
        ScratchText joined(ex);
        // Both lengths are known, so the block is reserved once at the exact size and the two
        // appends need not grow it.
        joined.reserve(left.size() + right.size());
        joined.append(left);
        joined.append(right);
        setString(ex, result, lane, std::move(joined));
    });
}

void strCompare(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), b = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view left = laneString(ex, a, lane);
        const std::string_view right = laneString(ex, b, lane);
        // compareBytes reads no further than the shorter text, so the work is counted by that
        // length.
        ex.work(std::min(left.size(), right.size()));
        const int order = compareBytes(ex, left, right);
        bool holds;
        // One three-way order serves all six operators: 0 is ==, 1 is !=, 2 is <, 3 is <=, 4 is >,
        // and other values act as >=.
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
        // The length counts bytes, not characters: a two-byte UTF-8 letter adds 2.
        setLaneWord(ex, result, lane, static_cast<uint32_t>(laneString(ex, s, lane).size()));
    });
}

void strIndex(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), index = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString& text = laneString(ex, s, lane);
        const int64_t length = static_cast<int64_t>(text.size());
        int64_t i = laneInt(ex, index, lane);
        // Negative positions count from the end: with length 5, -1 becomes 4 and -5 becomes 0,
        // while -6 becomes -1 and fails the range check below.
        if (i < 0) {
            i += length;
        }
        if (i < 0 || i >= length) {
            // All bits set is index -1, which lies outside the pool, and StringPool::get answers
            // such an index with the shared empty string. No pool entry is made.
            setLaneWord(ex, result, lane, 0xFFFFFFFFu);
            return;
        }
        // The byte is copied to a local, so the view given to the pool does not point into one of
        // the pool's own strings.
        const char byte = text[static_cast<size_t>(i)];
        setString(ex, result, lane, std::string_view(&byte, 1));
    });
}

void strSprintf(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    // Built once per lane in one block, kept as an exact copy.
    ScratchText text(ex);
    forActiveLanes(ex, [&](int lane) {
        formatPrintf(text, ex, call, 1, lane);
        // The cast to a view picks the copying setString; the moving one would take the block away
        // from the lanes that follow.
        setString(ex, result, lane, std::string_view(text));
    });
}

void strItoa(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), n = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const int64_t value = laneInt(ex, n, lane);
        // A 32-bit value needs at most 11 characters, as in -2147483648. Digits are written from
        // the end of the buffer backwards, least significant first.
        char digits[16];
        char* end = digits + sizeof digits;
        char* p = end;
        // The value was widened to 64 bits, so negating -2147483648 gives 2147483648 without
        // overflow.
        uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
        // The body runs at least once, so zero gives "0". For -42 it writes 2, then 4, and the
        // sign goes in front afterwards.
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
        // The C library reads the text up to its first zero byte.
        const TrackedString& text = laneString(ex, s, lane);
        ex.work(text.size());
        // Leading white space and a sign are accepted and reading stops at the first other
        // character: "12abc" gives 12, "abc" gives 0. Values beyond 64 bits are clamped by the
        // library.
        const long long value = strtoll_l(text.c_str(), nullptr, 10, params::cLocale());
        // Only the low 32 bits are kept, so "4294967297" becomes 1.
        setLaneWord(ex, result, lane, static_cast<uint32_t>(static_cast<uint64_t>(value)));
    });
}

void strAtof(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const TrackedString& text = laneString(ex, s, lane);
        ex.work(text.size());
        // As with integers, trailing text is ignored and a text without a number gives 0. The
        // explicit locale makes the result independent of the process's current one.
        const double value = strtod_l(text.c_str(), nullptr, params::cLocale());
        // Registers hold 32-bit words, so the double is narrowed to float and its bit pattern is
        // stored.
        setLaneWord(ex, result, lane, std::bit_cast<uint32_t>(static_cast<float>(value)));
    });
}

void strCase(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        // The operand is copied into a new pool entry first and the copy is edited in place, so
        // other registers that hold the operand's index see no change.
        const int32_t index = ex.addString(laneString(ex, s, lane));
        setLaneWord(ex, result, lane, static_cast<uint32_t>(index));
        // The reference is taken after addString, because adding an entry may move the pool's
        // items.
        TrackedString& text = ex.strings.items[static_cast<size_t>(index)];
        ex.work(text.size());
        const size_t n = text.size();
        // Only the first half is walked, since each swap settles two bytes. With n = 5, bytes 0
        // and 4 then 1 and 3 trade places, and byte 2 stays.
        if (call.cls == 2) {
            // Byte i trades places with byte n - 1 - i.
            for (size_t from = 0; from < n / 2;) {
                const size_t to = stretchEnd(ex, from, n / 2);
                std::swap_ranges(text.begin() + static_cast<ptrdiff_t>(from),
                                 text.begin() + static_cast<ptrdiff_t>(to),
                                 text.rbegin() + static_cast<ptrdiff_t>(from));
                from = to;
            }
            return;
        }
        // Other classes leave the plain copy as the result.
        if (call.cls != 0 && call.cls != 1) {
            return;
        }
        // The letters of the one case move to the other.
        const char first = call.cls == 0 ? 'A' : 'a';
        const auto span = static_cast<unsigned char>('Z' - 'A');
        const int shift = call.cls == 0 ? 'a' - 'A' : 'A' - 'a';
        for (size_t from = 0; from < n;) {
            const size_t to = stretchEnd(ex, from, n);
            char* const end = text.data() + to;
            for (char* ch = text.data() + from; ch != end; ++ch) {
                // One unsigned comparison tests both ends of the range. When lowering, 'C' - 'A'
                // is 2, within the span of 25, and becomes 'c'; '@' - 'A' is -1, which wraps to
                // 255 and is left alone.
                const char c = *ch;
                *ch = static_cast<unsigned char>(c - first) <= span ? static_cast<char>(c + shift) : c;
            }
            from = to;
        }
    });
}

void strStartsEnds(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), affix = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view text = laneString(ex, s, lane);
        const std::string_view part = laneString(ex, affix, lane);
        ex.work(part.size());
        // Class 0 tests the start, other classes the end. An empty affix holds for every text, and
        // one longer than the text never does.
        const bool holds = call.cls == 0 ? text.starts_with(part) : text.ends_with(part);
        setLaneWord(ex, result, lane, holds ? 1u : 0u);
    });
}

void strFind(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), t = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view text = laneString(ex, s, lane);
        const std::string_view needle = laneString(ex, t, lane);
        ex.work(text.size() + needle.size());
        const size_t at = findText(text, needle, 0);
        // A miss gives -size - 1 rather than -1, because strIndex would read -1 as the last byte.
        // For a text of 5 bytes a miss is -6, which strIndex turns into -1 and rejects.
        const int64_t found =
            at == std::string_view::npos ? -static_cast<int64_t>(text.size()) - 1 : static_cast<int64_t>(at);
        setLaneWord(ex, result, lane, static_cast<uint32_t>(found));
    });
}

void strReplace(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    const int32_t from = operandReg(call, 2), to = operandReg(call, 3);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view text = laneString(ex, s, lane);
        const std::string_view old = laneString(ex, from, lane);
        const std::string_view replacement = laneString(ex, to, lane);
        // An empty pattern matches without advancing, so the loops below would never end; the text
        // is returned unchanged instead.
        if (old.empty()) {
            setString(ex, result, lane, text);
            return;
        }
        ex.work(text.size() + old.size());
        // An occurrence costs a search and, later, two appends.
        StopCounter looks(ex.stop(), kStepsPerLook);
        uint64_t count = 0;
        // The search resumes after the whole match, so matches do not overlap: "aaaa" holds "aa"
        // twice. The building loop must step the same way for the reserved length to fit.
        for (size_t p = findText(text, old, 0); p != std::string_view::npos;
             p = findText(text, old, p + old.size())) {
            ++count;
            looks.add(1);
        }
        // The length of the result, counted before it is built.
        const uint64_t length = text.size() - count * old.size() + count * replacement.size();
        ScratchText replaced(ex);
        // Replacing "aa" by "b" in "aaaa" gives 4 - 2 * 2 + 2 * 1 = 2. Matches do not overlap, so
        // the subtraction cannot fall below zero.
        replaced.reserve(length);
        size_t p = 0;
        // p is the end of the last match and q the start of the next; the bytes between them are
        // kept and the match is swapped for the replacement.
        for (size_t q = findText(text, old, 0); q != std::string_view::npos; q = findText(text, old, p)) {
            replaced.append(text.substr(p, q - p));
            replaced.append(replacement);
            p = q + old.size();
            looks.add(1);
        }
        // The tail after the last match, or the whole text when nothing matched.
        replaced.append(text.substr(p));
        setString(ex, result, lane, std::move(replaced));
    });
}

void strSplit(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1), separators = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        // A table by byte value makes each test one lookup, however many separators there are. A
        // negative separator register selects space, tab and newline.
        bool separator[256] = {};
        const std::string_view set =
            separators >= 0 ? std::string_view(laneString(ex, separators, lane)) : std::string_view(" \t\n");
        for (const char ch : set) {
            separator[static_cast<unsigned char>(ch)] = true;
        }
        // The pool may move while pieces are added: the text is looked up by index.
        const int32_t textIndex = laneInt(ex, s, lane);
        ex.work(set.size() + ex.strings.get(textIndex).size());
        size_t p = 0;
        for (;;) {
            // The view is taken afresh each round, since the previous addString may have moved the
            // text; p is an offset and stays valid.
            const std::string_view view = ex.strings.get(textIndex);
            // Runs of separators are skipped whole, so no empty pieces arise: ",a,,b," split on
            // commas gives "a" and "b". A text of separators alone leaves the array empty.
            while (p < view.size() && separator[static_cast<unsigned char>(view[p])]) {
                ++p;
            }
            if (p >= view.size()) {
                break;
            }
            size_t end = p;
            while (end < view.size() && !separator[static_cast<unsigned char>(view[end])]) {
                ++end;
            }
            ArraySlot& slot = ex.arrays[static_cast<size_t>(handle)];
            // Room for the new word is asked for before the piece is added; the slot is then
            // looked up again for the push.
            ex.reserveWords(slot, slot.size() + 1);
            const int32_t piece = ex.addString(view.substr(p, end - p));
            ex.arrays[static_cast<size_t>(handle)].push_back(static_cast<uint32_t>(piece));
            p = end;
        }
    });
}

void strJoin(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), a = operandReg(call, 1), separator = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        ScratchText joined(ex);
        // A handle that yields no array leaves joined empty, so the result is an empty string.
        if (const ArraySlot* slot = ex.array(laneInt(ex, a, lane))) {
            const std::string_view between = laneString(ex, separator, lane);
            // The first pass only adds up lengths, with a separator before every element but the
            // first: "a" and "bc" joined by "," need 1 + 1 + 2 = 4 bytes. The second pass then
            // fills a block reserved once.
            uint64_t length = 0;
            for (size_t from = 0; from < slot->size();) {
                const size_t to = stretchEnd(ex, from, slot->size());
                for (size_t e = from; e < to; ++e) {
                    length += ex.strings.get(static_cast<int32_t>((*slot)[e])).size() +
                              (e > 0 ? between.size() : 0);
                }
                from = to;
            }
            ex.work(slot->size());
            joined.reserve(length);
            for (size_t from = 0; from < slot->size();) {
                const size_t to = stretchEnd(ex, from, slot->size());
                for (size_t e = from; e < to; ++e) {
                    if (e > 0) {
                        joined.append(between);
                    }
                    joined.append(ex.strings.get(static_cast<int32_t>((*slot)[e])));
                }
                from = to;
            }
        }
        setString(ex, result, lane, std::move(joined));
    });
}

void strStrip(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), s = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        // Trimming only moves the ends of this view; bytes are copied once, when the result is
        // stored.
        std::string_view text = laneString(ex, s, lane);
        StopCounter looks = byteLooks(ex);
        text.remove_prefix(skipBytes<true>(text, 0, kCSpace.data(), looks));
        // The spaces at the end, walked back in stretches.
        constexpr auto kStretch = static_cast<size_t>(kStopStretch);
        size_t end = text.size();
        for (;;) {
            // The subtraction is guarded because end is unsigned. A text of nothing but spaces is
            // already empty here, so end and limit are both 0 and the loop ends at once.
            const size_t limit = end > kStretch ? end - kStretch : 0;
            while (end > limit && kCSpace[static_cast<unsigned char>(text[end - 1])]) {
                --end;
            }
            // The walk stopped at a byte that is not a space, or reached the start of the text.
            // Otherwise a full stretch of spaces was passed and another follows.
            if (end > limit || limit == 0) {
                break;
            }
            looks.add(kStopStretch);
        }
        text.remove_suffix(text.size() - end);
        setString(ex, result, lane, text);
    });
}

void strFromNumber(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), x = operandReg(call, 1);
    const BaseType base = baseTypeOf(operandType(call, 1));
    const int n = componentCount(base);
    // Operands without a register, without components, strings and arrays are left out, and the
    // result register is not written.
    if (x < 0 || n == 0 || base == BaseType::String || isArrayType(operandType(call, 1))) {
        return;
    }
    ScratchText text(ex);
    forActiveLanes(ex, [&](int lane) {
        // One scratch serves all lanes and keeps its block, so the previous lane's text must be
        // emptied first.
        text.clear();
        const bool isInt = base == BaseType::Int;
        if (n == 1) {
            formatScalar(text, ex, "", 'g', isInt, laneWord(ex, x, lane));
        } else {
            // Several components are written as "{a,b,c}" without spaces, component c coming from
            // register x + c. They are formatted as floats; only a lone Int takes the integer
            // form.
            text.push_back('{');
            for (int c = 0; c < n; ++c) {
                if (c > 0) {
                    text.push_back(',');
                }
                formatScalar(text, ex, "", 'g', false, laneWord(ex, x + c, lane));
            }
            text.push_back('}');
        }
        setString(ex, result, lane, std::string_view(text));
    });
}

}  // namespace zv::wrangle::rt
