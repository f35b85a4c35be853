/*
 * Checks name matching at three levels: one wildcard pattern against one text, a list of patterns
 * against one attribute name, and whether the tokens of a list all begin like plain names. The
 * first two are driven by tables, where each row becomes a test of its own and reaches the body
 * through GetParam. The streamed message prints the inputs, so a failing row can be found without
 * counting. The rules live in the rows, so a change in matching behaviour shows up as a changed
 * row.
 */
#include "core/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zv::geo {
namespace {

struct WildcardCase {
    std::string_view pattern;
    std::string_view text;
    bool matches;
};

class WildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, Matches) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(matchWildcard(c.pattern, c.text), c.matches)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

// A pattern must cover the whole text, so "P*" fails on "xP" and "Cd" fails on "Cdx". The row
// "*aab" on "aaaab" needs the star to give way and try again: it matches only once the star has
// taken the first two bytes. "a*a*a" fails on "aa" because the three letters need three separate
// bytes.
INSTANTIATE_TEST_SUITE_P(
    GlobRule, WildcardTest,
    ::testing::Values(
        WildcardCase{"", "", true}, WildcardCase{"", "a", false}, WildcardCase{"*", "", true},
        WildcardCase{"*", "anything", true}, WildcardCase{"**", "", true}, WildcardCase{"?", "", false},
        WildcardCase{"?", "x", true}, WildcardCase{"?", "xy", false}, WildcardCase{"P*", "P", true},
        WildcardCase{"P*", "Pref", true}, WildcardCase{"P*", "xP", false}, WildcardCase{"*_x", "_x", true},
        WildcardCase{"*_x", "a_x", true}, WildcardCase{"*_x", "a_xy", false},
        WildcardCase{"a*b*c", "abc", true}, WildcardCase{"a*b*c", "aXbYc", true},
        WildcardCase{"a*b*c", "abbc", true}, WildcardCase{"a*b*c", "abcb", false},
        WildcardCase{"a*b*c", "acb", false}, WildcardCase{"cd", "Cd", false}, WildcardCase{"Cd", "Cd", true},
        WildcardCase{"Cd", "Cdx", false}, WildcardCase{"Cdx", "Cd", false},
        // The pattern's star facing a star byte is consumed as an ordinary byte.
        WildcardCase{"*a", "xba", true}, WildcardCase{"*a", "*ba", false}, WildcardCase{"*a", "*a", true},
        // Brackets and backslashes are ordinary bytes.
        WildcardCase{"[ab]", "a", false}, WildcardCase{"[ab]", "[ab]", true},
        WildcardCase{"a\\*", "a\\xyz", true}, WildcardCase{"a\\*", "axyz", false},
        WildcardCase{"?*?", "ab", true}, WildcardCase{"?*?", "a", false}, WildcardCase{"*aab", "aaaab", true},
        WildcardCase{"a*a*a", "aa", false}));

TEST(WildcardTest, ReadsOnlyTheGivenBytes) {
    const std::string pattern = "ab*";
    const std::string text = "abcdef";
    EXPECT_TRUE(matchWildcard(std::string_view(pattern.data(), 2), std::string_view(text.data(), 2)));
    // The text is now "abc". It would match if the star just past the two-byte view were read.
    EXPECT_FALSE(matchWildcard(std::string_view(pattern.data(), 2), std::string_view(text.data(), 3)));
    // Bytes after the given length are never looked at, including an embedded NUL.
    const char withNul[] = {'a', '\0', 'b'};
    // The array has no terminator, so the length 3 must be passed. The question mark takes the NUL
    // like any other byte.
    EXPECT_TRUE(matchWildcard("a?b", std::string_view(withNul, 3)));
    EXPECT_FALSE(matchWildcard("ab", std::string_view(withNul, 3)));
}

// The flag commas says whether a comma separates patterns as white space does.
struct ListCase {
    std::string_view patterns;
    std::string_view name;
    bool commas;
    bool selected;
};

class AttribPatternTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(AttribPatternTest, Selects) {
    const ListCase& c = GetParam();
    EXPECT_EQ(matchAttribPattern(c.patterns, c.name, c.commas), c.selected)
        << "patterns '" << c.patterns << "' name '" << c.name << "' commas " << c.commas;
}

// The last token that matches the name decides, and a name that no token matches is not selected.
// With "P* ^Pr* Pre", the name "Pre" is taken, excluded, then taken again, while "Prf" stays
// excluded. Order therefore matters: "^P *" selects "P" but "* ^P" does not. The \xA0 and \x85
// literals are split because b is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    PatternLists, AttribPatternTest,
    ::testing::Values(ListCase{"", "N", false, false}, ListCase{"", "", true, false},
                      ListCase{" \t\n", "N", false, false}, ListCase{", ,", "N", true, false},
                      ListCase{"N", "N", false, true}, ListCase{"P N", "N", false, true},
                      ListCase{"P N", "Q", false, false}, ListCase{"* ^P", "N", false, true},
                      ListCase{"* ^P", "P", false, false}, ListCase{"^P *", "P", false, true},
                      ListCase{"^P", "P", false, false}, ListCase{"^P", "N", false, false},
                      // A second caret stays part of the pattern.
                      ListCase{"* ^^P", "P", false, true}, ListCase{"* ^^P", "^P", false, false},
                      ListCase{"Cd,N", "N", true, true}, ListCase{"Cd,N", "Cd", true, true},
                      ListCase{"Cd,N", "N", false, false}, ListCase{"Cd,N", "Cd,N", false, true},
                      ListCase{"Cd,,  N", "N", true, true}, ListCase{"Cd\tN", "N", false, true},
                      ListCase{"Cd\nN", "N", false, true}, ListCase{"Cd\r\v\fN", "N", false, true},
                      ListCase{"  P*  ", "Pref", false, true}, ListCase{"P* ^Pr* Pre", "Pre", false, true},
                      ListCase{"P* ^Pr* Pre", "Prf", false, false},
                      ListCase{"P* ^Pr* Pre", "Px", false, true},
                      // A lone caret excludes with the empty pattern, which matches only the empty name.
                      ListCase{"* ^", "a", false, true},
                      // Bytes of 0x80 and above are not white space in the default locale.
                      ListCase{"a\xA0"
                               "b",
                               "a\xA0"
                               "b",
                               false, true},
                      ListCase{"a\x85"
                               "b",
                               "b", false, false}));

// One leading caret or exclamation mark is skipped, then a letter or underscore must follow. So
// "^" fails with nothing left, and "left ^^right" fails on its second caret. An empty list passes
// because it has no token to break the rule, and one bad token fails the whole list.
TEST(PatternNamesOnlyTest, EveryTokenMustStartAsAName) {
    const struct {
        const char* pattern;
        bool namesOnly;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"left", true},
        {"_a b2", true},
        {"^left !right", true},
        {"a\tb\nc", true},
        {"left 3", false},
        {"0-10", false},
        {"@P.y>0", false},
        {"^", false},
        {"!2", false},
        {"* left", false},
        {"left ^^right", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(patternNamesOnly(c.pattern), c.namesOnly) << '"' << c.pattern << '"';
    }
}

}  // namespace
}  // namespace zv::geo
