/*
 * Checks the string built-ins of the wrangle language in two stages. The first compiles a snippet
 * and compares the runtime calls in its program, or its compile error, with the expected ones,
 * mostly without executing anything. The second runs the program and reads integer attributes
 * back, so string results are tested inside the snippet, by comparing with == or taking a length.
 * Both stages go through SnippetRun, whose ok() must hold before its program is read or run. Float
 * inputs have to be set between compiling and running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_records.h"
#include "compile_rig.h"
#include "wrangle/runtime.h"

namespace zv::wrangle {
namespace {

using testing::CallRecord;
using testing::callRecords;
using testing::SnippetRun;

// One snippet and the calls it must compile to, in program order. The operand text lists type and
// operand pairs, with the result first when the call has one: 'tN' is a temporary, '@n' an
// attribute, quoted text a literal and '-' an operand that was left out.
struct RecordCase {
    std::string source;
    std::vector<CallRecord> calls;
};

// The ASSERT checks leave only this helper, but they also end its loop: once a snippet fails to
// compile or has the wrong number of calls, the later cases are not checked.
void expectRecords(const std::vector<RecordCase>& cases) {
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const std::vector<CallRecord> calls = callRecords(run.program());
        // Both lists are indexed together below, so a difference in length has to stop here.
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].fn, c.calls[i].fn) << "call " << i;
            EXPECT_EQ(calls[i].operands, c.calls[i].operands) << "call " << i;
            EXPECT_EQ(calls[i].cls, c.calls[i].cls) << "call " << i;
        }
    }
}

// Compares the whole error text, so the function name must appear as the snippet wrote it. A
// source that compiles fails too, since its error text cannot match.
void expectInvalid(const std::vector<std::string>& sources, const std::string& name) {
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        SnippetRun run(source);
        EXPECT_EQ(run.error(), "Invalid arguments for function " + name + "()");
    }
}

TEST(WrangleStringBuiltins, CallRecords) {
    // Several built-ins share one runtime function and differ in the last number: strCase takes 0
    // for tolower and 1 for toupper, strStartsEnds 0 for startswith and 1 for endswith, message 0
    // for error, 1 for warning and 2 for printf. Message calls have no result operand. A concat of
    // three strings becomes two calls, t1 = 'a' + 'b' and then t2 = t1 + 'c'. Declaring an array
    // from split adds an arrCopy from the temporary into the array's own register.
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

TEST(WrangleStringBuiltins, ItoaConvertsToIntFirst) {
    SnippetRun run("s@a = itoa(2.7); i@b = s@a == '2';");
    ASSERT_TRUE(run.ok()) << run.error();
    const std::vector<CallRecord> calls = callRecords(run.program());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].fn, rt::strItoa);
    // The argument is the temporary t2 and not the literal 2.7, because the conversion to int
    // happens before the call. Running it then gives '2', without a fraction or rounding up.
    EXPECT_EQ(calls[0].operands, "string t1, int t2");
    run.run(1);
    EXPECT_EQ(run.getInt("b", 0), 1);
}

// Aliases are listed separately because the message must name the alias used: len reports len()
// although it shares strLen with strlen. The sources cover wrong counts, wrong types and arrays
// where a string is needed, as well as a void argument for len.
TEST(WrangleStringBuiltins, WrongArguments) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"strlen", {"strlen();", "strlen('a', 'b');", "strlen(1);", "string s[]; strlen(s);"}},
        {"len", {"len();", "len('a', 'b');", "void h() { } len(h());"}},
        {"concat", {"concat();", "concat('a', 1);", "string s[]; concat(s);"}},
        {"sprintf", {"sprintf();", "sprintf(1, 'a');"}},
        {"error", {"error();", "error(1);"}},
        {"warning", {"warning(2.5);"}},
        {"printf", {"printf();", "printf(1);", "string s[]; printf(s);"}},
        {"itoa", {"itoa();", "itoa(1, 2);"}},
        {"atoi", {"atoi(1);", "atoi('1', '2');"}},
        {"atof", {"atof();"}},
        {"tolower", {"tolower(1);"}},
        {"toupper", {"toupper('a', 'b');"}},
        {"startswith", {"startswith('a');", "startswith('a', 1);"}},
        {"endswith", {"endswith('a', 'b', 'c');"}},
        {"replace", {"replace('a', 'b');", "replace('a', 'b', 3);"}},
        {"strip", {"strip();"}},
        {"trim", {"trim(1);"}},
        {"split", {"split();", "split('a', 'b', 'c');", "split('s', 5);", "split(1);"}},
        {"join",
         {"join('a', 'b');", "string p[]; join(p);", "int p[]; join(p, '-');", "string p[]; join(p, 1);"}},
    };
    for (const auto& [name, sources] : cases) {
        expectInvalid(sources, name);
    }
}

// The arguments are valid here, so the error comes from using the result as an initial value, and
// its text differs from the one for wrong arguments.
TEST(WrangleStringBuiltins, MessagesGiveTheVoidValue) {
    SnippetRun run("float x = printf('a');");
    EXPECT_FALSE(run.ok());
    EXPECT_EQ(run.error(), "Void value used in an expression");
}

// For a numeric type len gives the number of components, so matrix3 gives 9. The empty call list
// shows that the value is settled while compiling, and the run shows that it still reaches the
// attribute.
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
        EXPECT_TRUE(run.program().calls.empty());
        run.run(1);
        EXPECT_EQ(run.getInt("n", 0), size);
    }
}

TEST(WrangleStringBuiltins, ConcatOfOneStringIsThatString) {
    SnippetRun run("s@a = concat(s@b);");
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_TRUE(run.program().calls.empty());
}

// A snippet with the value of i@a expected in each lane. The length of values also sets how many
// lanes run.
struct IntCase {
    std::string source;
    std::vector<int32_t> values;  // i@a per lane; lane l has f@c = l
};

void expectInts(const std::vector<IntCase>& cases) {
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const int lanes = static_cast<int>(c.values.size());
        // The binding test skips the input for snippets that do not use f@c, which have no such
        // attribute to set.
        for (int lane = 0; lane < lanes && run.binding("c"); ++lane) {
            run.setFloat("c", lane, static_cast<float>(lane));
        }
        run.run(lanes);
        for (int lane = 0; lane < lanes; ++lane) {
            EXPECT_EQ(run.getInt("a", lane), c.values[lane]) << "lane " << lane;
        }
    }
}

TEST(WrangleStringBuiltins, ResultsOnTheExecutor) {
    // Lengths count bytes: the accented letter takes two in UTF-8, so the first text gives 6 and
    // not 5. Without a separator split drops empty pieces, so ' a  b ' joins to 'a-b'; with ',;'
    // each of the two characters separates by itself. A format with too few arguments prints
    // nothing for the missing one, which leaves '7 '. atoi skips leading blanks and stops at the
    // first character that is not a digit.
    expectInts({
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

// Lane 0 has x = 0, skips the return and gets '', so its length is 0; lane 1 has x = 1 and gets
// 'yes', length 3. Running both together shows that a return in one lane leaves the other alone.
TEST(WrangleStringBuiltins, UserFunctionsReturningStrings) {
    // Lanes that return give the returned string, the others the empty one.
    expectInts({
        {"string f(float x) { if (x > 0) { return 'yes'; } } i@a = strlen(f(f@c));", {0, 3}},
        {"string f(float x) { if (x > 0) { return 'yes'; } } i@a = f(f@c) == '';", {1, 0}},
    });
}

}  // namespace
}  // namespace zv::wrangle
