/*
 * Checks the UTF-8 validator, the single step over the front of a text, and the conversion that
 * replaces ill-formed bytes. Two shared tables of labelled byte sequences drive the yes-or-no
 * checks, and the well-formed one also serves to show that conversion leaves such text alone. The
 * step and the conversion have tables of their own, which agree with each other: each ill-formed
 * run that a step covers turns into one replacement character.
 */
#include "core/valid_utf8.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using zv::isValidUtf8;
using zv::toValidUtf8;
using zv::utf8Step;

struct Sequence {
    const char* label;
    // A std::string carries its length, so an entry built with an explicit count can contain a NUL
    // byte that would otherwise end the text.
    std::string bytes;
};

// Every boundary of the well-formed ranges, one case each side.
const Sequence kWellFormed[] = {
    {"empty", ""},
    {"ASCII", "plain text"},
    {"NUL", std::string("a\0b", 3)},
    {"01", "\x01"},
    {"7F", "\x7f"},
    {"0A", "\n"},
    {"C2 80, the first two-byte character", "\xc2\x80"},
    {"C3 A4", "\xc3\xa4"},
    {"DF BF, the last two-byte character", "\xdf\xbf"},
    {"E0 A0 80, the first three-byte character", "\xe0\xa0\x80"},
    {"E2 82 AC", "\xe2\x82\xac"},
    {"ED 9F BF, just below the surrogates", "\xed\x9f\xbf"},
    {"EE 80 80, just above the surrogates", "\xee\x80\x80"},
    {"EF BF BD, the replacement character", "\xef\xbf\xbd"},
    {"EF BF BF", "\xef\xbf\xbf"},
    {"F0 90 80 80, the first four-byte character", "\xf0\x90\x80\x80"},
    {"F0 9F 98 80", "\xf0\x9f\x98\x80"},
    {"F3 BF BF BF", "\xf3\xbf\xbf\xbf"},
    {"F4 8F BF BF, U+10FFFF", "\xf4\x8f\xbf\xbf"},
    {"mixed", "a\xc3\xa4\n\xf0\x9f\x98\x80z\x7f"},
};

// Letters after an escaped byte are themselves written as escapes where they are hex digits, such
// as \x41: a hex escape takes in every hex digit that follows it, so a plain A would be read as
// part of the previous byte.
const Sequence kIllFormed[] = {
    {"FF", "\xff"},
    {"FF FE", "\xff\xfe"},
    {"FE", "\xfe"},
    {"C0 80, an overlong NUL", "\xc0\x80"},
    {"C1 BF, an overlong 7F", "\xc1\xbf"},
    {"E0 80 80, an overlong three-byte NUL", "\xe0\x80\x80"},
    {"E0 9F BF, an overlong three-byte form", "\xe0\x9f\xbf"},
    {"F0 80 80 80, an overlong four-byte NUL", "\xf0\x80\x80\x80"},
    {"F0 8F BF BF, an overlong four-byte form", "\xf0\x8f\xbf\xbf"},
    {"ED A0 80, the first surrogate", "\xed\xa0\x80"},
    {"ED BF BF, the last surrogate", "\xed\xbf\xbf"},
    {"ED A0 BD ED B2 A9, a surrogate pair", "\xed\xa0\xbd\xed\xb2\xa9"},
    {"F4 90 80 80, above U+10FFFF", "\xf4\x90\x80\x80"},
    {"F5 80 80 80", "\xf5\x80\x80\x80"},
    {"F8 88 80 80 80, a five-byte form", "\xf8\x88\x80\x80\x80"},
    {"80, a stray continuation", "\x80"},
    {"BF after ASCII", "a\xbf"},
    {"A4 after a complete character", "\xc3\xa4\xa4"},
    {"C3 at the end", "a\xc3"},
    {"E2 82 at the end", "\xe2\x82"},
    {"F0 9F 98 at the end", "\xf0\x9f\x98"},
    {"C3 41, a continuation missing", "\xc3\x41"},
    {"E2 28 A1, a continuation missing", "\xe2\x28\xa1"},
    {"F0 9F 41 80, a continuation missing", "\xf0\x9f\x41\x80"},
    {"ill-formed after well-formed text", "ok \xf0\x9f\x98\x80 \xff"},
};

TEST(ValidUtf8, WellFormedTextsPass) {
    for (const Sequence& s : kWellFormed) {
        EXPECT_TRUE(isValidUtf8(s.bytes)) << s.label;
    }
}

