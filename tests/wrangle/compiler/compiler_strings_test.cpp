/*
 * Compiles one-line snippets that call the string and message builtins and checks them at three
 * points: the runtime calls recorded in the program, the compile error for a bad argument list,
 * and the values left in attributes after a run. Tables of cases go to the shared expect helpers.
 * Tests that mix these checks hold a SnippetRun themselves, and they assert ok() before reading
 * the program and call run() before reading an attribute with getInt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/builtin_cases.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::CallRecord;
using testing::callRecords;
using testing::expectFailures;
using testing::expectLanes;
using testing::expectRecords;
using testing::invalidArguments;
using testing::SnippetRun;

// The number that ends a record separates builtins that share one runtime function: tolower is
// strCase with 0 and toupper is strCase with 1, and error, warning and printf are message with 0,
// 1 and 2. Where a call has a result, its register comes first in the operand text. The message
// calls have none, so their text starts with the format.
TEST(WrangleStringBuiltins, CallRecords) {
    // The runtime concat takes two strings, so concat('a', 'b', 'c') records two calls, the second
    // taking t1 as its left operand. A split without a separator still records that operand, as
    // "string -". Declaring p from a split adds an arrCopy from the result t1 into the array's own
    // register t2.
    expectRecords({
        {"i@a = strlen('ab');", {{rt::strLen, "int t1, string 'ab'", 0}}},
        {"i@a = len('ab');", {{rt::strLen, "int t1, string 'ab'", 0}}},
        {"s@a = concat('a', 'b', 'c');",
         {{rt::strConcat, "string t1, string 'a', string 'b'", 0},
          {rt::strConcat, "string t2, string t1, string 'c'", 0}}},
        {"s@a = sprintf('%d %s', 1, 'x');",
         {{rt::strSprintf, "string t1, string '%d %s', int 1, string 'x'", 0}}},
        {"error('e %g', 2.5);", {{rt::message, "string 'e %g', float 2.5", 0}}},
        {"warning('w');", {{rt::message, "string 'w'", 1}}},
        {"printf('%d', 3);", {{rt::message, "string '%d', int 3", 2}}},
        {"i@n = 3; printf('%d', i@n);", {{rt::message, "string '%d', int @n", 2}}},
        {"s@a = itoa(7);", {{rt::strItoa, "string t1, int 7", 0}}},
        {"i@a = atoi('12');", {{rt::strAtoi, "int t1, string '12'", 0}}},
        {"f@a = atof('1.5');", {{rt::strAtof, "float t1, string '1.5'", 0}}},
        {"s@a = tolower('Ab');", {{rt::strCase, "string t1, string 'Ab'", 0}}},
        {"s@a = toupper('Ab');", {{rt::strCase, "string t1, string 'Ab'", 1}}},
        {"i@a = startswith('ab', 'a');", {{rt::strStartsEnds, "int t1, string 'ab', string 'a'", 0}}},
        {"i@a = endswith('ab', 'b');", {{rt::strStartsEnds, "int t1, string 'ab', string 'b'", 1}}},
        {"s@a = replace('ab', 'a', 'c');",
         {{rt::strReplace, "string t1, string 'ab', string 'a', string 'c'", 0}}},
        {"s@a = strip(' a ');", {{rt::strStrip, "string t1, string ' a '", 0}}},
        {"s@a = trim(' a ');", {{rt::strStrip, "string t1, string ' a '", 0}}},
        {"string p[] = split('a b');",
         {{rt::strSplit, "string[] t1, string 'a b', string -", 0},
          {rt::arrCopy, "string[] t2, string[] t1", 0}}},
        {"string p[] = split('a,b', ',');",
         {{rt::strSplit, "string[] t1, string 'a,b', string ','", 0},
          {rt::arrCopy, "string[] t2, string[] t1", 0}}},
        {"string p[]; s@a = join(p, '-');", {{rt::strJoin, "string t1, string[] t2, string '-'", 0}}},
    });
}

// The second operand is the register t2 and not a float constant, which shows that 2.7 is
// converted to int before strItoa sees it.
TEST(WrangleStringBuiltins, ItoaConvertsToIntFirst) {
    SnippetRun run("s@a = itoa(2.7); i@b = s@a == '2';");
    ASSERT_TRUE(run.ok()) << run.error();
    const std::vector<CallRecord> calls = callRecords(run.program());
    // Stops the test here when nothing was recorded, since calls[0] would then read past the end.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].fn, rt::strItoa);
    EXPECT_EQ(calls[0].operands, "string t1, int t2");
    run.run(1);
    // 2.7 becomes 2, itoa gives '2', and the comparison in the snippet stores 1.
    EXPECT_EQ(run.getInt("b", 0), 1);
}

// Too few arguments, too many and a wrong type share one message, which gives the name as written
// in the source: len and strlen report differently although both record strLen. Numbers are not
// turned into strings to make a call fit, so concat('a', 1) fails.
TEST(WrangleStringBuiltins, WrongArguments) {
    expectFailures({
        {"strlen();", invalidArguments("strlen")},
        {"strlen('a', 'b');", invalidArguments("strlen")},
        {"strlen(1);", invalidArguments("strlen")},
        {"string s[]; strlen(s);", invalidArguments("strlen")},
        {"len();", invalidArguments("len")},
        {"len('a', 'b');", invalidArguments("len")},
        {"void h() { } len(h());", invalidArguments("len")},
        {"concat();", invalidArguments("concat")},
        {"concat('a', 1);", invalidArguments("concat")},
        {"string s[]; concat(s);", invalidArguments("concat")},
        {"sprintf();", invalidArguments("sprintf")},
        {"sprintf(1, 'a');", invalidArguments("sprintf")},
        {"error();", invalidArguments("error")},
        {"error(1);", invalidArguments("error")},
        {"warning(2.5);", invalidArguments("warning")},
        {"printf();", invalidArguments("printf")},
        {"printf(1);", invalidArguments("printf")},
        {"string s[]; printf(s);", invalidArguments("printf")},
        {"itoa();", invalidArguments("itoa")},
        {"itoa(1, 2);", invalidArguments("itoa")},
        {"atoi(1);", invalidArguments("atoi")},
        {"atoi('1', '2');", invalidArguments("atoi")},
        {"atof();", invalidArguments("atof")},
        {"tolower(1);", invalidArguments("tolower")},
        {"toupper('a', 'b');", invalidArguments("toupper")},
        {"startswith('a');", invalidArguments("startswith")},
        {"startswith('a', 1);", invalidArguments("startswith")},
        {"endswith('a', 'b', 'c');", invalidArguments("endswith")},
        {"replace('a', 'b');", invalidArguments("replace")},
        {"replace('a', 'b', 3);", invalidArguments("replace")},
        {"strip();", invalidArguments("strip")},
        {"trim(1);", invalidArguments("trim")},
        {"split();", invalidArguments("split")},
        {"split('a', 'b', 'c');", invalidArguments("split")},
        {"split('s', 5);", invalidArguments("split")},
        {"split(1);", invalidArguments("split")},
        {"join('a', 'b');", invalidArguments("join")},
        {"string p[]; join(p);", invalidArguments("join")},
        {"int p[]; join(p, '-');", invalidArguments("join")},
        {"string p[]; join(p, 1);", invalidArguments("join")},
        // The messages give the void value.
        {"float x = printf('a');", "Void value used in an expression"},
    });
}

// For a numeric type len gives the number of components, so a matrix2 counts 2 x 2 = 4 and a
// matrix 4 x 4 = 16. The type alone decides it, which is why x needs no value.
TEST(WrangleStringBuiltins, LenOfNumbersIsAConstant) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"int", 1},     {"float", 1},   {"vector2", 2}, {"vector", 3},
        {"vector4", 4}, {"matrix2", 4}, {"matrix3", 9}, {"matrix", 16},
    };
    for (const auto& [type, size] : cases) {
        const std::string source = type + " x; i@n = len(x);";
        SCOPED_TRACE(source);
        SnippetRun run(source);
        ASSERT_TRUE(run.ok()) << run.error();
        // No runtime call may remain; the run below then shows that the constant reaches the
        // attribute.
        EXPECT_TRUE(run.program().calls.empty());
        run.run(1);
        EXPECT_EQ(run.getInt("n", 0), size);
    }
}

// Joining n strings takes n - 1 calls, as the three-string record above shows with two. One string
// therefore needs none.
TEST(WrangleStringBuiltins, ConcatOfOneStringIsThatString) {
    SnippetRun run("s@a = concat(s@b);");
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_TRUE(run.program().calls.empty());
}

// Lengths count bytes: the accented letter takes two in UTF-8, so the five-letter word gives 6.
// Without a separator split drops empty pieces, and ',;' is a set of separators, so 'a,b;c' gives
// three. A sprintf conversion with no argument left prints nothing, hence '7 '. Replacement does
// not rescan its own output, so 'aaa' ends at six letters.
TEST(WrangleStringBuiltins, ResultsOnTheExecutor) {
    expectLanes({
        {"i@a = len('h\xC3\xA9llo');", {6}},
        {"i@a = strlen('');", {0}},
        {"i@a = concat('ab', 'c', 'd') == 'abcd';", {1}},
        {"i@a = strlen(concat('ab', itoa(f@c)));", {3}},
        {"i@a = join(split(' a  b '), '-') == 'a-b';", {1}},
        {"i@a = len(split('a,b;c', ',;'));", {3}},
        {"i@a = join(split('a b'), '') == 'ab';", {1}},
        {"i@a = sprintf('%d %d', 7) == '7 ';", {1}},
        {"i@a = atoi('  42abc');", {42}},
        {"i@a = toupper('ab') == 'AB' && startswith('abc', 'ab') && endswith('abc', 'bc');", {1}},
        {"i@a = replace('aaa', 'a', 'aa') == 'aaaaaa' && strip('  x ') == 'x';", {1}},
    });
}

// Both rows give one value for each of two lanes. The condition fails in the first lane and holds
// in the second, so the lengths are 0 and 3, and the comparison with '' gives the opposite
// pattern, 1 and 0.
TEST(WrangleStringBuiltins, UserFunctionsReturningStrings) {
    // Lanes that return give the returned string, the others the empty one.
    expectLanes({
        {"string f(float x) { if (x > 0) { return 'yes'; } } i@a = strlen(f(f@c));", {0, 3}},
        {"string f(float x) { if (x > 0) { return 'yes'; } } i@a = f(f@c) == '';", {1, 0}},
    });
}

}  // namespace
}  // namespace zv::wrangle
