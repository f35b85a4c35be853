/*
 * Feeds the wrangle node programs it must refuse, stop or carry through within bounds. The first
 * two tests cook in this process and compare the failure text, the warnings or the printed lines
 * exactly. The last one gives each heavy program a process of its own: cookAndExit() cooks the
 * row, compares failure, result and peak memory, and turns the verdict into the exit code that the
 * test waits for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sops/attributes/wrangle_node_rig.h"
#include "support/peak_memory.h"
#include "wrangle/runtime/memory_budget.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using wrangle_test::kDetail;
using wrangle_test::kNoFailure;
using wrangle_test::kNumbers;
using wrangle_test::kPoints;
using wrangle_test::pointLine;
using wrangle_test::WrangleNodeRig;

constexpr const char* kEndlessText = "Wrangle program stopped: too many steps in one batch (endless loop?)";
constexpr const char* kMemoryText =
    "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits";

// A snippet and what its cook gives: the failure text (or kNoFailure) and
// the node's warnings in order.
struct SnippetRow {
    const char* label;
    std::string snippet;
    std::string failure;
    // The defaults here and below let a row end after its failure text: it then expects no
    // warnings and runs over points.
    std::vector<std::string> warnings = {};
    int runOver = kPoints;
};

// Builds for example "(1,19) Invalid arguments for function setpointattrib()"; the pair in front
// is the line and column of the call in the snippet.
std::string invalidArguments(const char* at, const char* function) {
    return std::string(at) + " Invalid arguments for function " + function + "()";
}

// Names that attributes and groups cannot take, as literals (compile errors)
// and as values known only when the program runs (cook errors with the same
// text); formats of errors and warnings with conversions the format builtins
// do not make; arrays declared from attribute reads.
TEST(WrangleRefusedSnippets, FailWithTheirTexts) {
    // The columns count from 1: in the row "name at run time" the call follows 18 characters and
    // is reported at 19. For arrays, a declaration is reported at the variable's name and an
    // assignment at the "=". In error and warning texts an unknown conversion is copied as it
    // stands and takes no argument, so "%n then %d" with 5 gives "%n then 5".
    const SnippetRow rows[] = {
        {"space", "addpointattrib(0, \"a b\", 1);", invalidArguments("(1,1)", "addpointattrib")},
        {"leading digit", "addprimattrib(0, \"1x\", 1);", invalidArguments("(1,1)", "addprimattrib")},
        {"empty", "addvertexattrib(0, \"\", 1);", invalidArguments("(1,1)", "addvertexattrib")},
        {"dot", "adddetailattrib(0, \"x.y\", 1);", invalidArguments("(1,1)", "adddetailattrib")},
        {"non-ASCII", "addattrib(0, \"point\", \"caf\xc3\xa9\", 1);", invalidArguments("(1,1)", "addattrib")},
        {"dash", "setpointattrib(0, \"a-b\", @ptnum, 1);", invalidArguments("(1,1)", "setpointattrib")},
        {"slash", "setprimattrib(0, \"a/b\", 0, 1);", invalidArguments("(1,1)", "setprimattrib")},
        {"tab", "setvertexattrib(0, \"a\\tb\", 0, 0, 1);", invalidArguments("(1,1)", "setvertexattrib")},
        {"detail", "setdetailattrib(0, \"$x\", 1);", invalidArguments("(1,1)", "setdetailattrib")},
        {"group digit", "setpointgroup(0, \"1g\", @ptnum, 1);", invalidArguments("(1,1)", "setpointgroup")},
        {"group star", "setprimgroup(0, \"g*\", 0, 1);", invalidArguments("(1,1)", "setprimgroup")},
        {"group empty", "setvertexgroup(0, \"\", 0, 0, 1);", invalidArguments("(1,1)", "setvertexgroup")},
        {"name at run time", "string n = \"a b\"; setpointattrib(0, n, @ptnum, 1);",
         invalidArguments("(1,19)", "setpointattrib")},
        {"name of a lane", "setpointattrib(0, @ptnum == 2 ? \"two!\" : \"other\", @ptnum, 1);",
         invalidArguments("(1,1)", "setpointattrib")},
        {"group at run time", "string g = itoa(@ptnum); setpointgroup(0, g, @ptnum, 1);",
         invalidArguments("(1,26)", "setpointgroup")},
        {"added at run time",
         "adddetailattrib(0, sprintf(\"%d\", 7), 1);",
         invalidArguments("(1,1)", "adddetailattrib"),
         {},
         kDetail},
        {"valid names at run time",
         "string n = \"ok_1\"; setpointattrib(0, n, @ptnum, 1); setpointgroup(0, \"g_\" + n, @ptnum, 1); "
         "addpointattrib(0, \"_\" + n, 2);",
         kNoFailure},
        {"error of %n", "error(\"%n\", 1);", "%n", {}, kDetail},
        {"error of %n and %d", "error(\"%n then %d\", 5);", "%n then 5", {}, kDetail},
        {"modifiers before n", "error(\"%hhn|%5p|%q\", 1);", "%hhn|%5p|%q", {}, kDetail},
        {"warning of %p", "warning(\"at %p: %s\", \"x\");", kNoFailure, {"at %p: x"}, kDetail},
        {"known conversions",
         "warning(\"%d %5.1f %s %x %%\", 3, 2.25, \"s\", 255);",
         kNoFailure,
         {"3   2.2 s ff %"},
         kDetail},
        {"int array from point", "int a[] = point(0, \"P\", 0);", "(1,5) Cannot convert float to int[]"},
        {"float array from prim", "float a[] = prim(0, \"w\", 0);", "(1,7) Cannot convert float to float[]"},
        {"string array from detail", "string a[] = detail(0, \"s\");",
         "(1,8) Cannot convert float to string[]"},
        {"array assigned a read", "int a[]; a = pointattrib(0, \"P\", 0);",
         "(1,12) Cannot convert float to int[]"},
    };
    for (const SnippetRow& row : rows) {
        SCOPED_TRACE(row.label);
        WrangleNodeRig rig;
        // Four points, so that the row "name of a lane" has a lane with @ptnum == 2: one bad name
        // among good ones must fail the whole cook.
        pointLine(rig.in(), 4);
        // Compile errors and errors at run time come back through the same return value, so one
        // comparison serves both kinds of row.
        EXPECT_EQ(rig.cook(row.snippet, row.runOver), row.failure);
        // Checked for failing rows too: a refused program must leave no warning beside its error.
        EXPECT_EQ(rig.messages(kMessageWarning), row.warnings);
    }
}

// The format builtins other than error and warning keep what they did: a
// conversion they do not make gives nothing and takes its argument.
TEST(WrangleRefusedSnippets, SprintfAndPrintfSkipConversionsTheyDoNotMake) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 1);
    // In the first format %n uses up the 1 and writes nothing, so %d prints 2. If it left its
    // argument, as error() does, the result would be "[][1]".
    ASSERT_EQ(rig.cook("s@s = sprintf(\"[%n][%d]\", 1, 2); printf(\"<%p>%d\", 3, 4);", kDetail), kNoFailure);
    EXPECT_EQ(rig.text(AttributeOwner::Detail, "s", 0), "[][2]");
    EXPECT_EQ(rig.printLines(), std::vector<std::string>{"<>4"});
}

// Runs that would take hours or more memory than the machine has: each ends
// by the step limit or the memory budget, or finishes, with the process's
// peak under the budget plus 10 %. Each runs in a process of its own, the
// test program started again for it.
struct HostileRow {
    const char* label;
    std::string snippet;
    int runOver;
    int64_t count;  // points of the input, or numbers
    const char* failure;
    // What a finished run leaves; null for none.
    std::function<bool(const WrangleNodeRig&)> check = nullptr;
};

// Gives a program that leaves 2 to the power of times characters in the named variable: 13 rounds
// make 8192, 20 make 1048576. It ends in a space, so more code can follow, and it uses k as its
// loop variable.
std::string doubled(const char* name, int times) {
    return "string " + std::string(name) + " = \"x\"; for (int k = 0; k < " + std::to_string(times) +
           "; k++) " + name + " += " + name + "; ";
}

// Declares 3800 matrices and then reads one from the end and one from near the start, so registers
// at both ends of the range must hold their values. A number assigned to a matrix lands on its
// diagonal, hence 3799 + 17.
std::string manyRegisters() {
    std::string snippet;
    for (int i = 0; i < 3800; ++i) {
        snippet += "matrix m" + std::to_string(i) + " = " + std::to_string(i) + "; ";
    }
    return snippet + "f@r = m3799.xx + m17.yy;";
}

// Besides the length, the string table must stay small: if every append left its intermediate text
// there, 100000 appends would leave far more than 16 entries.
bool detailText(const WrangleNodeRig& rig, size_t length) {
    return rig.text(AttributeOwner::Detail, "s", 0).size() == length && rig.strings.size() < 16;
}

// The peak is the engine's own with the scalable allocator; the C heap of
// the sanitizer builds is not measured.
#if defined(ZV_SYSTEM_HEAP)
constexpr bool kPeakMeasured = false;
#else
constexpr bool kPeakMeasured = true;
#endif

// Runs in the child process and does not return: exit code 0 means that the failure text, the
// result and the peak were all as expected, 1 that at least one was not.
[[noreturn]] void cookAndExit(const HostileRow& row) {
    constexpr uint64_t kPeakBound =
        wrangle::MemoryBudget::kDefaultLimit + wrangle::MemoryBudget::kDefaultLimit / 10;
    // Made before the rig, so the rise covers the input geometry as well as the cook.
    const test::PeakMemoryWatch watch;
    WrangleNodeRig rig;
    // A run over numbers takes its count from the node's parameter and not from the geometry, so a
    // single input point is enough.
    if (row.runOver == kNumbers) {
        pointLine(rig.in(), 1);
        rig.setNumber("wrangle_numcount", static_cast<double>(row.count));
    } else {
        pointLine(rig.in(), row.count);
    }
    const std::string failure = rig.cook(row.snippet, row.runOver);
    // Read before row.check runs, so that the memory the check itself takes, such as a copy of a
    // long text, is not counted against the cook.
    const auto peak = static_cast<uint64_t>(watch.rise());
    const bool peakKept = !kPeakMeasured || peak <= kPeakBound;
    // A cook that failed has no result to look at, so the check is left out and the failure text
    // alone decides.
    const bool left = failure != kNoFailure || !row.check || row.check(rig);
    std::fprintf(stderr, "cook: %s\npeak: %llu MB\n", failure.c_str(),
                 static_cast<unsigned long long>(peak >> 20));
    std::fflush(stderr);
    // _Exit ends the process at once, without running destructors or exit handlers, so the large
    // buffers are not taken down first. That is why stderr is flushed by hand above.
    std::_Exit(failure == row.failure && left && peakKept ? 0 : 1);
}

TEST(WrangleHostileLimitsDeathTest, EveryRunEndsWithinItsBoundsAndTheBudget) {
    // Rows with kMemoryText must hit the budget, rows with kEndlessText the step limit, and the
    // others must finish and pass their check. The endless warnings are expected to end by steps,
    // so the texts they produce must not pile up until the budget is spent.
    const HostileRow rows[] = {
        {"endless formatted warnings", "while (1) warning(\"%4096.4096f\", 3e38);", kDetail, 1, kEndlessText},
        {"appends of a character", "setdetailattrib(0, \"s\", \"x\", \"append\");", kNumbers, 100000,
         kNoFailure,
         [](const WrangleNodeRig& rig) {
             return detailText(rig, 100000);
         }},
        {"appends of 8 KB", doubled("t", 13) + "setdetailattrib(0, \"s\", t, \"append\");", kNumbers, 1000,
         kNoFailure,
         [](const WrangleNodeRig& rig) {
             // 1000 appends of 8192 characters each.
             return detailText(rig, 8192000);
         }},
        {"join of 100,000,000 strings", "string a[]; resize(a, 100000000); i@n = len(join(a, \",\"));",
         kDetail, 1, kNoFailure,
         [](const WrangleNodeRig& rig) {
             // The strings are all empty, so the joined text is nothing but separators, one fewer
             // than there are strings.
             return rig.value(AttributeOwner::Detail, "n", 0) == 99999999;
         }},
        {"join into an attribute",
         "string a[]; resize(a, 100000000); for (int i = 0; i < 100000000; i += 1000) a[i] = \"abcdefgh\"; "
         "s@s = join(a, \"abcdefghijkl\");",
         kDetail, 1, kMemoryText},
        {"joins that double", "string a[] = {\"ab\"}; while (1) { string s = join(a, \"\"); push(a, s); }",
         kDetail, 1, kMemoryText},
        {"string doubling over points", "string s = \"ab\"; while (1) s += s;", kPoints, 4096, kMemoryText},
        {"endless small strings", "while (1) string t = itoa(1);", kDetail, 1, kMemoryText},
        {"addprim in a 2,000,000,000-step loop",
         "for (int i = 0; i < 2000000000; i++) addprim(0, \"poly\", 0, 1, 2);", kDetail, 1, kMemoryText},
        {"warnings of 1 MB", doubled("t", 20) + "for (int i = 0; i < 5000; i++) warning(\"%s%d\", t, i);",
         kDetail, 1, kMemoryText},
        {"print lines of 1 MB",
         doubled("t", 20) + "for (int i = 0; i < 5000; i++) printf(\"%s%d\\n\", t, i);", kDetail, 1,
         kNoFailure,
         [](const WrangleNodeRig& rig) {
             // Only the first 1000 of 5000 lines are kept. Each has 1048576 characters and a line
             // break, plus the digits of its number: 10 * 1 + 90 * 2 + 900 * 3 = 2890 for 0 to
             // 999.
             return rig.node.printText().size() == 1000 * 1048577 + 2890;
         }},
        {"many registers on every core", manyRegisters(), kPoints, 65536, kNoFailure,
         [](const WrangleNodeRig& rig) {
             return rig.value(AttributeOwner::Point, "r", 65535) == 3799 + 17;
         }},
    };
    // This style starts the test program anew for each child instead of only forking. A fork
    // copies just the calling thread, so a child made that way would lack the worker threads a
    // parallel cook counts on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const HostileRow& row : rows) {
        // The empty pattern matches whatever the child writes to stderr, so the exit code alone
        // decides; the printed failure and peak are there to explain a row that fails.
        EXPECT_EXIT(cookAndExit(row), ::testing::ExitedWithCode(0), "") << row.label;
    }
}

}  // namespace
}  // namespace zv