TEST(ValidUtf8, IllFormedTextsFail) {
    for (const Sequence& s : kIllFormed) {
        EXPECT_FALSE(isValidUtf8(s.bytes)) << s.label;
    }
}

// A step covers one character, or the ill-formed bytes up to the first one
// that could not continue them.
TEST(ValidUtf8, StepsCoverOneCharacterOrOneIllFormedRun) {
    // length is the number of bytes the step covers from the front, and valid tells whether they
    // form a character. Empty text gives length 0 and not valid, although the empty text as a
    // whole is well formed, so a loop over steps has to test for the end itself.
    struct Case {
        const char* label;
        std::string bytes;
        std::size_t length;
        bool valid;
    };
    // ED accepts only 80 to 9F as its second byte, so in ED A0 80 the run ends after ED, with
    // length 1. In E2 82 41 the first two bytes could begin a character and 41 cannot continue it,
    // so the length is 2 and 41 is left for the next step.
    const Case cases[] = {
        {"empty", "", 0, false},
        {"ASCII", "ab", 1, true},
        {"C3 A4", "\xc3\xa4z", 2, true},
        {"E2 82 AC", "\xe2\x82\xac", 3, true},
        {"F0 9F 98 80", "\xf0\x9f\x98\x80\x80", 4, true},
        {"FF", "\xff\xfe", 1, false},
        {"stray 80", "\x80\x80", 1, false},
        {"C0, never a lead", "\xc0\x80", 1, false},
        {"ED A0, a surrogate", "\xed\xa0\x80", 1, false},
        {"F4 90, above U+10FFFF", "\xf4\x90\x80\x80", 1, false},
        {"E0 80, overlong", "\xe0\x80\x80", 1, false},
        {"E2 82 41", "\xe2\x82\x41", 2, false},
        {"E2 82 at the end", "\xe2\x82", 2, false},
        {"F0 9F 98 41", "\xf0\x9f\x98\x41", 3, false},
        {"C3 at the end", "\xc3", 1, false},
    };
    for (const Case& c : cases) {
        const zv::Utf8Step step = utf8Step(c.bytes);
        EXPECT_EQ(step.length, c.length) << c.label;
        EXPECT_EQ(step.valid, c.valid) << c.label;
    }
}

// Well-formed texts come back byte for byte; each ill-formed run that a
// step covers becomes one U+FFFD, and the bytes around it stay.
TEST(ValidUtf8, IllFormedRunsBecomeReplacementCharacters) {
    for (const Sequence& s : kWellFormed) {
        EXPECT_EQ(std::string(toValidUtf8(s.bytes)), s.bytes) << s.label;
    }
    // The UTF-8 form of U+FFFD, itself well formed, so converted text passes the validator.
    const std::string r = "\xef\xbf\xbd";
    struct Case {
        const char* label;
        std::string bytes;
        std::string shown;
    };
    // The number of replacements follows the steps: ED A0 80 splits into three runs of one byte
    // and gives three, while F0 9F 98 before C3 A4 is a single run of three bytes and gives one,
    // with the character after it kept whole.
    const Case cases[] = {
        {"FF", "\xff", r},
        {"FF FE", "\xff\xfe", r + r},
        {"C0 80", "\xc0\x80", r + r},
        {"ED A0 80", "\xed\xa0\x80", r + r + r},
        {"F4 90 80 80", "\xf4\x90\x80\x80", r + r + r + r},
        {"E2 82 at the end", "a\xe2\x82", "a" + r},
        {"E2 82 before ASCII", "\xe2\x82z", r + "z"},
        {"F0 9F 98 before a character", "\xf0\x9f\x98\xc3\xa4", r + "\xc3\xa4"},
        {"stray 80 between letters", "a\x80z", "a" + r + "z"},
        {"C3 41", "\xc3\x41", r + "A"},
        {"NUL kept beside FF", std::string("\0\xff\0", 3), std::string("\0", 1) + r + std::string("\0", 1)},
        {"ill-formed after well-formed text", "ok \xf0\x9f\x98\x80 \xff", "ok \xf0\x9f\x98\x80 " + r},
    };
    for (const Case& c : cases) {
        const auto shown = toValidUtf8(c.bytes);
        EXPECT_EQ(std::string(shown), c.shown) << c.label;
        // Whatever the input was, the converted text must be well formed.
        EXPECT_TRUE(isValidUtf8(shown)) << c.label;
    }
}

}  // namespace
